// Crossing tests in the ground plane and the thinning of crowded first-lap sections.
#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

TEST(SegmentsCrossXz, SidesOfTheLineThroughAAndB) {
    struct Case {
        const char* name;
        float a[3], b[3], c[3], d[3];
        int cross;
    };
    const Case cases[] = {
        {"straddling", {0, 0, 0}, {10, 0, 0}, {5, 0, -1}, {5, 0, 1}, 1},
        {"both on one side", {0, 0, 0}, {10, 0, 0}, {5, 0, 1}, {6, 0, 2}, 0},
        {"both on the other side", {0, 0, 0}, {10, 0, 0}, {5, 0, -1}, {6, 0, -2}, 0},
        // The test is against the whole line, not the segment a-b.
        {"beyond the segment's end", {0, 0, 0}, {10, 0, 0}, {50, 0, -1}, {50, 0, 1}, 1},
        // A point on the line counts with the non-negative side.
        {"c on the line, d on the negative side", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 0, -1}, 1},
        {"c on the line, d on the positive side", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 0, 1}, 0},
        {"heights do not matter", {0, -50, 0}, {10, 80, 0}, {5, 1000, 1}, {5, -1000, 2}, 0},
        {"a slanted line", {0, 0, 0}, {10, 0, 10}, {0, 0, 5}, {5, 0, 0}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(segments_cross_xz(c.a, c.b, c.c, c.d), c.cross) << c.name;
}

class Pruning : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // Two first-lap sections and one normal-lap section.
        make_track(3, {0, 1}, {2});
    }

    static AutopilotLine* entry(int32_t e) { return &autopilot_lines[e * LINE_SLOTS]; }

    // A straight two-point line from (x0, z0) to (x1, z1), untested, learned with time_b.
    static void straight(AutopilotLine* slot, float x0, float z0, float x1, float z1,
                         int32_t time_b) {
        autopilot_clear_slot(slot);
        slot->points = (LinePoint*)xmalloc(2 * sizeof(LinePoint));
        slot->points[0] = {x0, 0, z0, 20, 0};
        slot->points[1] = {x1, 0, z1, 20, 0};
        slot->count = 2;
        slot->time_a = time_b / 2;
        slot->time_b = time_b;
        slot->id = autopilot_next_line_id();
    }

    static int32_t lines_in(const AutopilotLine* lines) {
        int32_t n = 0;
        for (int32_t k = 0; k < LINE_SLOTS; k++) n += lines[k].count > 0;
        return n;
    }
};

TEST_F(Pruning, CrowdedSectionLosesItsMostCrossingLineAndOneMore) {
    // 43 parallel lines a foot apart and one across them all.
    AutopilotLine* lines = entry(0);
    for (int32_t k = 0; k < 43; k++) straight(&lines[k], 0, (float)k, 100, (float)k, 1000 + k);
    straight(&lines[43], 0, -1, 100, 44, 500);
    autopilot_prune_lines();
    EXPECT_EQ(lines_in(lines), 42);
    EXPECT_EQ(lines[43].count, 0);
    // Then the costliest of the rest: all start near another, so the slowest goes.
    EXPECT_EQ(lines[42].count, 0);
}

TEST_F(Pruning, FullSectionWithoutCrossingsEndsWithFortyThree) {
    AutopilotLine* lines = entry(1);
    for (int32_t k = 0; k < LINE_SLOTS; k++)
        straight(&lines[k], 0, (float)k, 100, (float)k, k == 7 ? 9000 : k == 30 ? 8000 : 1000);
    autopilot_prune_lines();
    EXPECT_EQ(lines_in(lines), 43);
    EXPECT_EQ(lines[7].count, 0);
    EXPECT_EQ(lines[30].count, 0);
}

TEST_F(Pruning, SectionsBelowFortyFourAndNormalLapSectionsKeepEveryLine) {
    for (int32_t k = 0; k < 43; k++) straight(&entry(0)[k], 0, (float)k, 100, 42.0f - k, 1000);
    for (int32_t k = 0; k < LINE_SLOTS; k++)
        straight(&entry(2)[k], 0, (float)k, 100, 44.0f - k, 1000);
    autopilot_prune_lines();
    EXPECT_EQ(lines_in(entry(0)), 43);
    EXPECT_EQ(lines_in(entry(2)), LINE_SLOTS);
}

TEST_F(Pruning, TiedCrossingsChooseTheBetterRecord) {
    // Two diagonals crossing each other and the same 42 parallel lines: 43 crossings each. Of
    // two untested lines the one with the lower time B is chosen.
    AutopilotLine* lines = entry(0);
    for (int32_t k = 0; k < 42; k++) straight(&lines[k], 0, (float)k, 100, (float)k, 1000);
    straight(&lines[42], 0, -1, 100, 43, 700);
    straight(&lines[43], 0, -2, 100, 44, 600);
    autopilot_prune_lines();
    EXPECT_EQ(lines[43].count, 0);
    EXPECT_NE(lines[42].count, 0);
    // The eviction then takes the first of the equally costly parallel lines.
    EXPECT_EQ(lines[0].count, 0);
    EXPECT_EQ(lines_in(lines), 42);
}

TEST_F(Pruning, TiedCrossingsPreferATestedLine) {
    AutopilotLine* lines = entry(0);
    for (int32_t k = 0; k < 42; k++) straight(&lines[k], 0, (float)k, 100, (float)k, 1000);
    straight(&lines[42], 0, -1, 100, 43, 600);
    straight(&lines[43], 0, -2, 100, 44, 700);
    lines[43].tests = 2;
    lines[43].sum_b = 1400;
    autopilot_prune_lines();
    EXPECT_EQ(lines[43].count, 0);
    EXPECT_NE(lines[42].count, 0);
}
