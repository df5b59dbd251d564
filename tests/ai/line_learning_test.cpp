// Learning sections from human riders, scoring the lines robots follow, and which line of a
// full section gives way.
#include <math.h>

#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

namespace {

// Where the front wheel stands at a tick: x along the course (gate g's line is at 10 (g + 1)),
// z across it.
struct Spot {
    float x, z;
    int32_t tick;
};

// Samples before gate 0 and between gates 0 and 1, gate 0 at tick 100, gate 1 at 200, gate 2
// at 300: sections 0 and 1 ridden, two samples each.
const Spot clean_ride[] = {{2, 0, 32},   {5, 0, 64},      {10.5f, 0, 100}, {14, 0, 128},
                           {16, 0, 160}, {20.5f, 0, 200}, {24, 0, 224},    {30.5f, 0, 300}};

} // namespace

class LineLearning : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(4, {0, 1, 2, 3}, {0, 1, 2, 3});
    }

    static void ride(Bike* bike, const Spot* spots, size_t count, int32_t trouble_tick = -1) {
        for (size_t k = 0; k < count; k++) {
            race_state.current_tick = spots[k].tick;
            put_front_wheel(bike, spots[k].x, spots[k].z);
            if (spots[k].tick == trouble_tick) bike->trouble = 1;
            autopilot_record_gates_and_lines(bike);
        }
    }

    static AutopilotLine* entry(int32_t e) { return &autopilot_lines[e * LINE_SLOTS]; }

    static int32_t lines_in(int32_t e) {
        int32_t n = 0;
        for (int32_t k = 0; k < LINE_SLOTS; k++) n += entry(e)[k].count > 0;
        return n;
    }

    // A line of count points far from the course, learned with time_b.
    static void old_line(AutopilotLine* slot, int32_t count, int32_t time_b, float z = 500) {
        autopilot_clear_slot(slot);
        slot->points = (LinePoint*)xmalloc((uint32_t)(count * sizeof(LinePoint)));
        for (int32_t i = 0; i < count; i++) slot->points[i] = {(float)i, 0, z, 30, 0};
        slot->count = count;
        slot->time_a = time_b / 2;
        slot->time_b = time_b;
        slot->id = autopilot_next_line_id();
    }

    // A robot's driven line through the frame's position, with its look-ahead at point 1.
    static void drive_through_frame(Bike* bike, float offset_z) {
        const dReal* frame = dBodyGetPosition(bike_get_frame_body(bike));
        bike->ai_line.count = 0;
        for (int32_t i = -1; i <= 1; i += 2) {
            LinePoint p = {(float)frame[0] + 2.0f * (float)i, (float)frame[1],
                           (float)frame[2] + offset_z, 30, 0};
            array_append(&bike->ai_line, &p);
        }
        bike->ai_line_point = 1;
    }
};

TEST_F(LineLearning, SectionIsLearnedWhenTheNextTimingGateIsPassed) {
    Bike* rider = add_rider(0, SLOT_PLAYER);
    ride(rider, clean_ride, 5); // up to the samples after gate 0
    EXPECT_EQ(lines_in(0), 0) << "the first timing gate learns nothing";
    ride(rider, clean_ride + 5, 1); // gate 1
    ASSERT_EQ(lines_in(0), 1);
    const AutopilotLine* line = &entry(0)[0];
    ASSERT_EQ(line->count, 2);
    // Timed from tick 0: the section from the start has no opening gate.
    EXPECT_EQ(line->time_a, 100);
    EXPECT_EQ(line->time_b, 200);
    EXPECT_EQ(line->tests, 0);
    EXPECT_EQ(line->min_b, LINE_TIME_NONE);
    EXPECT_EQ(line->id, 1);
    // The frame's path, with the airborne marker: no wheel touched the ground.
    EXPECT_LT(line->points[0].x, line->points[1].x);
    EXPECT_TRUE(signbit(line->points[0].speed));
    ride(rider, clean_ride + 6, 2); // gate 2 learns section 1
    ASSERT_EQ(lines_in(1), 1);
    EXPECT_EQ(entry(1)[0].time_a, 100);
    EXPECT_EQ(entry(1)[0].time_b, 200);
    EXPECT_EQ(entry(1)[0].count, 2);
}

TEST_F(LineLearning, SectionRiddenInTroubleIsNotLearned) {
    Bike* rider = add_rider(0, SLOT_PLAYER);
    ride(rider, clean_ride, 8, 64); // trouble in section 0
    EXPECT_EQ(lines_in(0), 0);
    EXPECT_EQ(lines_in(1), 1) << "the section after it is clean";
}

TEST_F(LineLearning, SkippedGateLearnsNothingAroundIt) {
    Bike* rider = add_rider(0, SLOT_PLAYER);
    const Spot skipping[] = {{2, 0, 32},      {10.5f, 0, 100}, {14, 0, 128},
                             {30.5f, 0, 300}, {34, 0, 320},    {40.5f, 0, 400}};
    ride(rider, skipping, 6);
    EXPECT_EQ(rider->gate_count, 4);
    for (int32_t e = 0; e < 8; e++) EXPECT_EQ(lines_in(e), 0) << e;
}

TEST_F(LineLearning, SameRideTwiceIsADuplicate) {
    Bike* first = add_rider(0, SLOT_PLAYER);
    Bike* second = add_rider(1, SLOT_PLAYER);
    Bike* beside = add_rider(2, SLOT_PLAYER);
    Spot aside[6];
    for (int k = 0; k < 6; k++) aside[k] = {clean_ride[k].x, 1.0f, clean_ride[k].tick};
    ride(first, clean_ride, 6);
    ride(second, clean_ride, 6);
    EXPECT_EQ(lines_in(0), 1);
    ride(beside, aside, 6); // a foot to the side is a line of its own
    EXPECT_EQ(lines_in(0), 2);
}

TEST_F(LineLearning, FullSectionTakesANewLineOnlyWhenItIsQuickEnough) {
    for (int32_t k = 0; k < LINE_SLOTS; k++) old_line(&entry(0)[k], 3, 150, 500.0f + 10 * k);
    Bike* rider = add_rider(0, SLOT_PLAYER);
    ride(rider, clean_ride, 6);
    // Time B 200 with its margin (250) does not beat an untested 150 (cost 187).
    EXPECT_EQ(entry(0)[0].count, 3);
    for (int32_t k = 0; k < LINE_SLOTS; k++) EXPECT_EQ(entry(0)[k].time_b, 150) << k;

    autopilot_clear_lines();
    for (int32_t k = 0; k < LINE_SLOTS; k++)
        old_line(&entry(0)[k], 3, k == 17 ? 1000 : 150, 500.0f + 10 * k);
    bike_reset_pose(rider);
    ride(rider, clean_ride, 6);
    EXPECT_EQ(entry(0)[17].count, 2);
    EXPECT_EQ(entry(0)[17].time_b, 200);
    EXPECT_EQ(lines_in(0), LINE_SLOTS);
}

TEST(LineCost, MeasuredOrLearnedTimes) {
    struct Case {
        int32_t tests, sum_b, failures, time_b, cost;
    };
    const Case cases[] = {
        {4, 4000, 0, 0, 1000},              // the measured average
        {3, 3000, 1, 0, 1000 + 160},        // a failure in four runs costs a quarter of 5 s
        {0, 0, 0, 1000, 1250},              // untested: the learned time and a quarter
        {0, 0, 2, 1000, 1250 + 640},        // untested with failures: 5 s more
        {0, 0, 0, LINE_TIME_NONE, 1250000}, // an empty slot
        {0, 0, 0, 2000000000, INT32_MAX},   // saturated, not wrapped
    };
    for (const Case& c : cases) {
        AutopilotLine slot = {};
        slot.tests = c.tests;
        slot.sum_b = c.sum_b;
        slot.failures = c.failures;
        slot.time_b = c.time_b;
        EXPECT_EQ(autopilot_line_cost(&slot), c.cost) << c.tests << " " << c.failures;
    }
}

class Eviction : public ::testing::Test {
  protected:
    AutopilotLine lines[LINE_SLOTS] = {};
    LinePoint starts[LINE_SLOTS];

    // Slot k starts at (x, 0, 0); untested with time B time_b, or tested as given.
    void line(int32_t k, float x, int32_t time_b, int32_t tests = 0, int32_t sum_b = 0,
              int32_t failures = 0) {
        starts[k] = {x, 0, 0, 10, 0};
        lines[k].points = &starts[k];
        lines[k].count = 1;
        lines[k].time_b = time_b;
        lines[k].tests = tests;
        lines[k].sum_b = sum_b;
        lines[k].failures = failures;
    }
};

TEST_F(Eviction, EmptySectionHasNothingToGive) {
    EXPECT_EQ(autopilot_pick_evict_slot(lines), -1);
}

TEST_F(Eviction, CostliestLineGoesAndLoneLinesAreCheaper) {
    // Slots 0 and 1 start together, slot 2 alone: 1000 alone counts as 750, below 900.
    line(0, 0, 100);
    line(1, 1, 900);
    line(2, 50, 1000);
    EXPECT_EQ(autopilot_pick_evict_slot(lines), 1);
    // Equal costs: the first slot scanned stays the choice.
    line(3, 1.5f, 900);
    EXPECT_EQ(autopilot_pick_evict_slot(lines), 1);
}

TEST_F(Eviction, FewReliableLinesAreSpared) {
    // 22 reliable lines (tests above failures), all slower than the 23 others.
    for (int32_t k = 0; k < LINE_SLOTS; k++) {
        if (k < 22)
            line(k, (float)k, 0, 2, 2 * (5000 + k), 1);
        else
            line(k, (float)k, k == 30 ? 900 : 400);
    }
    EXPECT_EQ(autopilot_pick_evict_slot(lines), 30);
    // A 23rd reliable line makes every line a candidate: the slowest reliable one goes.
    line(22, 22, 0, 1, 100, 0);
    EXPECT_EQ(autopilot_pick_evict_slot(lines), 21);
}

TEST_F(LineLearning, RobotCrashRightAfterAGateChargesBothSections) {
    Bike* robot = add_rider(0, SLOT_ROBOT);
    robot->autopilot_personality = 1;
    old_line(&entry(0)[0], 3, 150);
    old_line(&entry(1)[4], 3, 150);
    struct Case {
        int32_t crash_tick;
        int32_t section0_failures;
    };
    for (Case c : {Case{1050, 1}, Case{1200, 0}}) {
        entry(0)[0].failures = 0;
        entry(1)[4].failures = 0;
        script_gates(robot, {1000});
        robot->ai_section_lines[0] = entry(0)[0].id;
        robot->ai_section_lines[1] = entry(1)[4].id;
        race_state.current_tick = c.crash_tick;
        put_front_wheel(robot, -500, 0);
        robot->trouble = 1;
        autopilot_record_gates_and_lines(robot);
        EXPECT_EQ(entry(1)[4].failures, 1) << c.crash_tick;
        EXPECT_EQ(entry(0)[0].failures, c.section0_failures) << c.crash_tick;
        for (int32_t id : robot->ai_section_lines) EXPECT_EQ(id, 0);
    }
}

TEST_F(LineLearning, RobotOnItsLineScoresTheSectionItFollowed) {
    Bike* robot = add_rider(0, SLOT_ROBOT);
    robot->autopilot_personality = 1;
    old_line(&entry(0)[2], 3, 150);
    script_gates(robot, {100});
    robot->ai_section_lines[0] = entry(0)[2].id;
    race_state.current_tick = 260;
    cross_gate(robot, 1);
    drive_through_frame(robot, 1.0f);
    autopilot_record_gates_and_lines(robot);
    ASSERT_EQ(robot->gate_count, 2);
    const AutopilotLine* line = &entry(0)[2];
    EXPECT_EQ(line->tests, 1);
    EXPECT_EQ(line->min_a, 100);
    EXPECT_EQ(line->min_b, 260);
    EXPECT_EQ(line->sum_a, 100);
    EXPECT_EQ(line->sum_b, 260);
    EXPECT_EQ(line->failures, 0);
    EXPECT_EQ(robot->ai_section_lines[0], line->id) << "a success keeps the followed id";
}

TEST_F(LineLearning, RobotThatPickedLinesFarAheadStillScoresTheSectionItRode) {
    // A section is scored one section late, while a fast robot on short sections has already
    // picked the lines of the next four: the pick for section 4 must not take the place of
    // section 0's line.
    Bike* robot = add_rider(0, SLOT_ROBOT);
    robot->autopilot_personality = 1;
    for (int32_t section = 0; section <= 4; section++)
        old_line(&entry(autopilot_section_entry(section))[0], 3, 150);
    for (int32_t pick = 0; pick <= 4; pick++) {
        autopilot_pick_next_line(robot);
        robot->ai_line_point = robot->ai_line.count - 1; // the look-ahead runs ahead of him
    }
    ASSERT_EQ(robot->ai_line_state, 5) << "lines picked for sections 0 to 4";
    script_gates(robot, {100});
    race_state.current_tick = 260;
    cross_gate(robot, 1);
    drive_through_frame(robot, 1.0f);
    autopilot_record_gates_and_lines(robot);
    EXPECT_EQ(entry(0)[0].tests, 1);
}

TEST_F(LineLearning, RobotOffItsLineFailsTheSectionAhead) {
    Bike* robot = add_rider(0, SLOT_ROBOT);
    robot->autopilot_personality = 1;
    old_line(&entry(0)[2], 3, 150);
    old_line(&entry(1)[0], 3, 150);
    script_gates(robot, {100});
    robot->ai_section_lines[0] = entry(0)[2].id;
    robot->ai_section_lines[1] = entry(1)[0].id;
    race_state.current_tick = 260;
    cross_gate(robot, 1);
    drive_through_frame(robot, 4.5f); // more than 4 ft beside the driven line
    autopilot_record_gates_and_lines(robot);
    EXPECT_EQ(entry(0)[2].tests, 0);
    EXPECT_EQ(entry(1)[0].failures, 1);
    for (int32_t id : robot->ai_section_lines) EXPECT_EQ(id, 0);
}

TEST_F(LineLearning, FinishingRobotSlowsDownAlongItsLine) {
    race_state.finishing_lap = 1;
    Bike* robot = add_rider(0, SLOT_ROBOT);
    robot->autopilot_personality = 1;
    script_gates(robot, {100, 200, 300});
    for (int32_t i = 0; i < 5; i++) {
        LinePoint p = {(float)i, 0, 0, i == 3 ? -40.0f : 40.0f, 0};
        array_append(&robot->ai_line, &p);
    }
    robot->ai_line_point = 1;
    race_state.current_tick = 400;
    cross_gate(robot, 3);
    autopilot_record_gates_and_lines(robot);
    ASSERT_EQ(robot->finished, 1);
    const LinePoint* points = (const LinePoint*)robot->ai_line.data;
    EXPECT_EQ(points[0].speed, 40.0f); // behind the rider: untouched
    EXPECT_FLOAT_EQ(points[1].speed, 40.0f);
    EXPECT_FLOAT_EQ(points[2].speed, 40.0f * (0.25f + 0.75f * 3.0f / 4.0f));
    EXPECT_FLOAT_EQ(points[3].speed, -40.0f * (0.25f + 0.75f * 2.0f / 4.0f));
    EXPECT_FLOAT_EQ(points[4].speed, 40.0f * (0.25f + 0.75f * 1.0f / 4.0f));
}
