// Saving an edited track folder and loading it again, and a save that cannot write one of its
// files: the old file stays and the track still counts as unsaved.
#include <sys/stat.h>

#include "app/app.h"
#include "editor/editor_internal.h"
#include "race/race_test_support.h"

namespace {

// Starts each test from a loaded track that has one billboard and one gradient of its own, with
// the editor working directly on the loaded terrain.
class EditorSave : public LoadedTrackTest {
  protected:
    EditorPanel saved_panel;

    void SetUp() override {
        LoadedTrackTest::SetUp();
        // The panel is a global that the tests change, so its state is kept here and put back in
        // TearDown.
        saved_panel = editor_panel;
        memset(&menu_key_codes, 0, sizeof menu_key_codes);
        menu_key_codes.cursor_left = 0x400;
        screen_width = 512;
        screen_height = 256;
        // Moves every control off the screen, so a mouse position meant for the terrain cannot hit
        // one. A test that needs a control gives it a rectangle itself.
        for (int32_t id = 0; id < EDITOR_CONTROL_COUNT; id++)
            *editor_control_rect(id) = UiRect{-1, -1, -1, -1};
        editor_panel.zoom.value = 3.0; // 32 ft across the window, 1/8 ft a pixel
        command_line_options.editor = 1;
        // The track files and the editor option have to be in place before load(), which reads
        // them.
        write_track_file("billboards", "[10 0 10] 12 0.5 @tree.png\n");
        write_track_file("edinfo", "add_gradient 1 2 3 4\nadd_point 0 0 0\nadd_point 1 5 2\n");
        ASSERT_EQ(load(), 1);
        ASSERT_EQ(editor.heightfield, current_terrain);
        editor.last_mouse_x = editor.last_mouse_y = -100000;
    }
    void TearDown() override {
        command_line_options.editor = 0;
        LoadedTrackTest::TearDown();
        editor_panel = saved_panel;
        editor.heightfield = nullptr;
    }
    // Turns a world position into the pixel that shows it: the view centre is at (256, 128) and
    // one unit is 8 pixels, so a point 2 units right of view_x lands on x = 272. Rounding to whole
    // pixels can move the point by up to 1/16 unit.
    void mouse_at(float wx, float wz) {
        mouse_x = (int32_t)lroundf(256.0f + (wx - editor.view_x) * 8.0f);
        mouse_y = (int32_t)lroundf(128.0f + (wz - editor.view_z) * 8.0f);
    }
    // One short raise stroke: the mouse is placed first, then a single update runs while the key
    // mapped to cursor_left is held down.
    void raise_at(float wx, float wz) {
        editor.mode = MODE_RAISE;
        mouse_at(wx, wz);
        editor_handle_key(0x400, 1);
        editor_update();
        editor_handle_key(0x400, 0);
    }
    // Returns a copy, so the heights can still be compared after free_track() has released the
    // terrain.
    std::vector<float> heights() {
        Heightfield* hf = current_terrain;
        return std::vector<float>(hf->heights, hf->heights + (size_t)hf->grid_size * hf->grid_size);
    }
};

// A gradient line holds x0, z0, x1, z1, and a point line holds type, distance, height. Reading
// them must not mark the terrain as modified.
TEST_F(EditorSave, GradientsOfTheEdinfoFileAreReadAtStart) {
    ASSERT_EQ(editor.gradients.count, 1);
    EXPECT_EQ(editor.selected_gradient, 0);
    EditorGradient* g = editor_gradient_at(0);
    EXPECT_FLOAT_EQ(g->x0, 1.0f);
    EXPECT_FLOAT_EQ(g->z1, 4.0f);
    ASSERT_EQ(g->points.count, 2);
    EXPECT_EQ(*gradient_segment_type(g, 1), SEGMENT_CURVE);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 5.0f);
    EXPECT_EQ(current_terrain->modified, 0);
}

// Of the eight lines only three count: the indented gradient and the two complete points after it.
// Had "add_point 1 4" been accepted, there would be three points.
TEST_F(EditorSave, TheEdinfoReaderSkipsWhatItCannotUse) {
    // SetUp has already loaded the track, so it is released before the changed file is read.
    free_track();
    write_track_file("edinfo", "add_point 1 1 1\n"         // no gradient yet
                               "add_gradient 1 2 3\n"      // too few numbers
                               "add_gradientx 1 2 3 4\n"   // another keyword
                               "  add_gradient 0 0 10 0\n" // leading blanks are fine
                               "add_point 2 0 1\n"         // neither 0 nor 1: a Line
                               "add_point 1 4\n"           // too few values
                               "add_point 1 10 0\n"
                               "something else\n");
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(editor.gradients.count, 1);
    EditorGradient* g = editor_gradient_at(0);
    EXPECT_FLOAT_EQ(g->x1, 10.0f);
    ASSERT_EQ(g->points.count, 2);
    EXPECT_EQ(*gradient_segment_type(g, 0), SEGMENT_LINE);
    EXPECT_EQ(*gradient_segment_type(g, 1), SEGMENT_CURVE);
    EXPECT_FLOAT_EQ(gradient_point(g, 0)->height, 1.0f);
}

TEST_F(EditorSave, AnEditedTrackSavesAndLoadsBackTheSame) {
    raise_at(200.0f, 180.0f);
    editor_new_gradient();
    EditorGradient* g = editor_selected_gradient();
    // These values are exact in binary and in six decimals, so both the saved text and the numbers
    // read back can be compared exactly.
    g->x0 = 10.5f, g->z0 = 20.25f, g->x1 = 60.5f, g->z1 = 20.25f;
    // Drops whatever points the new gradient starts with, leaving just the three appended below.
    gradient_clear_points(g);
    gradient_append_point(g, 0.0f, 1.5f, SEGMENT_LINE);
    gradient_append_point(g, 12.125f, 3.0f, SEGMENT_CURVE);
    gradient_append_point(g, 50.0f, 0.0f, SEGMENT_LINE);
    add_billboard(30.0f, 0.0f, 40.0f, 8.0f, 1.0f, "@bush.png");
    // Two bits are set after an edit. The one worth 2 marks unsaved changes and is cleared by a
    // save, which turns 3 into 1.
    ASSERT_EQ(current_terrain->modified, 3);
    std::vector<float> edited = heights();

    editor_handle_key('s', 1);
    EXPECT_STREQ(editor.status, "Saved!");
    EXPECT_EQ(current_terrain->modified, 1) << "only the unsaved bit is cleared";
    // Gradients are written in list order, the loaded one before the new one.
    EXPECT_EQ(saved_track_file("edinfo"), "add_gradient 1.000000 2.000000 3.000000 4.000000\n"
                                          "add_point 0 0.000000 0.000000\n"
                                          "add_point 1 5.000000 2.000000\n"
                                          "add_gradient 10.500000 20.250000 60.500000 20.250000\n"
                                          "add_point 0 0.000000 1.500000\n"
                                          "add_point 1 12.125000 3.000000\n"
                                          "add_point 0 50.000000 0.000000\n");
    EXPECT_NE(saved_track_file("billboards").find("@bush.png"), std::string::npos);

    // From here on everything compared comes from the saved files.
    free_track();
    ASSERT_EQ(load(), 1);
    std::vector<float> loaded = heights();
    ASSERT_EQ(loaded.size(), edited.size());
    for (size_t k = 0; k < loaded.size(); k++) ASSERT_NEAR(loaded[k], edited[k], 0.01f) << k;
    ASSERT_EQ(editor.gradients.count, 2);
    // Loading leaves the last gradient selected, here the one added before the save.
    EXPECT_EQ(editor.selected_gradient, 1);
    g = editor_gradient_at(1);
    ASSERT_EQ(g->points.count, 3);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 12.125f);
    EXPECT_EQ(*gradient_segment_type(g, 1), SEGMENT_CURVE);
    EXPECT_EQ(editor.undo_depth, 1) << "a reload empties the undo ring";
    // The tree written by SetUp and the bush added above.
    EXPECT_EQ(billboard_list.count - first_editable_billboard, 2);
}

TEST_F(EditorSave, SaveButtonTakesEnterLikeAClick) {
    *editor_control_rect(CONTROL_SAVE) = UiRect{0, 0, 100, 20};
    // Inside the Save rectangle, the only control SetUp's rectangles leave on the screen.
    mouse_x = 10;
    mouse_y = 10;
    menu_key_codes.enter = 0x1c;
    current_terrain->modified = 3;
    editor_handle_key(0x1c, 1);
    EXPECT_STREQ(editor.status, "Saved!");
    EXPECT_EQ(current_terrain->modified, 1);
}

// The first save produces a good edinfo to compare with. The obstacle is a folder with another
// folder in it, which can neither be opened as a file nor be removed by a plain remove.
TEST_F(EditorSave, AFileThatCannotBeWrittenKeepsItsOldVersionAndTheUnsavedMark) {
    editor_handle_key('s', 1);
    ASSERT_STREQ(editor.status, "Saved!");
    std::string old_edinfo = saved_track_file("edinfo");
    // A folder where the new gradients file would be written first.
    std::filesystem::create_directories(user + "testtrack/edinfo.new/x");
    editor_new_gradient();
    add_billboard(30.0f, 0.0f, 40.0f, 8.0f, 1.0f, "@bush.png");
    ASSERT_EQ(current_terrain->modified, 3);

    editor_handle_key('s', 1);
    EXPECT_STREQ(editor.status, "Save failed!");
    EXPECT_EQ(current_terrain->modified, 3) << "quitting still warns";
    // The second gradient exists only in memory, so the file must still hold the text from the
    // first save.
    EXPECT_EQ(saved_track_file("edinfo"), old_edinfo);
    EXPECT_TRUE(console_has("edinfo"));
    // The other files were still written.
    EXPECT_NE(saved_track_file("billboards").find("@bush.png"), std::string::npos);
}

} // namespace
