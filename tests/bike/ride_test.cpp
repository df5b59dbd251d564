// Riding the default track under scripted inputs: the gearing's speed, shifting, braking to a
// stop upright, a stop with a foot down, crashes and the remount, repeatability bit for bit,
// and no non-finite value ever reaching the physics.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "bike/bike_internal.h"
#include "bike/world.h"
#include "ride_harness.h"
#include "terrain/terrain.h"

namespace {

class Ride : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ride_world_open()) GTEST_SKIP() << "no generated default track";
    }
    void TearDown() override {
        if (physics_world) ride_world_close();
    }
};

float frame_lean(const Bike* bike) {
    return body_lean_angle(bike->bodies[BIKE_FRAME]);
}

// The speed at which the engine reaches its rev limit in the present gear.
float gear_limited_speed(const Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    float wheel = d->rear_wheel.ring_radius + d->rear_wheel.tube_radius;
    return (float)(d->rev_limit_rpm / bike_rpm_per_rad_s / bike_overall_reduction(bike) * wheel);
}

// Stretches of a scripted ride, each until a tick.
struct Stretch {
    int32_t until;
    float throttle, brake;
    int32_t shift;
};

void ride_stretches(int32_t tick, int32_t, Bike*, RideControls* c, void* context) {
    for (const Stretch* s = (const Stretch*)context; s->until; s++) {
        if (tick >= s->until) continue;
        c->throttle = s->throttle;
        c->front_brake = c->rear_brake = s->brake;
        c->shift = s->shift;
        c->clutch = 1;
        return;
    }
}

TEST_F(Ride, FullThrottleReachesTheGearsSpeedShiftsAndBrakesToAStandstillUpright) {
    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    bike_set_auto_dab(bike, 1);
    const Stretch script[] = {{128, 0, 0, 0},          {128 * 6, 1, 0, 0},  {128 * 6 + 8, 1, 0, 1},
                              {128 * 7 + 64, 1, 0, 0}, {128 * 13, 0, 1, 0}, {0, 0, 0, 0}};
    float first_gear_limit = gear_limited_speed(bike);
    float first_gear_top = 0, top = 0, worst_lean = 0;
    for (int32_t tick = 0; tick < 128 * 13; tick++) {
        ride_tick(ride_stretches, (void*)script);
        float speed = ride_speed(bike);
        if (tick < 128 * 6) first_gear_top = fmaxf(first_gear_top, speed);
        top = fmaxf(top, speed);
        worst_lean = fmaxf(worst_lean, fabsf(frame_lean(bike)));
        ASSERT_EQ(bike->crash_timer, 0) << "tick " << tick;
    }
    // The engine runs into its rev limit in first gear, within a few per cent of the gearing.
    EXPECT_GT(first_gear_top, 0.95f * first_gear_limit);
    EXPECT_LT(first_gear_top, 1.03f * first_gear_limit);
    EXPECT_EQ(bike_get_gear(bike), 1);
    EXPECT_GT(top, first_gear_limit + 5);
    EXPECT_LT(ride_speed(bike), 0.5f);
    EXPECT_LT(worst_lean, 0.2f);
    // Still on the start straight, pointing along it.
    const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    EXPECT_LT(p[0], 1283);
    EXPECT_NEAR(p[2], ride_start_z, 3);
}

void walk_then_stop(int32_t tick, int32_t, Bike*, RideControls* c, void*) {
    c->clutch = 1;
    c->throttle = tick < 200 ? 0.15f : 0;
}

TEST_F(Ride, AtWalkingSpeedTheRiderPutsAFootDownAndHoldsTheBikeUp) {
    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    bike_set_auto_dab(bike, 1);
    float walking = 0;
    for (int32_t tick = 0; tick < 128 * 8; tick++) {
        ride_tick(walk_then_stop, NULL);
        if (tick < 200) walking = fmaxf(walking, ride_speed(bike));
    }
    EXPECT_GT(walking, 1);
    EXPECT_LT(walking, bike_walk_speed + 1);
    EXPECT_LT(ride_speed(bike), 0.5f);
    EXPECT_LT(fabsf(frame_lean(bike)), 0.15f);
    EXPECT_EQ(bike->crash_timer, 0);
    EXPECT_GT(bike->dab_blend, 0.9f);
    // The held brakes and the dab request last one tick: the inputs read back as given.
    EXPECT_EQ(bike->front_brake, 0);
    EXPECT_EQ(bike->sit, 0);
    // Upright, both feet stand on the ground beside the bike.
    for (int foot = 0; foot < 2; foot++) {
        const float* f = bike->feet[foot].position;
        EXPECT_NEAR(f[1], terrain_height_at(current_terrain, f[0], f[2]) + 0.125f, 0.05f);
    }
}

dJointID rider_joint_state(const Bike* bike, dBodyID* first) {
    dJointID joint = bike->joints[BIKE_RIDER_JOINT];
    *first = dJointGetBody(joint, 0);
    return joint;
}

float rider_to_frame(const Bike* bike) {
    const dReal* a = dBodyGetPosition(bike->bodies[BIKE_RIDER]);
    const dReal* b = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    return (float)sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                       (a[2] - b[2]) * (a[2] - b[2]));
}

// Rides until the crash ends: the rider stays near the bike and is put back on.
void expect_crash_and_remount(Bike* bike, int32_t most_ticks) {
    ASSERT_GT(bike->crash_timer, 0);
    EXPECT_EQ(bike->crash_count, 1);
    dBodyID first;
    rider_joint_state(bike, &first);
    EXPECT_EQ(first, nullptr);
    float farthest = 0;
    int32_t ticks = 0;
    while (bike->crash_timer > 0 && ticks < most_ticks) {
        ride_tick(NULL, NULL);
        farthest = fmaxf(farthest, rider_to_frame(bike));
        ticks++;
    }
    EXPECT_EQ(bike->crash_timer, 0);
    EXPECT_GE(ticks, 512);
    EXPECT_LT(farthest, 12);
    rider_joint_state(bike, &first);
    EXPECT_EQ(first, bike->bodies[BIKE_RIDER]);
    // On the seat: where the design puts the rider relative to the frame.
    const BikeDefinition* d = &bike->definition;
    float seat = 0;
    for (int i = 0; i < 3; i++)
        seat += (d->rider_position[i] - d->frame_position[i]) *
                (d->rider_position[i] - d->frame_position[i]);
    EXPECT_NEAR(rider_to_frame(bike), sqrtf(seat), 0.01f);
    EXPECT_EQ(bike->crash_count, 1);
}

TEST_F(Ride, ADropFromHeightThrowsTheRiderWhoIsPutBackOnAfterTheDelay) {
    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    bike_move(bike, 0, 40, 0);
    int32_t ticks = 0;
    while (bike->crash_timer == 0 && ticks < 512) {
        ride_tick(NULL, NULL);
        ticks++;
    }
    expect_crash_and_remount(bike, 128 * 30);
}

TEST_F(Ride, AWallAcrossTheStraightThrowsTheRiderOff) {
    // A wall of the starting gate's shape standing across the straight, chest high.
    statue_list.count = 0;
    array_init(&statue_list, sizeof(Statue));
    Statue wall = {};
    wall.shape = shape_instantiate("@startgate.shp");
    ASSERT_NE(wall.shape, nullptr);
    wall.x = 800;
    wall.z = ride_start_z;
    wall.y = terrain_height_at(current_terrain, wall.x, wall.z) + 3;
    // The gate's plate lies flat toward +z; turned a quarter about x it stands up as a wall.
    const float upright[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    memcpy(wall.rotation, upright, sizeof upright);
    array_append(&statue_list, &wall);
    statue_grid_rebuild();

    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    const Stretch script[] = {{128 * 8, 1, 0, 0}, {0, 0, 0, 0}};
    int32_t ticks = 0;
    while (bike->crash_timer == 0 && ticks < 128 * 8) {
        ride_tick(ride_stretches, (void*)script);
        ticks++;
    }
    EXPECT_GT(statue_at(0)->last_touched, 0);
    expect_crash_and_remount(bike, 128 * 30);

    mem_free(wall.shape);
    array_free(&statue_list);
    statue_grid_rebuild();
}

// Inputs that change at random every 16 ticks over every range, one stream per rider.
struct RandomRiders {
    std::mt19937 random[4];
};

void random_inputs(int32_t tick, int32_t index, Bike*, RideControls* c, void* context) {
    if (tick % 16) return;
    std::mt19937& r = ((RandomRiders*)context)->random[index];
    std::uniform_real_distribution<float> unit(0, 1), both(-1, 1);
    c->throttle = unit(r);
    c->clutch = unit(r) < 0.8f ? 1 : unit(r);
    c->front_brake = unit(r) < 0.7f ? 0 : unit(r);
    c->rear_brake = unit(r) < 0.7f ? 0 : unit(r);
    c->steer = both(r);
    c->sit = unit(r) < 0.5f ? 0 : unit(r);
    c->back_up = unit(r) < 0.9f ? 0 : unit(r);
    c->lean = both(r);
    c->shift = (int32_t)(r() % 3) - 1;
}

// Four riders start side by side on the straight, close enough to meet.
void add_four_riders(void) {
    for (int k = 0; k < 4; k++) {
        Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z - 4.5f + 3 * k,
                                   ride_start_heading);
        bike_set_auto_shift(bike, k & 1);
        bike_set_auto_dab(bike, 1);
    }
}

std::vector<double> every_body_state(void) {
    std::vector<double> state;
    for (int32_t i = 0; i < ride_bike_count; i++) {
        for (dBodyID body : ride_bikes[i]->bodies) {
            const dReal* parts[4] = {dBodyGetPosition(body), dBodyGetRotation(body),
                                     dBodyGetLinearVel(body), dBodyGetAngularVel(body)};
            for (int k = 0; k < 4; k++)
                state.insert(state.end(), parts[k], parts[k] + (k == 1 ? 12 : 3));
        }
    }
    return state;
}

TEST_F(Ride, TheSameInputsGiveTheSameBodiesBitForBit) {
    std::vector<double> runs[2];
    for (int run = 0; run < 2; run++) {
        if (run) {
            ASSERT_EQ(ride_world_open(), 1);
        }
        add_four_riders();
        RandomRiders riders;
        for (int k = 0; k < 4; k++) riders.random[k].seed(100 + k);
        ride_run(128 * 10, random_inputs, &riders);
        runs[run] = every_body_state();
        if (!run) ride_world_close();
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(double)), 0);
}

TEST_F(Ride, AMinuteOfRandomInputsLeavesEveryBodyFinite) {
    add_four_riders();
    RandomRiders riders;
    for (int k = 0; k < 4; k++) riders.random[k].seed(7 + k);
    for (int32_t second = 0; second < 60; second++) {
        ride_run(128, random_inputs, &riders);
        for (double value : every_body_state()) ASSERT_TRUE(isfinite(value)) << second << " s";
    }
}

} // namespace
