// The driving controller's pieces: the aim radius, the traffic boxes and speed, the speed
// controller, the stuck rule (and the wait behind traffic) and the throttle's rate limit.
#include <math.h>

#include <vector>

#include "ai/ai_internal.h"
#include "tests/ai/one_robot_race.h"

namespace {

const DriveAxes facing_minus_z = {{0, 0, 1}, {1, 0, 0}};

} // namespace

class Driving : public OneRobotRace {
  protected:
    // A point side ft to the right and forward ft ahead of the resting bike (it faces -z).
    void at(float side, float forward, float out[3]) const {
        out[0] = frame[0] + side;
        out[1] = frame[1];
        out[2] = frame[2] - forward;
    }
    // A driven line straight ahead of the bike at the given speed, look-ahead at point 3.
    void drive_straight(float speed) {
        bike->ai_line.count = 0;
        for (int32_t i = 0; i < 20; i++) {
            LinePoint p = {frame[0], frame[1], frame[2] + 2 - 5.0f * (float)i, speed, 0};
            array_append(&bike->ai_line, &p);
        }
        bike->ai_line_point = 3;
        bike->ai_progress_tick = race_state.current_tick;
    }
};

TEST_F(Driving, TheAimRadiusLeadsThroughThePushedOutAimPoint) {
    DriveAxes axes;
    float v;
    autopilot_drive_axes(bike, &axes, &v);
    ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(axes.back[2], 1.0f);
    EXPECT_EQ(axes.side[0], 1.0f);
    struct Case {
        const char* what;
        float side, forward, current, radius, tolerance;
    };
    const Case cases[] = {
        {"behind to the right: the tightest turn right", 5, -3, 1e6f, 10, 0},
        {"behind to the left", -5, -3, 1e6f, -10, 0},
        {"level to the side counts as behind", -5, 0, 1e6f, -10, 0},
        // Riding straight, the aim is pushed out to three times its offset.
        {"ahead to the right", 5, 20, 1e6f, (9 * 25 + 400) / 30.0f, 0.01f},
        {"ahead to the left", -5, 20, 1e6f, -(9 * 25 + 400) / 30.0f, 0.01f},
        // On the current circle already: that circle.
        {"on the current circle", 10, 10, 10, 10, 1e-4f},
        // Well inside the current circle the push throws the aim past the circle's centre to
        // behind the rider, whose circle through it would be wider than the current one.
        {"inside the circle, pushed behind: the tightest turn", 69, 7, 73, 10, 0},
        {"inside a left circle, pushed behind", -69, 7, -73, -10, 0},
    };
    for (const Case& c : cases) {
        float aim[3];
        at(c.side, c.forward, aim);
        EXPECT_NEAR(autopilot_aim_radius(bike, aim, c.current, &facing_minus_z), c.radius,
                    c.tolerance)
            << c.what;
    }
    // Dead ahead the radius is as good as infinite, never a division by zero.
    float ahead[3];
    at(0, 20, ahead);
    float straight = autopilot_aim_radius(bike, ahead, 1e6f, &facing_minus_z);
    EXPECT_TRUE(std::isfinite(straight));
    EXPECT_GT(fabsf(straight), 1e5f);
}

TEST_F(Driving, TrafficBoxesConflictWhenTheyOverlapNotWhenRidersRideSideBySideApart) {
    float own[4][3];
    const float centre[3] = {10, 5, 20};
    autopilot_box_corners(own, centre, &facing_minus_z, -2, -10, 2, 4);
    const float expected[4][3] = {{8, 0, 10}, {8, 0, 24}, {12, 0, 24}, {12, 0, 10}};
    for (int j = 0; j < 4; j++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(own[j][k], expected[j][k]) << j << " " << k;
    // Facing +x: back -x, side +z.
    const DriveAxes facing_x = {{-1, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* what;
        float x, z;
        const DriveAxes* axes;
        int conflict;
    };
    const Case cases[] = {
        {"beside, parallel, 4.5 ft apart", 14.5f, 20, &facing_minus_z, 0},
        {"beside, a little ahead, 4.5 ft apart", 14.5f, 17, &facing_minus_z, 0},
        {"side by side, 3 ft apart", 13, 20, &facing_minus_z, 1},
        {"beside, a little ahead, 3.5 ft apart", 13.5f, 17, &facing_minus_z, 1},
        {"overlapping, parallel", 11, 18, &facing_minus_z, 1},
        {"ahead on the same heading", 10, 15, &facing_minus_z, 1},
        {"behind on the same heading", 10.5f, 26, &facing_minus_z, 1},
        {"across the front", 11, 11, &facing_x, 1},
        {"across, far off", 60, 11, &facing_x, 0},
        {"across behind, its front in the own rear", 13.5f, 25.5f, &facing_x, 1},
        {"across behind, clear of the own rear", 13.5f, 26.5f, &facing_x, 0},
    };
    for (const Case& c : cases) {
        float other[4][3];
        const float at_[3] = {c.x, 0, c.z};
        autopilot_box_corners(other, at_, c.axes, -2, -10, 2, 4);
        EXPECT_EQ(autopilot_boxes_conflict(own, other), c.conflict) << c.what;
    }
}

TEST_F(Driving, BehindTrafficTheRobotFollowsAtTheOthersSpeed) {
    Bike* other = add_rider(2, SLOT_ROBOT, "8");
    bike_move(other, 0, 0, -8);
    dBodySetLinearVel(bike_get_frame_body(other), 0, 0, -10);
    bike->ai_section_lines[1] = 77;
    struct Case {
        double seconds; // after the drop
        float target, expected;
    };
    // No caution in the first 3 s (follow within 12 ft), full from 5 s (within 20 ft, at 75 %).
    const Case cases[] = {{1, 30, 10}, {1, 5, 5}, {10, 30, 7.5f}, {110, 30, 9.5f}};
    for (const Case& c : cases) {
        race_state.current_tick = race_state.start_tick + (int32_t)(c.seconds * 128);
        EXPECT_NEAR(autopilot_traffic_speed(bike, 1e6f, &facing_minus_z, 0, c.target, other),
                    c.expected, 1e-3)
            << c.seconds;
    }
    EXPECT_EQ(bike->ai_section_lines[1], 77);
    // Further off and closing fast: the target eases toward its speed and the lines followed
    // are left unscored.
    bike_move(other, 0, 0, -14);
    race_state.current_tick = race_state.start_tick + 10 * 128;
    float eased = autopilot_traffic_speed(bike, 1e6f, &facing_minus_z, 30, 30, other);
    EXPECT_LT(eased, 30.0f);
    EXPECT_GE(eased, 10.0f);
    EXPECT_EQ(bike->ai_section_lines[1], 0);
    // Riding toward the rider, the other counts as standing.
    dBodySetLinearVel(bike_get_frame_body(other), 0, 0, 10);
    bike_move(other, 0, 0, 14);
    EXPECT_EQ(autopilot_traffic_speed(bike, 1e6f, &facing_minus_z, 0, 30, other), 0.0f);
}

// A rider lying in the road ahead is traffic whichever way its bike happens to drift: a
// fallen bike's creep says nothing about which way it faces.
TEST_F(Driving, ARiderAtRestAheadIsTrafficWhicheverWayItCreeps) {
    Bike* other = add_rider(2, SLOT_ROBOT, "8");
    dBodySetLinearVel(bike_get_frame_body(bike), 0, 0, -20);
    DriveAxes axes;
    float v;
    autopilot_drive_axes(bike, &axes, &v);
    // Both bikes stand where they were made: the other goes 10 ft ahead.
    bike_move(other, 0, 0, -10);
    const float creeps[][3] = {
        {0, 0, 0}, {0, 0, 0.3f}, {0, 0, -0.3f}, {0.3f, 0, 0}, {-0.2f, 0, 0.2f}};
    for (const float* creep : creeps) {
        dBodySetLinearVel(bike_get_frame_body(other), creep[0], creep[1], creep[2]);
        EXPECT_EQ(autopilot_traffic_rider(bike, &axes, v), other)
            << creep[0] << " " << creep[1] << " " << creep[2];
    }
    // Riding the own way, ahead is ahead; behind is not traffic.
    dBodySetLinearVel(bike_get_frame_body(other), 0, 0, -15);
    EXPECT_EQ(autopilot_traffic_rider(bike, &axes, v), other);
    bike_move(other, 0, 0, 20);
    dBodySetLinearVel(bike_get_frame_body(other), 0, 0, 0.3f);
    EXPECT_EQ(autopilot_traffic_rider(bike, &axes, v), nullptr);
}

// A take-off less than a second ahead holds the speed up (no slowing into a jump), but not
// behind a rider in the way: in a rhythm section the next take-off is always that close, and
// holding speed there runs into the rider ahead.
TEST_F(Driving, BeforeATakeOffTheSpeedIsHeldUnlessARiderAheadIsInTheWay) {
    Bike* other = add_rider(2, SLOT_ROBOT, "8");
    struct Case {
        const char* what;
        int jump_ahead, rider_ahead;
        bool braking;
    };
    const Case cases[] = {
        {"rider ahead, no jump", 0, 1, true},
        {"jump ahead, way clear", 1, 0, false},
        {"jump ahead and a rider in the way", 1, 1, true},
    };
    for (const Case& c : cases) {
        race_state.current_tick = race_state.start_tick + 10 * 128;
        drive_straight(25);
        // Points 4 and 5 lie in the air: the take-off is under a second away at 20 ft/s.
        LinePoint* points = (LinePoint*)bike->ai_line.data;
        if (c.jump_ahead) points[4].speed = points[5].speed = -25;
        bike_move(other, c.rider_ahead ? 0.0f : 300.0f, 0, 0);
        bike_move(other, 0, 0, -10);
        dBodySetLinearVel(bike_get_frame_body(other), 0, 0, -10);
        dBodySetLinearVel(bike_get_frame_body(bike), 0, 0, -20);
        bike->rear_contact.depth = 0.1f;
        bike->front_contact.depth = 0.1f;
        bike->gear = 2;
        autopilot_drive(bike);
        EXPECT_EQ(bike->front_brake > 0, c.braking) << c.what;
        bike_move(other, c.rider_ahead ? 0.0f : -300.0f, 0, 10);
    }
}

TEST_F(Driving, TheSpeedControllerWorksThrottleBrakesAndClutch) {
    bike->rear_contact.depth = 0.1f;
    bike->gear = 2;
    struct Case {
        float speed, target, throttle, brake;
    };
    const Case cases[] = {
        {10, 20, 1, 0}, {19.5f, 20, 0.5f, 0}, {20.25f, 20, 0, 0.25f}, {25, 20, 0, 1}};
    for (const Case& c : cases) {
        autopilot_speed_control(bike, c.speed, c.target);
        EXPECT_FLOAT_EQ(bike->throttle, c.throttle) << c.speed;
        EXPECT_FLOAT_EQ(bike->front_brake, c.brake) << c.speed;
        EXPECT_FLOAT_EQ(bike->rear_brake, c.brake) << c.speed;
        EXPECT_EQ(bike->clutch, 1.0f);
    }
    // In first gear the clutch engages from 1000 rpm below the down-shift speed.
    bike->gear = 0;
    const float steps[][2] = {{-1000, 0}, {-500, 0.5f}, {0, 1}, {500, 1}};
    for (const auto& s : steps) {
        float rpm = bike->definition.shift_down_rpm + s[0];
        bike->crank_speed = rpm * 2 * (float)M_PI / 60;
        autopilot_speed_control(bike, 10, 20);
        EXPECT_NEAR(bike->clutch, s[1], 1e-3) << s[0];
    }
    // Crashed, no throttle.
    bike->crash_timer = 10;
    autopilot_speed_control(bike, 10, 20);
    EXPECT_EQ(bike->throttle, 0.0f);
}

TEST_F(Driving, InTheAirTheThrottleLiftsADroppingNoseAndTheBrakeARisingOne) {
    bike->rear_contact.depth = 0;
    dBodyID frame_body = bike_get_frame_body(bike);
    autopilot_speed_control(bike, 30, 20);
    EXPECT_EQ(bike->throttle, 0.0f);
    EXPECT_EQ(bike->clutch, 0.125f);
    EXPECT_EQ(bike->front_brake, 0.0f);
    EXPECT_EQ(bike->rear_brake, 0.0f);
    dBodySetAngularVel(frame_body, -1, 0, 0); // nose going down fast
    autopilot_speed_control(bike, 30, 20);
    EXPECT_EQ(bike->throttle, 1.0f);
    dBodySetAngularVel(frame_body, 0, 0, 0);
    const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
    dBodySetPosition(bike->bodies[BIKE_FRONT_WHEEL], p[0], p[1] + 2, p[2]);
    autopilot_speed_control(bike, 30, 20);
    EXPECT_EQ(bike->rear_brake, 1.0f);
    EXPECT_EQ(bike->clutch, 0.0f);
    EXPECT_EQ(bike->throttle, 0.0f);
}

TEST_F(Driving, ARiderWithoutProgressForThreeSecondsTurnsToRecovery) {
    race_state.current_tick = 10000;
    drive_straight(20);
    bike->ai_progress_tick = 10000 - 3 * 128;
    bike_set_throttle(bike, 0.75f);
    autopilot_drive(bike);
    EXPECT_EQ(bike->ai_recovery_state, 0); // exactly 3 s is not yet stuck
    bike_set_throttle(bike, 0.75f);
    bike->ai_progress_tick = 10000 - 3 * 128 - 1;
    autopilot_drive(bike);
    EXPECT_EQ(bike->ai_recovery_state, 3);
    EXPECT_EQ(bike->throttle, 0.75f); // no inputs given in that tick
}

// Standing behind a rider who is down in its way, a robot waits rather than going into the
// recovery mode, which rides toward the line without regard to traffic (into the rider down);
// after 10 s of it, it is stuck all the same.
TEST_F(Driving, WaitingBehindARiderInTheWayIsNotStuckForTenSeconds) {
    Bike* other = add_rider(2, SLOT_ROBOT, "8");
    bike_move(other, 0.5f, 0, -3); // 3 ft ahead, a little to the side, at rest
    struct Case {
        const char* what;
        float stalled_s, speed;
        int in_the_way, recovering;
    };
    const Case cases[] = {
        {"4 s behind a rider down", 4, 0, 1, 0},
        {"9.9 s behind a rider down", 9.9f, 0, 1, 0},
        {"10.1 s behind a rider down", 10.1f, 0, 1, 1},
        {"4 s with the way clear", 4, 0, 0, 1},
        {"4 s at 8 ft/s behind it: not waiting", 4, 8, 1, 1},
    };
    for (const Case& c : cases) {
        race_state.current_tick = 10000;
        drive_straight(20);
        bike->ai_recovery_state = 0;
        bike->ai_progress_tick = 10000 - (int32_t)(c.stalled_s * 128);
        bike_move(other, c.in_the_way ? 0.0f : 200.0f, 0, 0);
        dBodySetLinearVel(bike_get_frame_body(bike), 0, 0, -c.speed);
        EXPECT_EQ(autopilot_held_up_by_traffic(bike), c.in_the_way && c.speed < 5) << c.what;
        autopilot_drive(bike);
        EXPECT_EQ(bike->ai_recovery_state, c.recovering ? 3 : 0) << c.what;
        if (!c.in_the_way) bike_move(other, -200.0f, 0, 0);
    }
}

TEST_F(Driving, TheThrottleRisesFreelyButFallsByAThirtySecondAndRisesSlowlyAfterALeanLimit) {
    race_state.current_tick = 10000;
    bike->rear_contact.depth = 0.1f;
    bike->gear = 2;
    struct Case {
        const char* what;
        float line_speed;
        int32_t limited_ago; // ticks since the ground last limited the lean
        float throttle;
    };
    const Case cases[] = {{"speeding up", 20, 1000, 1},
                          {"speeding up after a lean limit", 20, 10, 0.5f + 1.0f / 32},
                          {"easing off", 0, 1000, 0.5f - 1.0f / 32}};
    for (const Case& c : cases) {
        drive_straight(c.line_speed);
        bike->ai_drive_level = 0.5f;
        bike->ai_drive_tick = race_state.current_tick - c.limited_ago;
        autopilot_drive(bike);
        EXPECT_FLOAT_EQ(bike->throttle, c.throttle) << c.what;
        EXPECT_FLOAT_EQ(bike->ai_drive_level, c.throttle) << c.what;
        EXPECT_TRUE(std::isfinite(bike->steer)) << c.what;
    }
}

TEST_F(Driving, LongStuckTheRobotIsDraggedToItsPointAndLaterTriesAnotherOne) {
    race_state.current_tick = 20000;
    drive_straight(20);
    bike->ai_recovery_state = 3;
    // 20 s without progress: the front wheel is pulled toward the look-ahead point (ahead, -z)
    // and half the weight is lifted off the frame; no throttle, no brakes.
    bike->ai_progress_tick = 20000 - 20 * 128;
    dBodySetForce(bike->bodies[BIKE_FRONT_WHEEL], 0, 0, 0);
    dBodySetForce(bike_get_frame_body(bike), 0, 0, 0);
    autopilot_recover(bike);
    const dReal* pull = dBodyGetForce(bike->bodies[BIKE_FRONT_WHEEL]);
    EXPECT_LT(pull[2], 0);
    EXPECT_NEAR(dBodyGetForce(bike_get_frame_body(bike))[1], 16 * bike->total_mass, 1e-3);
    EXPECT_EQ(bike->throttle, 0.0f);
    EXPECT_EQ(bike->front_brake, 0.0f);
    EXPECT_EQ(bike->sit, 1.0f);
    // 41 s: the look-ahead point jumps somewhere else on the line and the clock starts again.
    bike->ai_progress_tick = 20000 - 41 * 128;
    autopilot_recover(bike);
    EXPECT_EQ(bike->ai_line_point, 20000 % 20);
    EXPECT_EQ(bike->ai_progress_tick, 20000);
    EXPECT_EQ(bike->ai_recovery_state, 3);
}

// A bike lying on its side is not ridden on: with the throttle open it only slid about on its
// side, too fast for the foot to push it upright, and a robot stayed down for minutes.
TEST_F(Driving, ARecoveringRobotStandsItsFallenBikeUpBeforeRidingOn) {
    race_state.current_tick = 20000;
    bike->rear_contact.depth = 0.1f;
    drive_straight(20);
    bike->ai_recovery_state = 3;
    struct Case {
        float roll; // about the bike's long axis, rad
        int lying;
    };
    const Case cases[] = {{1.3f, 1}, {-1.3f, 1}, {0.9f, 0}, {0, 0}};
    dBodyID body = bike_get_frame_body(bike);
    for (const Case& c : cases) {
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 0, 1, c.roll);
        dBodySetRotation(body, r);
        ASSERT_NEAR(fabsf(body_lean_angle(body)), fabsf(c.roll), 1e-3f) << c.roll;
        autopilot_recover(bike);
        EXPECT_EQ(bike->throttle, c.lying ? 0.0f : 1.0f) << c.roll;
        EXPECT_EQ(bike->front_brake, c.lying ? 1.0f : 0.0f) << c.roll;
        EXPECT_EQ(bike->rear_brake, c.lying ? 1.0f : 0.0f) << c.roll;
        EXPECT_EQ(bike->sit, 1.0f) << c.roll;
    }
}

TEST_F(Driving, RecoveringSlowlyTheRobotSteersTowardItsPoint) {
    race_state.current_tick = 20000;
    bike->rear_contact.depth = 0.1f;
    bike->ai_line.count = 0;
    // Points far ahead and a little to the right; the look-ahead at point 1.
    for (int32_t i = 0; i < 20; i++) {
        LinePoint p = {frame[0] + 2.0f * (float)i, frame[1], frame[2] - 10 - 5.0f * (float)i, 20,
                       0};
        array_append(&bike->ai_line, &p);
    }
    bike->ai_line_point = 1;
    bike->ai_progress_tick = 20000;
    bike->ai_recovery_state = 2;
    autopilot_recover(bike);
    // Standing: seated, crawling toward 15 ft/s, leaning (and so steering) toward the point.
    EXPECT_EQ(bike->sit, 1.0f);
    EXPECT_EQ(bike->throttle, 1.0f);
    EXPECT_EQ(bike->ai_recovery_state, 2); // within 14 degrees of the nose
    float right = bike->steer;
    bike->ai_line.count = 0;
    for (int32_t i = 0; i < 20; i++) {
        LinePoint p = {frame[0] - 2.0f * (float)i, frame[1], frame[2] - 10 - 5.0f * (float)i, 20,
                       0};
        array_append(&bike->ai_line, &p);
    }
    autopilot_recover(bike);
    EXPECT_EQ(bike->steer, -right);
    EXPECT_NE(right, 0.0f);
    // A point well off the nose keeps the robot recovering.
    bike->ai_line_point = 0;
    ((LinePoint*)bike->ai_line.data)[0].x = frame[0] + 20;
    ((LinePoint*)bike->ai_line.data)[0].z = frame[2] - 5;
    autopilot_recover(bike);
    EXPECT_EQ(bike->ai_recovery_state, 3);
}
