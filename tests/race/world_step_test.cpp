// The world step: the clock and the physics without riders, the starting gates' fall, the
// controls handed to a bike, the speed order, and a headless race from the restart on.
#include <math.h>

#include <algorithm>

#include "race_test_support.h"

namespace {

class WorldStep : public LoadedTrackTest {
  protected:
    void SetUp() override {
        LoadedTrackTest::SetUp();
        write_track_file("timing_gates", two_spots);
        ASSERT_EQ(load(), 1);
        time_trial_mode = 0;
        for (int32_t i = 0; i < MAX_STARTING_SPOTS; i++) {
            gate_arm[i] = 1.0f;
            gate_arm_speed[i] = 0.0f;
        }
    }
    Statue* gate(int32_t spot) { return statue_at(starting_spots[spot].gate_statue); }
};

TEST_F(WorldStep, StepWithoutRidersMovesTheClockAndTheWorld) {
    race_state.current_tick = 5;
    race_state.start_tick = 1700;
    dBodyID body = dBodyCreate(physics_world);
    dBodySetPosition(body, 10, 50, 10);
    step_world();
    EXPECT_EQ(race_state.current_tick, 6);
    EXPECT_LT(dBodyGetLinearVel(body)[1], 0.0);
    dBodyDestroy(body);
}

TEST_F(WorldStep, GatesFallWithGravityFromTheStartTick) {
    race_state.start_tick = 100;
    race_state.current_tick = 98;
    gate_arm[0] = 0.5f; // before the start every gate is raised again
    step_world();
    EXPECT_EQ(gate_arm[0], 1.0f);
    EXPECT_EQ(gate_arm_speed[0], 0.0f);
    step_world(); // tick 99
    step_world(); // tick 100, the start: raised still
    EXPECT_EQ(gate_arm[1], 1.0f);
    struct Fall {
        int32_t tick;
        float speed, arm;
    };
    const Fall falls[] = {{1, 0.25f, 1.0f - 0.25f / 128}, {2, 0.5f, 1.0f - 0.75f / 128}};
    for (const Fall& f : falls) {
        step_world();
        EXPECT_FLOAT_EQ(gate_arm_speed[0], f.speed) << f.tick;
        EXPECT_FLOAT_EQ(gate_arm[0], f.arm) << f.tick;
    }
    for (int32_t tick = 3; tick < 32; tick++) step_world();
    EXPECT_GT(gate_arm[0], 0.0f);
    step_world(); // the 32nd falling tick
    EXPECT_EQ(gate_arm[0], 0.0f);
    EXPECT_EQ(gate_arm_speed[0], 8.0f);
    // Lying flat: the statue's own frame on flat ground at heading 0.
    const float flat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; k++) EXPECT_NEAR(gate(1)->rotation[k], flat[k], 1e-6) << k;
}

TEST_F(WorldStep, RaisedGateLeansByItsArm) {
    race_state.start_tick = 100;
    race_state.current_tick = 50;
    step_world();
    float c = cosf(0.5890486225480862f), s = sinf(0.5890486225480862f);
    const float raised[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int k = 0; k < 9; k++) EXPECT_NEAR(gate(0)->rotation[k], raised[k], 1e-6) << k;
}

TEST_F(WorldStep, GateFallsUnderATouchButNotOntoARiderUnderIt) {
    race_state.start_tick = 100;
    race_state.current_tick = 101;
    step_world();
    step_world();
    float arm = gate_arm[0];
    ASSERT_LT(arm, 1.0f);
    // A wheel held against gate 0 touches it, but nothing lies under it: it falls on.
    gate(0)->last_touched = race_state.current_tick;
    step_world();
    EXPECT_LT(gate_arm[0], arm);
    arm = gate_arm[0];
    // A rider's frame between the gate and the ground it falls onto holds it where it is.
    Bike* bike = bike_create("zv125", 0, "1", NULL, NULL, NULL, NULL);
    slot_bike[0] = bike;
    slot_kind[0] = SLOT_PLAYER;
    const dReal* frame = dBodyGetPosition(bike_get_frame_body(bike));
    bike_move(bike, gate(0)->x - (float)frame[0], gate(0)->y + 0.3f - (float)frame[1],
              gate(0)->z + 1.5f - (float)frame[2]);
    gate(0)->last_touched = race_state.current_tick;
    step_world();
    EXPECT_EQ(gate_arm[0], arm);
    EXPECT_EQ(gate_arm_speed[0], 0.0f);
    EXPECT_LT(gate_arm[1], arm);
    free_rider(0);
    // Ten seconds after the start a touch holds no gate any more: one still up falls flat
    // (it would shut its rider in for the whole race), a flat one stays flat.
    race_state.current_tick = 100 + 1281;
    gate_arm[0] = 0.5f;
    gate_arm_speed[0] = 0.0f;
    gate_arm[1] = 0.0f;
    for (int32_t k = 0; k < 40; k++) {
        gate(0)->last_touched = race_state.current_tick;
        step_world();
    }
    EXPECT_EQ(gate_arm[0], 0.0f);
    EXPECT_EQ(gate_arm[1], 0.0f);
    const float flat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; k++) EXPECT_NEAR(gate(0)->rotation[k], flat[k], 1e-6) << k;
}

struct ControlCase {
    float shift;
    int32_t last_shift;
};

TEST_F(WorldStep, ControlVectorReachesTheBike) {
    Bike* bike = bike_create("zv125", 0, "1", NULL, NULL, NULL, NULL);
    ControlVector v = {};
    const ControlCase shifts[] = {{0.5f, 0}, {0.51f, 1}, {-0.5f, 0}, {-0.51f, -1}, {0.0f, 0}};
    for (const ControlCase& c : shifts) {
        v.shift = c.shift;
        apply_control_vector(bike, &v);
        EXPECT_EQ(bike->last_shift, c.last_shift) << c.shift;
    }
    // Steering is reversed by default; the brakes and the throttle go as they are.
    v = ControlVector{0.5f, 0.75f, 0.25f, 1.0f, 0, 0, 0.6f, 0, -0.5f};
    apply_control_vector(bike, &v);
    EXPECT_FLOAT_EQ(bike->steer, -0.5f);
    EXPECT_FLOAT_EQ(bike->throttle, 0.75f);
    EXPECT_FLOAT_EQ(bike->front_brake, 0.25f);
    EXPECT_FLOAT_EQ(bike->rear_brake, 1.0f);
    EXPECT_FLOAT_EQ(bike->sit, 0.6f);
    EXPECT_FLOAT_EQ(bike->lean, -0.5f);
    // The clutch lets go at once and engages by at most 4 a second.
    struct Clutch {
        float before, lever, after;
    };
    const Clutch clutches[] = {
        {1.0f, 0.875f, 0.0f},       // full lever: out at once
        {0.0f, 0.0f, 0.03125f},     // released: 4 x 1/128 more
        {0.49f, 0.4375f, 0.52125f}, // target 0.5 from below: overshoots ...
        {0.52125f, 0.4375f, 0.5f},  // ... and is set to it on the next call
        {0.99f, 0.0f, 1.0f},        // the setter holds it at 1
    };
    for (const Clutch& c : clutches) {
        bike_set_clutch(bike, c.before);
        v.clutch = c.lever;
        apply_control_vector(bike, &v);
        EXPECT_FLOAT_EQ(bike_get_clutch(bike), c.after) << c.before << " " << c.lever;
    }
    bike_free(bike);
}

TEST_F(WorldStep, ReversedSteeringAndStickyDabFollowTheSetup) {
    Bike* bike = bike_create("zv125", 0, "1", NULL, NULL, NULL, NULL);
    struct Case {
        int32_t reverse, sticky;
        float steer;
        std::vector<float> dab_inputs; // one tick each
        float steer_after, sit_after;
        int32_t toggle_after;
    } cases[] = {
        {1, 0, 0.5f, {0.0f, 1.0f}, -0.5f, 1.0f, 0}, // "Yes": the bike steers the other way
        {0, 0, 0.5f, {0.0f, 1.0f}, 0.5f, 1.0f, 0},  // "No": as the key says
        {0, 0, 0.5f, {1.0f, 0.0f}, 0.5f, 0.0f, 0},  // a plain dab ends with the key
        {0, 1, 0.0f, {1.0f, 0.0f}, 0.0f, 1.0f, 1},  // sticky: a press holds it down
        {0, 1, 0.0f, {1.0f, 0.0f, 1.0f, 0.0f}, 0.0f, 0.0f, 0}, // a second press lifts it
        {0, 1, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f, 1},       // a held key toggles once
    };
    for (const Case& c : cases) {
        bike_setup.reverse_steering.selected = c.reverse;
        bike_setup.sticky_dab.selected = c.sticky;
        sticky_dab_toggle = 0;
        ControlVector v = {};
        v.steer = c.steer;
        v.sit = 0.0f;
        apply_control_vector(bike, &v); // the key starts released
        for (float dab : c.dab_inputs) {
            v.sit = dab;
            apply_control_vector(bike, &v);
        }
        EXPECT_FLOAT_EQ(bike->steer, c.steer_after) << c.reverse << c.sticky;
        EXPECT_FLOAT_EQ(bike->sit, c.sit_after) << c.reverse << c.sticky << c.dab_inputs.size();
        EXPECT_EQ(sticky_dab_toggle, c.toggle_after) << c.sticky << c.dab_inputs.size();
    }
    bike_setup_reset();
    sticky_dab_toggle = 0;
    bike_free(bike);
}

TEST_F(WorldStep, FasterRidersSortFirst) {
    Bike* bikes[3];
    const double speeds[3] = {5, 40, 20};
    for (int i = 0; i < 3; i++) {
        bikes[i] = bike_create("zv125", i, "1", NULL, NULL, NULL, NULL);
        dBodySetLinearVel(bike_get_frame_body(bikes[i]), 0, 0, -speeds[i]);
    }
    Bike* order[3] = {bikes[0], bikes[1], bikes[2]};
    heapsort(order, 3, sizeof(Bike*), compare_riders_by_speed);
    EXPECT_EQ(order[0], bikes[1]);
    EXPECT_EQ(order[1], bikes[2]);
    EXPECT_EQ(order[2], bikes[0]);
    EXPECT_EQ(compare_riders_by_speed(&bikes[0], &bikes[0]), 0);
    for (Bike* b : bikes) bike_free(b);
}

TEST_F(WorldStep, HeadlessRaceStartsAndSteps) {
    ride_past_the_start(20);
}

} // namespace
