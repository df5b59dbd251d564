// Parsing of "tileinfo" and "texturelist" files and of tile transition names.
#include <gtest/gtest.h>

#include "terrain_file_support.h"

namespace {

// Feeds short texts through terrain_read_tileinfo into an empty Heightfield and checks the
// per-tile arrays it fills. Keyword lines describe the tile being built and "addtile" completes
// it, so values count only once that line follows them. The fixture writes the text to a temporary
// folder, parses it and returns a console mark, which lets the warning cases look at that parse
// alone. Transition codes are checked by direct calls on names and then through a whole file. The
// constant is the speed stored for a friction point given at 0.
const float MIN_SPEED = 9.536743e-7f;

class TileInfo : public ::testing::Test {
  protected:
    void SetUp() override { hf = new_empty_field(); }
    void TearDown() override { free(hf); }
    // Reads text as a "tileinfo" file; returns the console mark from before.
    int32_t read(const std::string& text) {
        std::string path = folder.file("tileinfo");
        write_text(path, text);
        FileStream* stream = stream_open(path.c_str(), "rb");
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
        // function must return one; the null check below ends the read instead.
        EXPECT_NE(stream, nullptr);
        // Taken before the parse, so a search from the mark covers only what this read printed.
        int32_t mark = console_ring.next_line;
        if (!stream) return mark;
        EXPECT_EQ(terrain_read_tileinfo(hf, stream), 1);
        stream_close(stream);
        return mark;
    }
    TempFolder folder;
    Heightfield* hf;
};

// The points arrive in falling speed order and are stored in rising order, so the second line
// fills slot 0. Unused slots hold speed 0; a real point at 0 is raised to 2^-20, about 9.5e-7, and
// stays distinct from them.
TEST_F(TileInfo, FrictionPointsAreRaisedAndSorted) {
    read("friction 0.6 10\nfriction 0.9 0\naddtile\n");
    ASSERT_EQ(hf->tile_count, 1);
    EXPECT_FLOAT_EQ(hf->friction_value[0][0], 0.9f);
    EXPECT_FLOAT_EQ(hf->friction_speed[0][0], MIN_SPEED);
    EXPECT_FLOAT_EQ(hf->friction_value[0][1], 0.6f);
    EXPECT_FLOAT_EQ(hf->friction_speed[0][1], 10.0f);
    for (int k = 2; k < 8; k++) {
        EXPECT_EQ(hf->friction_value[0][k], 1.0f);
        EXPECT_EQ(hf->friction_speed[0][k], 0.0f);
    }
}

TEST_F(TileInfo, TileWithoutCurvesKeepsTheDefaultPoints) {
    read("texture @grass.png\naddtile\n");
    ASSERT_EQ(hf->tile_count, 1);
    EXPECT_EQ(hf->friction_value[0][0], 1.0f);
    EXPECT_EQ(hf->friction_speed[0][0], 1.0f);
    EXPECT_EQ(hf->friction_speed[0][1], 0.0f);
    EXPECT_EQ(hf->roll_resist_value[0][0][0], 5.0f);
    EXPECT_EQ(hf->roll_resist_value[0][0][1], 15.0f);
    EXPECT_EQ(hf->roll_resist_speed[0][0], 1.0f);
    EXPECT_EQ(hf->roost_types[0][0].kind, 0);
    EXPECT_FLOAT_EQ(hf->erosion[0][EROSION_UPPER], 150.0f);
    EXPECT_STREQ(hf->tile_names[0], "@grass.png");
}

// Each line gives two values and then a speed. The -1 is raised to 0, and the point at speed 2
// moves ahead of the one at 20. The second line ends in a carriage return, which must not spoil
// its last number.
TEST_F(TileInfo, RollResistanceIsClampedAndSorted) {
    read("roll_resist -1 7 20\nroll_resist 3 4 2\r\naddtile\r\n");
    EXPECT_EQ(hf->roll_resist_value[0][0][0], 3.0f);
    EXPECT_EQ(hf->roll_resist_value[0][0][1], 4.0f);
    EXPECT_EQ(hf->roll_resist_speed[0][0], 2.0f);
    EXPECT_EQ(hf->roll_resist_value[0][1][0], 0.0f);
    EXPECT_EQ(hf->roll_resist_value[0][1][1], 7.0f);
    EXPECT_EQ(hf->roll_resist_speed[0][2], 0.0f);
}

TEST_F(TileInfo, RoostLineWithQuotedTextureAndSplash) {
    read("roost count=5 texture=\"@my dirt.png\" splash=1\n"
         "roost fade_a=-256 r=300 slow_angle=0.5\n"
         "addtile\n");
    const RoostType* r = hf->roost_types[0];
    // splash=1 makes this kind 2; the next line has no splash and becomes kind 1, and kind 0 marks
    // an unused entry.
    EXPECT_EQ(r[0].kind, 2);
    EXPECT_EQ(r[0].count, 5.0f);
    EXPECT_STREQ(hf->roost_texture_names[0][0], "@my dirt.png");
    EXPECT_EQ(r[0].fade_a, -2); // defaults stay
    EXPECT_EQ(r[1].kind, 1);
    EXPECT_EQ(r[1].fade_a, -2);
    // 300 does not fit in a byte and keeps its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(r[1].r, 44);
    EXPECT_EQ(r[1].g, 255);
    EXPECT_EQ(r[1].slow_angle, 0.5f); // radians as given
    EXPECT_EQ(r[2].kind, 0);
    EXPECT_EQ(hf->roost_texture_names[0][1], nullptr);
}

// The text has no newline at its end and no addtile, since the test appends both.
struct WarningCase {
    const char* text;
    const char* warning;
};

class TileInfoWarnings : public TileInfo, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(TileInfoWarnings, BadLineWarnsAndTheTileStillCounts) {
    int32_t mark = read(std::string(GetParam().text) + "\naddtile\n");
    EXPECT_TRUE(console_has(mark, GetParam().warning)) << GetParam().text;
    EXPECT_EQ(hf->tile_count, 1);
}

// Nine friction lines overrun the eight points of a tile by one. The short friction and
// roll_resist lines each lack their last number.
INSTANTIATE_TEST_SUITE_P(
    Lines, TileInfoWarnings,
    ::testing::Values(
        WarningCase{"friction 1 1\nfriction 1 2\nfriction 1 3\nfriction 1 4\nfriction 1 5\n"
                    "friction 1 6\nfriction 1 7\nfriction 1 8\nfriction 1 9",
                    "tileinfo warning: too many friction points"},
        WarningCase{"friction 0.5", "tileinfo warning: bad friction parameters"},
        WarningCase{"roll_resist 1 2", "tileinfo warning: bad roll_resist parameters"},
        WarningCase{"roost count=1\nroost count=1\nroost count=1\nroost count=1\nroost count=1",
                    "tileinfo warning: too many roost types"},
        WarningCase{"erode_depth deep", "tileinfo warning: bad erode_depth"},
        WarningCase{"erode_on_speed", "tileinfo warning: bad erode_on_speed"},
        WarningCase{"shininess 4", "tileinfo warning: Unknown identifier 'shininess'"},
        WarningCase{"roost colour=red", "tileinfo warning: unknown roost parameter 'colour=red'"},
        WarningCase{"roost count=many", "tileinfo warning: bad count"},
        WarningCase{"roost fade_g=x", "tileinfo warning: bad fade_g"}));

TEST_F(TileInfo, ErodeValueWithoutNumberStaysAsItWas) {
    read("erode_radius 7\nerode_radius none\nerode_lower 3\naddtile\n");
    EXPECT_EQ(hf->erosion[0][EROSION_RADIUS], 7.0f);
    EXPECT_EQ(hf->erosion[0][EROSION_LOWER], 3.0f);
}

TEST_F(TileInfo, AtMost256TilesAndTrailingKeywordsAreDropped) {
    std::string text;
    for (int k = 0; k < 300; k++) text += "friction 0.5 1\naddtile\n";
    read(text);
    EXPECT_EQ(hf->tile_count, 256);

    // read() always parses into hf, so a fresh field is swapped in; TearDown frees that one and
    // the end of the test frees the full one.
    Heightfield* other = new_empty_field();
    std::swap(hf, other);
    read("friction 0.7 1\naddtile\nfriction 0.2 1\ntexture @late.png\n");
    EXPECT_EQ(hf->tile_count, 1);
    EXPECT_EQ(hf->friction_value[1][0], 1.0f);
    EXPECT_EQ(hf->tile_names[1], nullptr);
    free(other);
}

// A code is first material << 16 | second << 8 | corner mask, the materials being indices into
// names: grass-dirt-0110 gives 0, 1 and binary 0110 = 6. An "alt" name repeats its material with
// mask 0, and "10x1" also gives mask 0. An unknown second material gives -256, an unknown first
// one -1, as does a plain name.
TEST(TileTransitions, NamesGiveTheirCodes) {
    const char* names[] = {"grass.png", "dirt.png", "grass-dirt-0110.png", "grass-alt2.png",
                           "grass-mud-1111.png"};
    const int32_t expected[] = {-1, -1, 0x00106, 0x00000, -256};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(terrain_parse_tile_transition(names[k], names, 5), expected[k]) << names[k];
    EXPECT_EQ(terrain_parse_tile_transition("dirt-grass-10x1.png", names, 5), 0x10000);
    EXPECT_EQ(terrain_parse_tile_transition("mud-grass-0000.png", names, 5), -1);
}

// A plain tile gets its own index twice, so tile 1 has 0x10100. Tile 6 refers to tile 7, which is
// added after it, so the codes can only be worked out once all the tiles are read.
TEST_F(TileInfo, TransitionCodesComeFromTheTextureNames) {
    read("texture @grass.png\naddtile\ntexture @dirt.png\naddtile\n"
         "texture @grass-dirt-0110.png\naddtile\ntexture @grass-alt2.png\naddtile\n"
         "texture @grass-mud-1111.png\naddtile\naddtile\n"
         "texture @tiles/dirt-alt1.png\naddtile\ntexture @tiles/dirt.png\naddtile\n");
    ASSERT_EQ(hf->tile_count, 8);
    EXPECT_EQ(hf->tile_transition[0], 0x00000);
    EXPECT_EQ(hf->tile_transition[1], 0x10100);
    EXPECT_EQ(hf->tile_transition[2], 0x00106);
    EXPECT_EQ(hf->tile_transition[3], 0x00000);
    EXPECT_EQ(hf->tile_transition[4], -256);
    EXPECT_EQ(hf->tile_transition[5], 5 << 16 | 5 << 8); // no picture: a plain tile
    // The name keeps the "/" before it, so "/dirt" finds "/dirt.png", not "dirt.png".
    EXPECT_EQ(hf->tile_transition[6], 7 << 16 | 7 << 8);
}

} // namespace
