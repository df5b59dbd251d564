// Lap planning: which lines lead into which, what a line costs under each plan kind, and the
// stored plans chaining the cheapest joinable lines round a lap.
#include <math.h>

#include <vector>

#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

namespace {

std::vector<LinePoint> straight(float x, float z, float dx, float dz, int32_t count,
                                float speed = 20) {
    std::vector<LinePoint> points;
    for (int32_t i = 0; i < count; i++)
        points.push_back({x + dx * (float)i, 0, z + dz * (float)i, speed, 0});
    return points;
}

// Points on the circle of radius r round the origin from angle a0 to a1 (degrees).
std::vector<LinePoint> arc(float r, float a0, float a1) {
    std::vector<LinePoint> points;
    for (float a = a0; a <= a1 + 1e-3f; a += 5) {
        float t = a * (float)M_PI / 180;
        points.push_back({r * cosf(t), 0, r * sinf(t), 30, 0});
    }
    return points;
}

void set_line(AutopilotLine* slot, const std::vector<LinePoint>& points, int32_t tests = 0,
              int32_t sum_a = 0, int32_t failures = 0) {
    autopilot_clear_slot(slot);
    slot->points = (LinePoint*)xmalloc((uint32_t)(points.size() * sizeof(LinePoint)));
    memcpy(slot->points, points.data(), points.size() * sizeof(LinePoint));
    slot->count = (int32_t)points.size();
    slot->time_a = 500;
    slot->time_b = 1000;
    slot->tests = tests;
    slot->sum_a = sum_a;
    slot->failures = failures;
    slot->id = autopilot_next_line_id();
}

} // namespace

TEST(CircleCentre, ThreePointsOnACircleGiveItsCentre) {
    const float a[3] = {15, 2, 5}, b[3] = {5, 0, 15}, c[3] = {-5, 0, 5};
    float centre[3];
    circle_center_xz(centre, a, b, c);
    EXPECT_NEAR(centre[0], 5, 1e-4);
    EXPECT_NEAR(centre[2], 5, 1e-4);
    EXPECT_EQ(centre[1], 2); // the first point's height
    // Points in a row have their centre a million steps off to the side.
    const float d[3] = {0, 0, 0}, e[3] = {1, 0, 0}, f[3] = {2, 0, 0};
    circle_center_xz(centre, d, e, f);
    EXPECT_NEAR(centre[0], 0.5f, 1e-3);
    EXPECT_NEAR(centre[2], -1000000.0f, 1);
}

TEST(LineJoins, ALineFollowsOnlyWhereItContinuesTheCircle) {
    // The first line runs along +x and ends at x = 20 at 20 ft/s.
    struct Case {
        const char* what;
        std::vector<LinePoint> first, next;
        int joins;
    };
    const std::vector<LinePoint> along = straight(0, 0, 5, 0, 5);
    const Case cases[] = {
        {"straight on", along, straight(25, 0, 5, 0, 4), 1},
        {"a foot beside", along, straight(25, 1, 5, 0, 4), 1},
        {"four feet beside", along, straight(25, 4, 5, 0, 4), 0},
        {"cutting across", along, straight(25, 0, 0, 5, 4), 0},
        {"starting 20 ft/s slower", along, straight(25, 0, 5, 0, 4, 0), 0},
        {"starting 15 ft/s slower", along, straight(25, 0, 5, 0, 4, 5), 1},
        {"airborne ends join by speed", straight(0, 0, 5, 0, 5, -20), straight(25, 0, 5, 0, 4, -20),
         1},
        {"a two-point line leads nowhere", straight(10, 0, 5, 0, 2), straight(25, 0, 5, 0, 4), 0},
        {"a one-point line follows nothing", along, straight(25, 0, 5, 0, 1), 0},
        {"a two-point line can follow", along, straight(25, 0, 5, 0, 2), 1},
    };
    for (const Case& c : cases) {
        AutopilotLine first = {}, next = {};
        first.points = (LinePoint*)c.first.data();
        first.count = (int32_t)c.first.size();
        next.points = (LinePoint*)c.next.data();
        next.count = (int32_t)c.next.size();
        EXPECT_EQ(autopilot_lines_join(&first, &next), c.joins) << c.what;
    }
}

TEST(PlanCosts, EachKindWeighsTestsAndFailures) {
    struct Case {
        int32_t kind, tests, failures, sum_a, cost;
    };
    const Case cases[] = {
        {0, 4, 0, 400, 1000000}, {0, 5, 0, 500, 100},     {0, 5, 5, 500, 420},
        {0, 5, 20, 500, 612},    {1, 4, 0, 400, 1000000}, {1, 5, 5, 500, 465},
        {2, 0, 0, 0, 1000000},   {2, 1, 0, 100, 100},     {2, 1, 1, 100, 740},
        {2, 7, 1, 700, 420},     {3, 0, 0, 0, 0},         {3, 1, 0, 100, 5000},
        {3, 2, 1, 200, 7000},    {3, 1, 5, 100, 100000},  {3, 1, 4, 100, 9000},
        {3, 0, 5, 0, 9000},      {3, 0, 6, 0, 100000},
    };
    for (const Case& c : cases) {
        AutopilotLine line = {};
        line.tests = c.tests;
        line.failures = c.failures;
        line.sum_a = c.sum_a;
        EXPECT_EQ(autopilot_plan_line_cost(&line, c.kind), c.cost)
            << "kind " << c.kind << " tests " << c.tests << " failures " << c.failures;
    }
}

// Two lanes round a circle, 100 ft and 110 ft out: first-lap entries 0 and 1 run the lower half
// into the normal lap, whose entries 2 and 3 close the circle. A lane leads only into itself.
class LapPlans : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(4, {0, 1}, {2, 3});
        const float spans[4][2] = {{180, 270}, {270, 360}, {0, 180}, {180, 360}};
        for (int32_t e = 0; e < 4; e++) {
            set_line(line(e, 0), arc(100, spans[e][0], spans[e][1]), 5, 5 * 1000);
            set_line(line(e, 1), arc(110, spans[e][0], spans[e][1]), 5, 5 * 800);
        }
    }
    static AutopilotLine* line(int32_t entry, int32_t slot) {
        return &autopilot_lines[entry * LINE_SLOTS + slot];
    }
    static std::vector<int32_t> plan(int32_t kind) {
        return std::vector<int32_t>(autopilot_lap_plans + kind * 4,
                                    autopilot_lap_plans + kind * 4 + 4);
    }
    static std::vector<int32_t> lane(int32_t slot) {
        std::vector<int32_t> ids;
        for (int32_t e = 0; e < 4; e++) ids.push_back(line(e, slot)->id);
        return ids;
    }
};

TEST_F(LapPlans, EveryKindChainsTheQuickerLaneRoundTheLap) {
    autopilot_make_plans();
    for (int32_t kind = 0; kind < 3; kind++) EXPECT_EQ(plan(kind), lane(1)) << kind;
}

TEST_F(LapPlans, ALineWithFewTestsSteersTheCautiousKindsToTheOtherLane) {
    line(3, 1)->tests = 4;
    line(3, 1)->sum_a = 4 * 800;
    autopilot_make_plans();
    // Kinds 0 and 1 take the lane without an untested line; the first lap leads into it.
    EXPECT_EQ(plan(0), lane(0));
    EXPECT_EQ(plan(1), lane(0));
    // Kind 2 trusts a single test, but the plan names only lines tested five times.
    std::vector<int32_t> expected = lane(1);
    expected[3] = 0;
    EXPECT_EQ(plan(2), expected);
}

TEST_F(LapPlans, WithoutAnyChainThePlansNameNoLines) {
    // Lines that start 30 ft off the end of every other line chain with nothing.
    for (int32_t e = 0; e < 4; e++) {
        set_line(line(e, 0), straight(30.0f * (float)e, 0, 0, 5, 5), 9, 9 * 100);
        autopilot_clear_slot(line(e, 1));
    }
    autopilot_make_plans();
    for (int32_t kind = 0; kind < 3; kind++) EXPECT_EQ(plan(kind), std::vector<int32_t>(4, 0));
    static PlanBackTable back[7];
    static PlanCostTable cost;
    autopilot_plan_gates(back, &cost, 0, 8, 0);
    for (int32_t k = 0; k < LINE_SLOTS; k++)
        for (int32_t m = 0; m < LINE_SLOTS; m++) ASSERT_EQ(cost[k][m], PLAN_NO_CHAIN);
}

TEST_F(LapPlans, ChainCostsAddUpOverTheRunAndWrapIntoTheNormalLap) {
    static PlanBackTable back[7];
    static PlanCostTable cost;
    // Entries 0, 1, 2, 3, 2, 3, 2, 3: eight lines of either lane.
    autopilot_plan_gates(back, &cost, 0, 8, 0);
    EXPECT_EQ(cost[1][1], 8 * 800);
    EXPECT_EQ(cost[0][0], 8 * 1000);
    EXPECT_EQ(cost[0][1], PLAN_NO_CHAIN);
    // The line of the last section on the chain from lane 1 into lane 1.
    EXPECT_EQ(back[6][1][1], 1);
    EXPECT_EQ(back[6][1][0], PLAN_NO_LINE);
    EXPECT_EQ(autopilot_next_entry(1), 2);
    EXPECT_EQ(autopilot_next_entry(3), 2);
}
