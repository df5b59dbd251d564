// A robot that rides past its next gate outside the gate's reach turns back for it: the miss
// is seen where the front wheel crosses the gate's plane, and the look-ahead point is held on
// the driven line's point through the gate until the gate is passed.
#include <vector>

#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

namespace {

// Where the front wheel stands, from gate 1's centre (x 20, passed toward +x, reach 3 ft).
struct Wheel {
    float dx, dz;
};

} // namespace

class MissedGates : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(4, {0, 1, 2, 3}, {0, 1, 2, 3});
        robot = add_rider(1, SLOT_ROBOT);
        bike_set_autopilot_personality(robot, "mezo");
    }

    // Gate 0 passed; the driven line runs along the gates, a point every foot from x 0 to 60,
    // with the look-ahead point at target.
    void ride_toward_gate_one(Bike* bike, int32_t target) {
        race_state.current_tick = 100;
        cross_gate(bike, 0);
        autopilot_record_gates_and_lines(bike);
        ASSERT_EQ(bike->gate_count, 1);
        bike->ai_line.count = 0;
        for (int32_t i = 0; i <= 60; i++) {
            LinePoint p = {(float)i, 0, 0, 20, 0};
            array_append(&bike->ai_line, &p);
        }
        bike->ai_line_point = target;
        bike->ai_progress_tick = 100;
        bike->ai_recovery_state = 0;
    }

    void wheel_at(Bike* bike, const Wheel& w, int32_t tick) {
        race_state.current_tick = tick;
        put_front_wheel(bike, 20 + w.dx, w.dz);
        autopilot_record_gates_and_lines(bike);
    }

    // The look-ahead point already past gate 1, the front wheel crosses its plane 8 ft to the
    // side: a miss.
    void ride_past_gate_one_8_ft_wide() {
        ride_toward_gate_one(robot, 30);
        wheel_at(robot, {-0.5f, 8}, 200);
        wheel_at(robot, {0.5f, 8}, 201);
    }

    Bike* robot = nullptr;
};

TEST_F(MissedGates, CrossingThePlaneOutsideTheReachIsAMissOnlyNearTheGate) {
    struct Case {
        const char* name;
        int32_t target;
        Wheel from, to;
        int missed;
    };
    const Case cases[] = {
        {"8 ft to the side, look-ahead past the gate", 30, {-0.5f, 8}, {0.5f, 8}, 1},
        {"the other side", 30, {-0.5f, -5}, {0.5f, -5}, 1},
        {"look-ahead still before the gate", 15, {-0.5f, 8}, {0.5f, 8}, 0},
        {"13 ft off: riding elsewhere on the track", 30, {-0.5f, 13}, {0.5f, 13}, 0},
        {"crossing back toward the gate", 30, {0.5f, 8}, {-0.5f, 8}, 0},
        {"through the reach: passed", 30, {-0.5f, 2}, {0.5f, 2}, 0},
    };
    for (const Case& c : cases) {
        bike_reset_pose(robot);
        bike_set_autopilot_personality(robot, "mezo");
        ride_toward_gate_one(robot, c.target);
        wheel_at(robot, c.from, 200);
        wheel_at(robot, c.to, 201);
        EXPECT_EQ(robot->ai_missed_gate == 1, c.missed) << c.name;
        EXPECT_EQ(robot->ai_recovery_state, c.missed ? 3 : 0) << c.name;
        EXPECT_EQ(autopilot_fetch_missed_gate(robot), c.missed) << c.name;
        EXPECT_EQ(robot->ai_line_point, c.missed ? 20 : c.target) << c.name;
    }
}

TEST_F(MissedGates, AtSpeedTheSparseLinesPointInsideTheReachIsFetched) {
    ride_toward_gate_one(robot, 30);
    // Points 5 ft apart from x 2.5: the first past the gate, x 22.5, is 2.5 ft from its centre,
    // inside the 3-ft reach but not well inside it.
    robot->ai_line.count = 0;
    for (int32_t i = 0; i < 12; i++) {
        LinePoint p = {2.5f + 5.0f * (float)i, 0, 0, 60, 0};
        array_append(&robot->ai_line, &p);
    }
    robot->ai_line_point = 6;
    wheel_at(robot, {-0.5f, 8}, 200);
    wheel_at(robot, {0.5f, 8}, 201);
    EXPECT_EQ(robot->ai_missed_gate, 1);
    EXPECT_EQ(autopilot_fetch_missed_gate(robot), 1);
    EXPECT_EQ(robot->ai_line_point, 4);
}

TEST_F(MissedGates, TheRobotHeadsBackForTheGateUntilItIsPassed) {
    ride_past_gate_one_8_ft_wide();
    ASSERT_EQ(robot->ai_missed_gate, 1);
    // Riding on, the look-ahead point stays at the gate: the first point past its plane.
    for (float dx : {5.0f, 15.0f}) {
        wheel_at(robot, {dx, 8}, 300);
        robot->ai_line_point = 35;
        EXPECT_EQ(autopilot_fetch_missed_gate(robot), 1) << dx;
        EXPECT_EQ(robot->ai_line_point, 20) << dx;
    }
    // Coming back within the reach on the far side passes the gate, and lets the point go.
    wheel_at(robot, {1, 2}, 400);
    EXPECT_EQ(robot->gate_count, 2);
    EXPECT_EQ(bike_get_gate_tick(robot, 1), 400);
    EXPECT_EQ(autopilot_fetch_missed_gate(robot), 0);
    EXPECT_EQ(robot->ai_missed_gate, -1);
    EXPECT_EQ(robot->ai_line_point, 20);
}

TEST_F(MissedGates, OnTheWayBackALaterGateDoesNotCount) {
    ride_past_gate_one_8_ft_wide();
    ASSERT_EQ(robot->ai_missed_gate, 1);
    // Through gate 2 (x 30) and gate 3 (x 40), one and two gates on: neither counts.
    for (float x : {30.5f, 40.5f}) {
        race_state.current_tick = 300;
        put_front_wheel(robot, x, 0);
        autopilot_record_gates_and_lines(robot);
        EXPECT_EQ(robot->gate_count, 1) << x;
        EXPECT_EQ(bike_get_gate_tick(robot, 2), -1) << x;
    }
    // The gate itself still does, and then the next ones count again.
    wheel_at(robot, {1, 0}, 400);
    EXPECT_EQ(robot->gate_count, 2);
    EXPECT_EQ(autopilot_fetch_missed_gate(robot), 0);
    race_state.current_tick = 500;
    put_front_wheel(robot, 40.5f, 0);
    autopilot_record_gates_and_lines(robot);
    EXPECT_EQ(robot->gate_count, 4); // gate 2 skipped, as any rider may
}

TEST_F(MissedGates, AGateNotReachedWithinItsTimeIsGivenUp) {
    ride_past_gate_one_8_ft_wide();
    ASSERT_EQ(robot->ai_missed_gate, 1);
    // Without progress for 40 s the recovery's own rule takes over.
    race_state.current_tick = 100 + 40 * 128;
    robot->ai_line_point = 35;
    EXPECT_EQ(autopilot_fetch_missed_gate(robot), 0);
    EXPECT_EQ(robot->ai_missed_gate, -1);
    EXPECT_EQ(robot->ai_line_point, 35);
}

TEST_F(MissedGates, PlayersAreLeftToFindTheirOwnWay) {
    Bike* player = add_rider(0, SLOT_PLAYER);
    ride_toward_gate_one(player, 30);
    wheel_at(player, {-0.5f, 8}, 200);
    wheel_at(player, {0.5f, 8}, 201);
    EXPECT_EQ(player->ai_missed_gate, -1);
    EXPECT_EQ(player->ai_recovery_state, 0);
}
