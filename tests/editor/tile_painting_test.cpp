// Painting the tile map by corners, the Tile control's range and the level-of-detail sampling of
// the reference heights.
#include <random>
#include <set>

#include "editor_fixture.h"

namespace {

class TilePainting : public EditorTest {
  protected:
    // Types 0 and 1 are plain materials; types 2..15 carry material 1 on corners 1..14 of 0.
    void SetUp() override {
        EditorTest::SetUp();
        hf->tile_count = 16;
        // An entry packs three values: the corner mask in the low byte, the material on those
        // corners in the next, and the base material above them. Type 1 has material 1 in both
        // places and no corners, which makes it plain.
        hf->tile_transition[0] = 0;
        hf->tile_transition[1] = 1 << 16 | 1 << 8;
        for (int32_t c = 1; c <= 14; c++) hf->tile_transition[c + 1] = 1 << 8 | c;
        memset(hf->tilemap, 0, 128 * 128);
        // The editor has to start again after the table changes, as the range of the Tile control
        // follows from it. The tile and mode are set afterwards so that they hold.
        restart_editor();
        editor_panel.tile.value = 1.0;
        editor.mode = MODE_TILEMAP_EDIT;
    }
    int32_t tile(int32_t x, int32_t z) { return hf->tilemap[z * 128 + x]; }
};

// Type 2 has corners and ends the leading plain types, so the range stops at 1.
TEST_F(TilePainting, TheTileControlReachesTheLastLeadingPlainType) {
    EXPECT_DOUBLE_EQ(editor_panel.tile.max, 1.0);
}

// Tiles are 2 units wide, so (121, 121) is the centre of tile (60, 60). In the mask, 1 is the
// corner towards +x +z, 2 towards -x +z, 4 towards +x -z and 8 towards -x -z. The neighbour at -x
// touches with its two +x corners, 1 + 4 = 5, and so gets type 6.
TEST_F(TilePainting, OneTileTakesTheMaterialAndItsNeighboursTheTouchingCorners) {
    editor_paint_tile_stroke(121.0f, 121.0f, 121.0f, 121.0f, 0.5f);
    EXPECT_EQ(tile(60, 60), 1);
    // Each neighbour gets the transition type whose corners facing the tile carry material 1.
    struct Case {
        int32_t dx, dz, corners;
    } cases[] = {{-1, -1, 1}, {0, -1, 3}, {1, -1, 2}, {-1, 0, 5},
                 {1, 0, 10},  {-1, 1, 4}, {0, 1, 12}, {1, 1, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(tile(60 + c.dx, 60 + c.dz), c.corners + 1) << c.dx << "," << c.dz;
    EXPECT_EQ(tile(58, 60), 0);
    EXPECT_EQ(hf->modified, 3);
}

// Tile centres lie at odd coordinates. Along z = 122 the nearest are at 121 and 123, both farther
// away than the radius of 0.5.
TEST_F(TilePainting, AThinStrokeBetweenTileCentresPaintsNothing) {
    editor_paint_tile_stroke(110.0f, 122.0f, 130.0f, 122.0f, 0.5f);
    for (int32_t k = 0; k < 128 * 128; k++) ASSERT_EQ(hf->tilemap[k], 0) << k;
}

// The stroke runs from the centre of tile 55 to that of tile 65. Row 58 is 4 units away, beyond
// the radius and the touching neighbours.
TEST_F(TilePainting, ADragPaintsAlongTheMouseFromTheLockedPoint) {
    editor_panel.radius.value = 8.0; // 1 world unit
    move_mouse_to(111.0f, 121.0f);
    key('l');
    move_mouse_to(131.0f, 121.0f);
    press();
    ticks(1);
    release();
    for (int32_t x = 55; x <= 65; x++) EXPECT_EQ(tile(x, 60), 1) << x;
    EXPECT_EQ(tile(60, 58), 0);
}

// Tile (0, 0) has only three neighbours on the map. A write at x = -1 would land at the end of the
// row before, or ahead of the array.
TEST_F(TilePainting, AtTheBorderOutsideNeighboursAreNeverWritten) {
    editor_paint_tile_stroke(1.0f, 1.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(tile(0, 0), 1);
    EXPECT_EQ(tile(1, 0), 10 + 1);
    EXPECT_EQ(tile(0, 1), 12 + 1);
    EXPECT_EQ(tile(1, 1), 8 + 1);
}

TEST_F(TilePainting, VariantsOfOneDescriptionAreScatteredAtRandom) {
    hf->tile_count = 18;
    // Types 16 and 17 get the same description as type 1, so any of the three may be painted where
    // material 1 fills a tile.
    hf->tile_transition[16] = hf->tile_transition[1];
    hf->tile_transition[17] = hf->tile_transition[1];
    srand(1);
    editor_paint_tile_stroke(121.0f, 121.0f, 121.0f, 121.0f, 6.0f);
    std::set<int32_t> seen;
    for (int32_t z = 58; z <= 62; z++)
        for (int32_t x = 58; x <= 62; x++)
            if (hypotf((float)(2 * x + 1 - 121), (float)(2 * z + 1 - 121)) <= 6.0f)
                seen.insert(tile(x, z));
    EXPECT_EQ(seen, (std::set<int32_t>{1, 16, 17}));
}

TEST_F(TilePainting, TheEditLockKeepsEveryTile) {
    hf->edit_lock = 1;
    editor_paint_tile_stroke(121.0f, 121.0f, 121.0f, 121.0f, 3.0f);
    for (int32_t k = 0; k < 128 * 128; k++) ASSERT_EQ(hf->tilemap[k], 0) << k;
    EXPECT_EQ(hf->modified, 0);
}

using LodSampling = EditorTest;

TEST_F(LodSampling, FinestLevelIsTheReferenceAndCoarserLevelsInterpolateIt) {
    // Uneven heights make a wrong sample or a wrong diagonal give a different result; the fixed
    // seed keeps the run repeatable.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> bumps(-3.0f, 3.0f);
    for (int32_t k = 0; k < hf->grid_size * hf->grid_size; k++) hf->heights[k] = bumps(random);
    // Restarting commits the current heights as the reference that the sampling reads.
    restart_editor();
    std::vector<float> reference = heights();
    // Edits after the commit are not seen.
    for (int32_t k = 0; k < hf->grid_size * hf->grid_size; k++) hf->heights[k] = 100.0f;
    int32_t n = hf->log2_tiles, g = hf->grid_size;
    auto ref = [&](int32_t x, int32_t z) { return reference[(size_t)z * g + x]; };
    for (int32_t z = 40; z < 50; z++)
        for (int32_t x = 40; x < 50; x++)
            ASSERT_EQ(editor_lod_height_at_cell(hf, n, x, z), ref(x, z)) << x << "," << z;
    // Level n - 1: cells two samples wide. Cell (42, 40): 21 + 20 is odd, the diagonal runs
    // from (44, 40) to (42, 42); (43, 40) lies on its first triangle's edge.
    EXPECT_FLOAT_EQ(editor_lod_height_at_cell(hf, n - 1, 43, 40), (ref(42, 40) + ref(44, 40)) / 2);
    // (43, 41) is the middle of the cell and lies on its diagonal, so only the diagonal's two ends
    // count.
    EXPECT_FLOAT_EQ(editor_lod_height_at_cell(hf, n - 1, 43, 41), (ref(44, 40) + ref(42, 42)) / 2);
    EXPECT_FLOAT_EQ(editor_lod_height_at_pos(hf, n, 43.5f, 40.0f), (ref(43, 40) + ref(44, 40)) / 2);
    // A position outside the map is clamped to the nearest edge, here the corner sample.
    EXPECT_FLOAT_EQ(editor_lod_height_at_pos(hf, n, -5.0f, -5.0f), ref(0, 0));
}

} // namespace
