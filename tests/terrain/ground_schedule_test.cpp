// The texture scheduler with a fake compositor that records which square it was asked to
// compose into which texture: order of blocks and slots, window rotation, staleness order.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ground_test_support.h"

namespace {

// One request to the compositor: the texture to fill and the square of ground to put in it, with
// its corner (x, z) and side d in grid cells.
struct Composed {
    TextureId texture;
    int32_t x, z, d;
    bool operator==(const Composed& o) const {
        return std::tie(texture, x, z, d) == std::tie(o.texture, o.x, o.z, o.d);
    }
};
// Global because the compositor callback is handed no user pointer; SetUp empties it so that a
// test sees only its own calls.
std::vector<Composed> composed;

// Keeps only the first of the three textures, so these tests say nothing about the other two.
void record_square(Heightfield*, const TextureId pictures[3], int32_t x, int32_t z, int32_t d) {
    composed.push_back({pictures[0], x, z, d});
}
const GroundCompositor FAKE = {record_square};

// A distinct made-up id for each slot, 16 to a level: level 5, row 0, column 0 gives 1080. They
// start at 1000 to stay clear of the block ids 500 to 515.
TextureId slot_id(int32_t level, int32_t r, int32_t c) {
    return (TextureId)(1000 + 16 * level + 4 * r + c);
}

// A flat field of 256 x 256 cells, 2 ft apart, with invented texture ids: the fake compositor
// never hands them to OpenGL. The viewer starts at 100 ft, which is cell 50 both ways.
struct ScheduleTest : ::testing::Test {
    Heightfield* hf;
    TextureId blocks[16];
    void SetUp() override {
        hf = make_test_field(8, 2.0f, [](int32_t, int32_t) { return 0.0f; }); // 4 x 4 blocks
        add_ground_tables(hf, 1, 0);
        for (int32_t b = 0; b < 16; b++) blocks[b] = 500 + b;
        hf->block_textures = blocks;
        for (int32_t d = 0; d < TERRAIN_DETAIL_LEVELS; d++)
            for (int32_t r = 0; r < 4; r++)
                for (int32_t c = 0; c < 4; c++) hf->detail_textures[d][r][c] = slot_id(d, r, c);
        hf->render_path = 1;
        first_detail_level = 0;
        ground_compositor = &FAKE;
        composed.clear();
        place_viewer(100.0f, 100.0f);
    }
    // Puts back the globals that other tests share. The block ids are an array inside the fixture,
    // not heap memory, so the field lets go of them before it is freed.
    void TearDown() override {
        ground_compositor = &ground_real_compositor;
        first_detail_level = 0;
        hf->block_textures = NULL;
        free_ground_field(hf);
    }
    void place_viewer(float x, float z) { hf->view_position[0] = x, hf->view_position[2] = z; }
    // Updates until no detail slot is left to draw.
    void settle() {
        // The cap only stops a scheduler that never goes quiet: a fresh field needs 96 updates,
        // and the 97th composes nothing and returns.
        for (int k = 0; k < 200; k++) {
            size_t before = composed.size();
            terrain_update_textures(hf);
            if (composed.size() == before) return;
        }
    }
};

TEST_F(ScheduleTest, FirstUpdatesDrawBlocksThenSlotsCoarseFirst) {
    terrain_update_textures(hf);
    ASSERT_EQ(composed.size(), 17u);
    // Blocks go row by row: block 6 is texture 506 with its corner at cell (128, 64).
    for (int32_t b = 0; b < 16; b++)
        EXPECT_EQ(composed[b], (Composed{500u + b, 64 * (b % 4), 64 * (b / 4), 64}));
    EXPECT_EQ(composed[16].d, 32);
    EXPECT_EQ(composed[16].texture, slot_id(5, 0, 0));
    for (int32_t b = 0; b < 16; b++) EXPECT_EQ(hf->block_stamps[b], 0);
    // Six levels of 4 x 4 slots make 96; the first update drew one of them, so 95 more updates
    // finish the rest.
    for (int k = 1; k < 96; k++) terrain_update_textures(hf);
    ASSERT_EQ(composed.size(), 16u + 96u);
    // Levels 5 down to 0, each in rows then columns, squares from the level's window.
    for (int32_t level = 5, k = 16; level >= 0; level--) {
        // A window origin counts squares of its level, not cells, hence the shift by level below.
        // The last argument is how many such squares span the field: 8 at level 5, 256 at level 0.
        int32_t ox = terrain_window_origin(hf->viewer_cell_x, level, 1 << (8 - level));
        int32_t oz = terrain_window_origin(hf->viewer_cell_z, level, 1 << (8 - level));
        for (int32_t r = 0; r < 4; r++)
            for (int32_t c = 0; c < 4; c++, k++)
                ASSERT_EQ(composed[k],
                          (Composed{hf->detail_textures[level][r][c], (ox + c) << level,
                                    (oz + r) << level, 1 << level}));
    }
    composed.clear();
    terrain_update_textures(hf);
    EXPECT_TRUE(composed.empty());
}

TEST_F(ScheduleTest, MovingOneFineSlotRotatesOnlyThatLevel) {
    // Cell 126 to 128 moves the level 0 window by one slot and no coarser window.
    place_viewer(253.0f, 101.0f);
    settle();
    composed.clear();
    TextureId before[6][4][4];
    memcpy(before, hf->detail_textures, sizeof before);
    place_viewer(257.0f, 101.0f);
    terrain_update_textures(hf);
    for (int32_t level = 1; level < 6; level++)
        EXPECT_EQ(memcmp(before[level], hf->detail_textures[level], sizeof before[level]), 0);
    // The window went one column towards +x, so three columns keep their pictures and their drawn
    // state and only shift left in the table.
    for (int32_t r = 0; r < 4; r++) {
        for (int32_t c = 0; c < 3; c++) {
            EXPECT_EQ(hf->detail_textures[0][r][c], before[0][r][c + 1]);
            EXPECT_EQ(hf->detail_state[0][r][c], 1);
        }
        EXPECT_EQ(hf->detail_textures[0][r][3], before[0][r][0]); // reused for the new column
    }
    // The new column is drawn one slot an update, into the reused textures.
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_EQ(composed[0].texture, before[0][0][0]);
    // Column 3 is the new one, and at level 0 a square is a single cell, so no shift is needed.
    EXPECT_EQ(composed[0].x, terrain_window_origin(128, 0, 256) + 3);
    settle();
    EXPECT_EQ(composed.size(), 4u);
}

TEST_F(ScheduleTest, ViewerAtTheCornerPutsEveryWindowAtTheOrigin) {
    place_viewer(0.5f, 0.5f);
    settle();
    // With its origin at 0 a window covers four squares, so x stays below 4 * d: below 32 cells at
    // level 3. Blocks, with d of 64, belong to no window.
    for (const Composed& c : composed) {
        if (c.d < 64) {
            EXPECT_LT(c.x, 4 * c.d);
        }
    }
    EXPECT_EQ(composed.back(), (Composed{slot_id(0, 3, 3), 3, 3, 1}));
}

// A stamp above 0 marks a stale texture and the lowest goes first: 12, then 20, then the three
// 30s. Among those the finer slot level wins, and the block comes last. The sixth update finds
// nothing left to do.
TEST_F(ScheduleTest, StalestFirstAndSlotsBeforeBlocksOnEqualStamps) {
    settle();
    composed.clear();
    hf->block_stamps[5] = 30;
    hf->detail_stamps[3][1][2] = 30;
    hf->detail_stamps[1][0][0] = 30;
    hf->detail_stamps[4][2][2] = 12;
    hf->block_stamps[9] = 20;
    for (int k = 0; k < 6; k++) terrain_update_textures(hf);
    ASSERT_EQ(composed.size(), 5u);
    EXPECT_EQ(composed[0].texture, hf->detail_textures[4][2][2]);
    EXPECT_EQ(composed[1].texture, 509u);
    EXPECT_EQ(composed[2].texture, hf->detail_textures[1][0][0]);
    EXPECT_EQ(composed[3].texture, hf->detail_textures[3][1][2]);
    EXPECT_EQ(composed[4].texture, 505u);
    EXPECT_EQ(hf->block_stamps[5], 0);
}

TEST_F(ScheduleTest, FinestLevelSixRedrawsOnlyBlocksButLevelsStillMove) {
    first_detail_level = 6;
    terrain_update_textures(hf);
    EXPECT_EQ(composed.size(), 16u);
    TextureId before = hf->detail_textures[0][0][1];
    // Cell 50 to 52 moves the level 0 window by one slot, so the texture table rotates although no
    // slot is ever composed.
    place_viewer(105.0f, 100.0f);
    terrain_update_textures(hf);
    EXPECT_EQ(hf->detail_textures[0][0][0], before);
    hf->block_stamps[3] = 4;
    terrain_update_textures(hf);
    ASSERT_EQ(composed.size(), 17u);
    EXPECT_EQ(composed[16].texture, 503u);
}

TEST_F(ScheduleTest, CompletingTheLevelOfDetailRedrawsEverySlot) {
    add_lod_arrays(hf);
    settle();
    composed.clear();
    // Exactly 96 calls follow: the slots go stale, the blocks do not.
    terrain_complete_lod(hf);
    settle();
    EXPECT_EQ(composed.size(), 96u);
}

TEST_F(ScheduleTest, ViewerCellIsTheSameForTexturesAndMesh) {
    // 1.1 ft spacing: for x = 16.5 ft, x / s is 15 but x * (1 / s) falls just below it.
    hf->grid_spacing = 1.1f;
    volatile float x = 16.5f, inverse = 1.0f / 1.1f;
    // Checks that the chosen numbers really split the two formulas on this machine, 15 against 14;
    // otherwise the test would prove nothing.
    ASSERT_NE(floorf(x / 1.1f), floorf(x * inverse));
    add_lod_arrays(hf);
    place_viewer(x, x);
    terrain_update_textures(hf);
    int32_t textures_x = hf->viewer_cell_x;
    GroundFanSink sink = {
        NULL, [](void*, const Heightfield*, TextureId, TextureId, TextureId, int32_t) {},
        [](void*, const float*, const float*, int32_t) {}};
    terrain_draw_ground(hf, &sink);
    EXPECT_EQ(hf->viewer_cell_x, textures_x);
    EXPECT_EQ(textures_x, 15);
}

TEST_F(ScheduleTest, HeadlessTerrainWithTheRealCompositorDoesNothing) {
    ground_compositor = &ground_real_compositor;
    hf->render_path = 0;
    // The blocks still count as drawn afterwards: their stamps go from -1 to 0.
    terrain_update_textures(hf); // no GL context: must not touch OpenGL
    terrain_upload_shading_pieces(hf, 4);
    EXPECT_EQ(hf->block_stamps[0], 0);
}

} // namespace
