// Committing height edits as undo steps in the ring of eight snapshots, and undo.
#include "editor_fixture.h"

namespace {

using UndoTest = EditorTest;

TEST_F(UndoTest, NothingToUndoRightAfterLoading) {
    EXPECT_EQ(editor.undo_depth, 1);
    EXPECT_EQ(key(8), 1);
    EXPECT_STREQ(editor.status, "No more undo levels!");
    EXPECT_EQ(editor.undo_depth, 1);
}

TEST_F(UndoTest, OneStrokeUndoesToTheLoadedSamplesAndShading) {
    // Some shape and shading, committed as the loaded state.
    for (int32_t z = 0; z < hf->grid_size; z++)
        for (int32_t x = 0; x < hf->grid_size; x++) set_height(x, z, 0.01f * (float)(x * z % 17));
    terrain_update_shading(hf, 0, 0, hf->grid_size - 1, hf->grid_size - 1);
    restart_editor();
    std::vector<float> before = heights();
    std::vector<uint8_t> shade = shading();
    int32_t revision = hf->height_revision;

    editor.mode = MODE_RAISE;
    stroke_at(130.0f, 126.0f);
    ASSERT_NE(heights(), before);
    ASSERT_NE(shading(), shade);

    EXPECT_EQ(key(8), 1);
    EXPECT_STREQ(editor.status, "Undo!");
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(shading(), shade);
    EXPECT_EQ(memcmp(editor.reference_heights, before.data(), before.size() * sizeof(float)), 0);
    EXPECT_GT(hf->height_revision, revision);
    key(8);
    EXPECT_STREQ(editor.status, "No more undo levels!");
    EXPECT_EQ(heights(), before);
}

TEST_F(UndoTest, OnlyTheLastSevenOfNineStrokesCanBeUndone) {
    editor.mode = MODE_RAISE;
    editor_panel.strength.value = 0.0; // each stroke raises by 1
    std::vector<std::vector<float>> after;
    for (int i = 0; i < 9; i++) {
        stroke_at(128.0f, 128.0f);
        after.push_back(heights());
        // The next stroke measures from the committed terrain, so it raises again.
        EXPECT_FLOAT_EQ(height(128, 128), (float)(i + 1)) << i;
    }
    EXPECT_EQ(editor.undo_depth, 8);
    for (int i = 0; i < 7; i++) {
        key(8);
        EXPECT_STREQ(editor.status, "Undo!") << i;
        EXPECT_EQ(heights(), after[7 - i]) << i;
    }
    key(8);
    EXPECT_STREQ(editor.status, "No more undo levels!");
    EXPECT_EQ(heights(), after[1]);
}

TEST_F(UndoTest, GradientStrokeStaysPendingUntilUndoCommitsAndUndoesIt) {
    editor.mode = MODE_RAISE;
    editor_panel.strength.value = 0.0;
    stroke_at(128.0f, 128.0f);
    std::vector<float> raised = heights();
    // Linear Paint towards a flat gradient at height 0 pulls the raised bump down.
    editor_new_gradient();
    key('3');
    ASSERT_EQ(editor.mode, MODE_GRADIENT_LINEAR_PAINT);
    stroke_at(128.0f, 128.0f);
    EXPECT_STREQ(editor.status, "Update needed!");
    EXPECT_EQ(editor.dirty, 1);
    EXPECT_FLOAT_EQ(height(128, 128), 0.0f);
    key(8);
    EXPECT_STREQ(editor.status, "Undo!");
    EXPECT_EQ(heights(), raised);
}

TEST_F(UndoTest, CommitWithoutPendingEditsPushesNothing) {
    key('u');
    key('u');
    EXPECT_EQ(editor.undo_depth, 1);
    EXPECT_STREQ(editor.status, "OK");
}

} // namespace
