// The decal grid against a brute-force oracle, its queries, and the staling of the ground
// textures under decals.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "ground_test_support.h"

namespace {

// Checks the 8 by 8 grid of buckets that lists, by index, the decals whose boxes touch each 64 ft
// square. The helpers keep the decal array and the grid in step, since the grid stores array
// indices that must be renumbered whenever a decal is inserted or erased. Tests edit through them,
// then compare buckets or queries with lists worked out from the decal records alone. The last
// tests watch the stamps that a grid add leaves on blocks and detail slots.
struct DecalGridTest : ::testing::Test {
    Heightfield* hf;
    void SetUp() override {
        hf = make_test_field(7, 2.0f, [](int32_t, int32_t) { return 0.0f; }); // 512 ft a side
        add_ground_tables(hf, 1, 1);
        first_detail_level = 0;
    }
    void TearDown() override { free_ground_field(hf); }

    // The reference points into the array's storage, so don't hold it across an insert, which may
    // move that storage.
    Decal& at(int32_t index) { return ((Decal*)hf->decals.data)[index]; }
    void insert(int32_t index, const Decal& d) {
        // Appending makes room for one more record; the tail then slides up and the new record is
        // written in the gap. The count has already grown, so inserting at 1 into three decals
        // moves 4 - 1 - 1 = 2 records.
        array_append(&hf->decals, &d);
        Decal* all = (Decal*)hf->decals.data;
        memmove(all + index + 1, all + index,
                sizeof(Decal) * (size_t)(hf->decals.count - 1 - index));
        all[index] = d;
        // Old entries are renumbered before the new one is added. The other way round, the new
        // decal's own entry would be shifted too.
        terrain_decal_grid_shift(hf, index, 1);
        terrain_decal_grid_add(hf, index);
    }
    void erase(int32_t index) {
        // The grid entry goes first, while the index still means this decal. Once the record is
        // gone, the decals behind it have moved down one, and the shift by -1 makes their entries
        // follow.
        terrain_decal_grid_remove(hf, index);
        array_remove(&hf->decals, index);
        terrain_decal_grid_shift(hf, index, -1);
    }
    // The buckets each decal's box overlaps, computed from scratch.
    std::vector<int32_t> oracle_bucket(int32_t r, int32_t c) {
        std::vector<int32_t> out;
        // Walking k upwards gives ascending lists, so comparing with them also demands that the
        // grid keep its buckets sorted.
        for (int32_t k = 0; k < hf->decals.count; k++) {
            float hx, hz;
            // The oracle borrows the real box function, so an error there would not show here;
            // FootprintBoxOfARotatedDecal checks the box by itself.
            terrain_decal_box(&at(k), &hx, &hz);
            auto cell = [&](float v) {
                // The clamp puts positions outside the field into the edge buckets.
                return std::clamp((int32_t)floorf(v / hf->field_size * 8.0f), 0, 7);
            };
            if (cell(at(k).x - hx) <= c && c <= cell(at(k).x + hx) && cell(at(k).z - hz) <= r &&
                r <= cell(at(k).z + hz))
                out.push_back(k);
        }
        return out;
    }
};

TEST_F(DecalGridTest, FootprintBoxOfARotatedDecal) {
    // Size 10 with aspect 3 gives half extents 15 by 5, and a quarter turn swaps them. The float
    // angle is not exactly a right angle, hence the tolerance.
    Decal d = make_decal(100, 100, 1.5707963f, 10.0f, 3.0f);
    float hx, hz;
    terrain_decal_box(&d, &hx, &hz);
    EXPECT_NEAR(hx, 5.0f, 1e-5f);
    EXPECT_NEAR(hz, 15.0f, 1e-5f);
    d = make_decal(100, 100, 0.0f, 10.0f, 3.0f);
    terrain_decal_box(&d, &hx, &hz);
    EXPECT_EQ(hx, 15.0f);
    EXPECT_EQ(hz, 5.0f);
}

TEST_F(DecalGridTest, RandomInsertDeleteAndMoveMatchTheOracle) {
    std::mt19937 random(42);
    // Positions reach 60 ft past each side of the 512 ft field, so the edge clamping is exercised
    // as well.
    std::uniform_real_distribution<float> pos(-60.0f, 572.0f), size(0.5f, 150.0f), turn(-4, 4);
    for (int step = 0; step < 600; step++) {
        int32_t count = hf->decals.count;
        // Below three decals it always inserts, so erase and move have something to pick.
        int op = count < 3 ? 0 : (int)(random() % 3);
        if (op == 0) {
            // The index may equal count, which inserts at the end.
            insert(count ? (int32_t)(random() % (count + 1)) : 0,
                   make_decal(pos(random), pos(random), turn(random), size(random),
                              size(random) / 50));
        } else if (op == 1) {
            erase((int32_t)(random() % count));
        } else {
            int32_t k = (int32_t)(random() % count);
            // A move keeps the decal's index, so no shift is needed, but the old entries must go
            // before the record is overwritten and its old box is lost.
            terrain_decal_grid_remove(hf, k);
            at(k) = make_decal(pos(random), pos(random), turn(random), size(random), 1.0f);
            terrain_decal_grid_add(hf, k);
        }
        for (int32_t r = 0; r < 8; r++)
            for (int32_t c = 0; c < 8; c++)
                ASSERT_EQ(list_of(&hf->decal_grid[r][c]), oracle_bucket(r, c)) << step;
        // A query is the sorted union of the buckets its rectangle touches.
        float x0 = pos(random), z0 = pos(random);
        // Sizes are positive, so the rectangle's corners stay in order.
        float x1 = x0 + size(random) * 2, z1 = z0 + size(random);
        // The set sorts the indices and drops repeats from decals that span several buckets.
        std::set<int32_t> expected;
        auto cell = [&](float v) { return std::clamp((int32_t)floorf(v / 64.0f), 0, 7); };
        for (int32_t r = cell(z0); r <= cell(z1); r++)
            for (int32_t c = cell(x0); c <= cell(x1); c++)
                for (int32_t k : oracle_bucket(r, c)) expected.insert(k);
        ASSERT_EQ(list_of(terrain_decals_in_rect(hf, x0, z0, x1, z1)),
                  std::vector<int32_t>(expected.begin(), expected.end()))
            << step;
    }
}

TEST_F(DecalGridTest, BoxesPastTheEdgeGoIntoTheEdgeBuckets) {
    // The box spans x -40 to -20 and z 590 to 610, wholly outside the field, and clamps to column
    // 0, row 7.
    insert(0, make_decal(-30.0f, 600.0f, 0.0f, 20.0f, 1.0f));
    EXPECT_EQ(list_of(&hf->decal_grid[7][0]), std::vector<int32_t>{0});
    int32_t total = 0;
    for (int32_t r = 0; r < 8; r++)
        for (int32_t c = 0; c < 8; c++) total += hf->decal_grid[r][c].count;
    EXPECT_EQ(total, 1);
}

TEST_F(DecalGridTest, SameIndexTwiceAndRemovalOfTheFirst) {
    insert(0, make_decal(10.0f, 10.0f, 0.0f, 4.0f, 1.0f));
    // The grid does not look for duplicates: a second add lists the index twice, and one remove
    // takes out one of the two.
    terrain_decal_grid_add(hf, 0);
    EXPECT_EQ(list_of(&hf->decal_grid[0][0]), (std::vector<int32_t>{0, 0}));
    terrain_decal_grid_remove(hf, 0);
    EXPECT_EQ(list_of(&hf->decal_grid[0][0]), std::vector<int32_t>{0});
}

TEST_F(DecalGridTest, DeletingDecalThreeOfFive) {
    // Decals at 30, 130, 230, 330 and 430 ft fall in columns 0, 2, 3, 5 and 6.
    for (int32_t k = 0; k < 5; k++) insert(k, make_decal(30.0f + 100.0f * k, 30.0f, 0, 4.0f, 1.0f));
    erase(3);
    // Buckets are 64 ft: the former decal 3 (330 ft) was alone in column 5, decal 4 in 6.
    EXPECT_EQ(list_of(&hf->decal_grid[0][5]), std::vector<int32_t>{});
    EXPECT_EQ(list_of(&hf->decal_grid[0][6]), std::vector<int32_t>{3});
    EXPECT_EQ(list_of(&hf->decal_grid[0][3]), std::vector<int32_t>{2});
    // The record and its grid entry must agree on the new number 3.
    EXPECT_EQ(at(3).x, 430.0f);
}

TEST_F(DecalGridTest, QueryInOneBucketIsTheBucketAndResultsLastUntilTheNextQuery) {
    insert(0, make_decal(10.0f, 10.0f, 0.0f, 4.0f, 1.0f));
    insert(1, make_decal(100.0f, 10.0f, 0.0f, 4.0f, 1.0f));
    insert(2, make_decal(200.0f, 10.0f, 0.0f, 4.0f, 1.0f));
    // A rectangle inside one bucket returns a pointer to the bucket itself, not a copy, so a
    // caller must not modify the list, and later grid changes show through it.
    EXPECT_EQ(terrain_decals_in_rect(hf, 1.0f, 1.0f, 60.0f, 60.0f), &hf->decal_grid[0][0]);
    // Queries over several buckets build their result afresh each time.
    for (int repeat = 0; repeat < 3; repeat++) {
        EXPECT_EQ(list_of(terrain_decals_in_rect(hf, 0.0f, 0.0f, 511.0f, 511.0f)),
                  (std::vector<int32_t>{0, 1, 2}));
        // x = 90 lies in column 1, so decal 0 in column 0 drops out. Alternating the two queries
        // would expose results left over from the one before.
        EXPECT_EQ(list_of(terrain_decals_in_rect(hf, 90.0f, 0.0f, 511.0f, 60.0f)),
                  (std::vector<int32_t>{1, 2}));
    }
}

TEST_F(DecalGridTest, AddStalesBlocksAndSlotsUnderTheBox) {
    // log2_tiles is 7, so there are 2 by 2 blocks, each 256 ft wide. The decal's box lies within
    // block 0.
    int32_t side = 1 << (hf->log2_tiles - 6);
    for (int32_t k = 0; k < side * side; k++) hf->block_stamps[k] = 0;
    hf->block_stamps[1] = -1; // never drawn stays so
    hf->frame_count = 40;
    hf->viewer_cell_x = hf->viewer_cell_z = 0; // every level's window at the origin
    hf->detail_stamps[0][0][2] = 7;            // already stale keeps its stamp
    // x 10 .. 14 ft, z 2 .. 6 ft: cells 5..7 by 1..3.
    insert(0, make_decal(12.0f, 4.0f, 0.0f, 4.0f, 1.0f));
    // Stale blocks and slots take the current frame count as their stamp, unless they already hold
    // -1 or an earlier stale stamp.
    EXPECT_EQ(hf->block_stamps[0], 40);
    EXPECT_EQ(hf->block_stamps[1], -1);
    EXPECT_EQ(hf->block_stamps[2], 0);
    // Level 0 slots are 2 cells: columns 2..3 meet cells 5..7, rows 0..1 meet 1..3 (row 1
    // starts on cell 2, row 0 ends on it).
    for (int32_t r = 0; r < 4; r++)
        for (int32_t c = 0; c < 4; c++) {
            int32_t expected = (r <= 1 && c >= 2) ? 40 : 0;
            if (r == 0 && c == 2) expected = 7;
            EXPECT_EQ(hf->detail_stamps[0][r][c], expected) << r << " " << c;
        }
    // The coarser levels are marked as well as the finest.
    EXPECT_EQ(hf->detail_stamps[5][0][0], 40);
}

TEST_F(DecalGridTest, FinestLevelSixStalesBlocksOnly) {
    int32_t side = 1 << (hf->log2_tiles - 6);
    // Zeroed stamps mean neither never drawn nor stale, so a 9 can come from this insert alone.
    for (int32_t k = 0; k < side * side; k++) hf->block_stamps[k] = 0;
    hf->frame_count = 9;
    // With this start level no detail slot takes a stamp, while the blocks still do. It is a
    // global, so it is set back after the insert.
    first_detail_level = 6;
    insert(0, make_decal(200.0f, 200.0f, 0.3f, 30.0f, 1.0f));
    first_detail_level = 0;
    EXPECT_EQ(hf->block_stamps[0], 9);
    for (int32_t level = 0; level < TERRAIN_DETAIL_LEVELS; level++)
        for (int32_t r = 0; r < 4; r++)
            for (int32_t c = 0; c < 4; c++) EXPECT_EQ(hf->detail_stamps[level][r][c], 0);
}

} // namespace
