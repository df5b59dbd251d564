// Statues and billboards: tints, scale codes, the two track files and their saves.
#include "race_test_support.h"

namespace {

class Objects : public TrackFolderTest {
  protected:
    void read_file_with(const char* file, const std::string& text,
                        void (*read)(FileStream*, const char*)) {
        write_track_file(file, text);
        FileStream* stream = stream_open(track_path(file).c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        read(stream, NULL);
        stream_close(stream);
    }
    void read_billboards(const std::string& text) {
        read_file_with("billboards", text, read_billboards_file);
    }
    void read_statues(const std::string& text) {
        read_file_with("statues", text, read_statues_file);
    }
};

struct TintCase {
    const char* name;
    const char* stored;
    uint8_t r, g, b;
};

// A tint needs '#', six hexadecimal digits of either case and a closing '#', eight characters in
// all. With one missing or wrong, the name stays whole and the tint is white.
TEST_F(Objects, TintPrefixIsTakenOnlyWhenWellFormed) {
    const TintCase cases[] = {
        {"#00ff00#@bush.png", "@bush.png", 0, 255, 0},
        {"#A0b1C2#x", "x", 0xa0, 0xb1, 0xc2},
        {"#00ff00", "#00ff00", 255, 255, 255},               // seven characters: a plain name
        {"#00ff00#", "", 0, 255, 0},                         // a tint of nothing
        {"#00fg00#@t.png", "#00fg00#@t.png", 255, 255, 255}, // not hexadecimal
        {"@tree.png", "@tree.png", 255, 255, 255},
    };
    for (const TintCase& c : cases) {
        int32_t i = add_billboard(8, 1, 4, 10, 0.5f, c.name);
        const Billboard* b = billboard_at(i);
        EXPECT_STREQ(b->name, c.stored) << c.name;
        EXPECT_EQ(b->tint[0], c.r) << c.name;
        EXPECT_EQ(b->tint[1], c.g) << c.name;
        EXPECT_EQ(b->tint[2], c.b) << c.name;
        EXPECT_EQ(b->tint[3], 255) << c.name;
    }
    // Two sort words go with each billboard, so the buffer has to grow along with the list.
    EXPECT_EQ(billboard_sort_words.count, 2 * billboard_list.count);
}

TEST_F(Objects, BillboardFileStandsOnTheGroundAndSavesEveryName) {
    // Ten particles and flaggers before the file's billboards: never saved.
    for (int i = 0; i < 10; i++) add_billboard(0, 0, 0, 1, 1, NULL);
    first_editable_billboard = billboard_list.count;
    // The third line lacks its size values and ends the reading, so the good line after it is not
    // added: 10 + 2 = 12 billboards.
    read_billboards("[ 8 1.5 4 ] 12 0.5 #00ff00#@bush.png\n"
                    "[10 0 2] 20 0.25 @nowhere.png\n"
                    "[1 2 3] broken\n"
                    "[4 4 4] 1 1 @after-the-break.png\n");
    ASSERT_EQ(billboard_list.count, 12);
    const Billboard* bush = billboard_at(10);
    EXPECT_FLOAT_EQ(bush->y, 0.5f * 8 + 1.5f);
    EXPECT_FLOAT_EQ(bush->height, 12.0f);
    EXPECT_FLOAT_EQ(bush->width_factor, 0.5f);
    // Headless, no picture loads; the names still go back into the file.
    EXPECT_EQ(bush->texture, 0u);
    ASSERT_EQ(save_billboards(), 1);
    // The height goes back as 1.5, not as the 5.5 (4 of ground + 1.5) held in y, and the tint
    // prefix is put before the name again.
    EXPECT_EQ(saved_track_file("billboards"),
              "[8.000000 1.500000 4.000000] 12.000000 0.500000 #00ff00#@bush.png\n"
              "[10.000000 0.000000 2.000000] 20.000000 0.250000 @nowhere.png\n");
}

TEST_F(Objects, StatueFileNamesScaleCodesAndShapes) {
    // The leading 2 is the sphere count, followed by seven numbers for each sphere.
    write_file(game + "hay.shp", "2 0 0 0 1 0.5 20000 1000 0 1 0 1 0.5 20000 1000\n");
    free_file_index();
    read_statues("[8 0.5 4] 0.5 @hay.hm @hay.png @hay.shp\n"
                 "[12 0 4] 6 @tree.hm @tree.png null\n"
                 "[16 0 4] 0 null null null\n"
                 "[20 0 4] 0 @crate.hm null @lost.shp\n");
    ASSERT_EQ(statue_list.count, 4);
    const Statue* hay = statue_at(0);
    ASSERT_NE(hay->shape, nullptr);
    EXPECT_EQ(hay->shape->sphere_count, 2);
    EXPECT_FLOAT_EQ(hay->y, 0.5f * 8 + 0.5f);
    EXPECT_EQ(hay->scale_code, 0.0f);
    // On a slope the statue leans with the ground: its up column is the ground's normal.
    EXPECT_LT(hay->rotation[1], 0.0f);
    // A slope of 0.5 along x has the normal (-0.5, 1, 0) / sqrt(1.25), about (-0.447, 0.894, 0),
    // found in elements 1 and 4.
    EXPECT_GT(hay->rotation[4], 0.8f);
    EXPECT_EQ(hay->last_touched, 0);

    const Statue* tree = statue_at(1);
    // The 6 of the file is held as 2 to the power 6 and saved as 6 again. This statue stays
    // upright on the same slope.
    EXPECT_FLOAT_EQ(tree->scale_code, 64.0f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; k++) EXPECT_EQ(tree->rotation[k], identity[k]) << k;
    EXPECT_EQ(tree->shape, nullptr);

    const Statue* nothing = statue_at(2);
    EXPECT_EQ(nothing->model_name, nullptr);
    EXPECT_EQ(nothing->shape_name, nullptr);
    EXPECT_EQ(nothing->shape, nullptr);

    // A missing shape costs only the shape: the statue stays, and its shape name is still saved
    // below.
    EXPECT_TRUE(console_has("Warning: missing shape file @lost.shp"));
    EXPECT_EQ(statue_at(3)->shape, nullptr);

    // Leaves the hay, statue 0, out of the save.
    first_editable_statue = 1;
    ASSERT_EQ(save_statues(), 1);
    EXPECT_EQ(saved_track_file("statues"),
              "[12.000000 0.000000 4.000000] 6.000000 @tree.hm @tree.png null\n"
              "[16.000000 0.000000 4.000000] 0.000000 null null null\n"
              "[20.000000 0.000000 4.000000] 0.000000 @crate.hm null @lost.shp\n");
}

TEST_F(Objects, ReseatPutsAMovedStatueBackOnTheGround) {
    // The 1 is the height above the ground. Moving x from 4 to 20 lifts the ground from 2 to 10,
    // so y goes from 3 to 11.
    int32_t i = add_statue(4, 1, 4, 0, NULL, NULL, NULL);
    Statue* s = statue_at(i);
    s->x = 20;
    reseat_statue(s);
    EXPECT_FLOAT_EQ(s->y, 0.5f * 20 + 1);
}

TEST_F(Objects, SavesReportAFolderThatCannotBeWritten) {
    block_writes();
    EXPECT_EQ(save_statues(), 0);
    EXPECT_EQ(save_billboards(), 0);
    EXPECT_TRUE(console_has("Can't open 'statues'"));
    EXPECT_TRUE(console_has("Can't open 'billboards'"));
}

} // namespace
