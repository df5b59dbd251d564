// Steering: the travel angle, steering toward an angle, the controller's lock, torques and
// assists, the arcade lean motor and the front wheel damping.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include "bike_fixture.h"
#include "terrain/terrain.h"

namespace {

const float quarter = (float)(M_PI / 4);

class Steering : public BikeTest {
  protected:
    void SetUp() override {
        BikeTest::SetUp();
        saved_terrain = current_terrain;
        current_terrain = NULL;
    }
    void TearDown() override {
        current_terrain = saved_terrain;
        if (field) {
            free(field->heights);
            free(field->tilemap);
            free(field);
        }
        BikeTest::TearDown();
    }

    // A flat field at height 0, 4 x 4 tiles of 16 ft; tile 1 is slippery.
    void make_flat_ground() {
        field = (Heightfield*)calloc(1, sizeof(Heightfield));
        field->log2_tiles = 2;
        field->grid_size = 9;
        field->grid_spacing = 8;
        field->tile_size = 16;
        field->heights = (float*)calloc(81, sizeof(float));
        field->tilemap = (uint8_t*)calloc(16, 1);
        for (int tile = 0; tile < 2; tile++)
            for (int k = 0; k < TERRAIN_CURVE_POINTS; k++) field->friction_value[tile][k] = 1;
        field->friction_value[1][0] = 0.05f;
        current_terrain = field;
    }

    // The front wheel rolling at axle speed vf (ft/s of tyre surface) while it travels at
    // speed in the direction travel relative to the (unrotated) fork.
    static void set_front(Bike* bike, float vf, float speed, float travel) {
        Vec3 axis = bike_steering_axis(&bike->definition);
        dBodyID wheel = bike->bodies[BIKE_FRONT_WHEEL];
        dBodySetLinearVel(wheel, tanf(-travel) * speed * axis.y, 0, -speed);
        const WheelSpec* w = &bike->definition.front_wheel;
        dBodySetAngularVel(wheel, -vf / (w->ring_radius + w->tube_radius), 0, 0);
    }

    // The torque the steering stage put about the steering axis.
    static float steering_torque(const Bike* bike) {
        Vec3 axis = bike_steering_axis(&bike->definition);
        const dReal* t = dBodyGetTorque(bike->bodies[BIKE_FRONT_WHEEL]);
        return (float)(t[0] * axis.x + t[1] * axis.y + t[2] * axis.z);
    }

    static void turn_bars(Bike* bike, double angle) {
        Vec3 axis = bike_steering_axis(&bike->definition);
        dMatrix3 r;
        dRFromAxisAndAngle(r, axis.x, axis.y, axis.z, angle);
        dBodySetRotation(bike->bodies[BIKE_FORK_UPPER], r);
    }

    static void clear_torques(Bike* bike) {
        for (dBodyID body : bike->bodies) {
            dBodySetTorque(body, 0, 0, 0);
            dBodySetForce(body, 0, 0, 0);
        }
    }

    Heightfield* saved_terrain = NULL;
    Heightfield* field = NULL;
};

TEST_F(Steering, TowardAnAngleFromRest) {
    Bike* bike = make_bike();
    struct {
        float target, command;
    } cases[] = {
        {0.1f, 0.5f * (8 * (0.1f - 1.0f / 32) - 1.0f / 2400)},
        {0.2f, 2.0f / 3},
        {0.6f, 2.0f / 3},
        {-1, -2.0f / 3},
        {-0.05f, 0.5f * (8 * (-0.05f + 1.0f / 32) + 1.0f / 2400)},
        {-0.2f, -2.0f / 3},
        {1.0f / 32 - 0.001f, 0},
        {-1.0f / 32 + 0.001f, 0},
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(bike_steer_toward_angle(bike, c.target), c.command, 1e-6) << c.target;
    EXPECT_NEAR(bike_steer_toward_angle(bike, 0.1f), 0.2748, 1e-4);
}

TEST_F(Steering, TowardAnAngleCountsTheBarsMotion) {
    Bike* bike = make_bike();
    Vec3 axis = bike_steering_axis(&bike->definition);
    turn_bars(bike, 0.05);
    ASSERT_NEAR(dJointGetHingeAngle(bike->joints[BIKE_STEERING]), 0.05, 1e-9);
    EXPECT_NEAR(bike_steer_toward_angle(bike, 0.05f), 0, 1e-7);
    // Turning left at 0.5 rad/s with no error: steer against the motion.
    dBodySetAngularVel(bike->bodies[BIKE_FORK_UPPER], 0.5 * axis.x, 0.5 * axis.y, 0.5 * axis.z);
    EXPECT_NEAR(bike_steer_toward_angle(bike, 0.05f), 0.5f * (-0.5f + 1.0f / 2400), 1e-6);
    // Barely moving: inside the second dead band.
    dBodySetAngularVel(bike->bodies[BIKE_FORK_UPPER], 0.0001 * axis.x, 0.0001 * axis.y,
                       0.0001 * axis.z);
    EXPECT_EQ(bike_steer_toward_angle(bike, 0.05f), 0);
}

TEST_F(Steering, TravelAngle) {
    Bike* bike = make_bike();
    Vec3 axis = bike_steering_axis(&bike->definition);
    dBodyID wheel = bike->bodies[BIKE_FRONT_WHEEL];
    dBodySetLinearVel(wheel, 0, 0, -20);
    EXPECT_NEAR(bike_get_steering_angle(bike), 0, 1e-7);
    dBodySetLinearVel(wheel, 3, 0, -20); // moving to the right: negative
    EXPECT_NEAR(bike_get_steering_angle(bike), -atan2(3, 20 * axis.y), 1e-6);
    dBodySetLinearVel(wheel, -3, 0, -20);
    EXPECT_NEAR(bike_get_steering_angle(bike), atan2(3, 20 * axis.y), 1e-6);
    dBodySetLinearVel(wheel, 0.6, 0, -0.7); // slower than 1 ft/s
    EXPECT_EQ(bike_get_steering_angle(bike), 0);
}

TEST_F(Steering, TorqueAboutTheAxisWithItsReaction) {
    Bike* bike = make_bike();
    bike_apply_steering_torque(bike, 10);
    Vec3 axis = bike_steering_axis(&bike->definition);
    const dReal* wheel = dBodyGetTorque(bike->bodies[BIKE_FRONT_WHEEL]);
    const dReal* frame = dBodyGetTorque(bike->bodies[BIKE_FRAME]);
    EXPECT_NEAR(wheel[0], 10 * axis.x, 1e-6);
    EXPECT_NEAR(wheel[1], 10 * axis.y, 1e-5);
    EXPECT_NEAR(wheel[2], 10 * axis.z, 1e-5);
    for (int k = 0; k < 3; k++) EXPECT_EQ(frame[k], -wheel[k]);
}

TEST_F(Steering, CrashedRiderGetsNoTorque) {
    Bike* bike = make_bike();
    bike->crash_timer = 300;
    bike->front_lock_load = 0.7f;
    bike->steer = 1;
    set_front(bike, 20, 20, 0.2f);
    bike_steering_control(bike);
    EXPECT_EQ(bike->front_lock_load, 0);
    EXPECT_EQ(steering_torque(bike), 0);
}

struct LockCase {
    const char* what;
    float full_lock_speed, restricted_lock_speed, restricted_lock;
    float vf;
    bool slippery;
    float lock; // expected A0
};

TEST_F(Steering, LockNarrowsWithSpeedAndGrip) {
    make_flat_ground();
    const float rho = 0.08726646f;
    const LockCase cases[] = {
        {"full lock at 10 ft/s", 10, 50, rho, 10, false, quarter},
        {"k = 0.375 at 20 ft/s", 10, 50, rho, 20, false, rho + (quarter - rho) * 0.375f},
        {"restricted at 60 ft/s", 10, 50, rho, 60, false, rho},
        {"restricted lock speed raised to full + 1", 10, 5, rho, 10.5f, false,
         rho + (quarter - rho) * (1 / 10.5f - 1 / 11.0f) / (1 / 10.0f - 1 / 11.0f)},
        {"slippery tile: 8 times the lock", 10, 50, rho, 60, true, 8 * rho},
        {"slippery tile, capped at a quarter turn", 10, 50, 0.2f, 60, true, quarter},
    };
    for (const LockCase& c : cases) {
        Bike* bike = make_bike();
        bike->full_lock_speed = c.full_lock_speed;
        bike->restricted_lock_speed = c.restricted_lock_speed;
        bike->restricted_lock = c.restricted_lock;
        // The front wheel over tile (0, 0), or over the slippery tile (1, 0) 16 ft along x.
        bike_move(bike, c.slippery ? 20 : 4, 10, 4);
        field->tilemap[1] = 1;
        // The lock load ramps from a to b of the lock: halfway between reads 0.5.
        float g1 = fminf(fmaxf((c.vf - 5) / 10, 0), 1);
        float a = g1 * 0.25f * c.lock, b = (g1 * 0.625f + 0.125f) * c.lock;
        set_front(bike, c.vf, 20, -(a + b) / 2);
        bike_steering_control(bike);
        EXPECT_NEAR(bike->front_lock_load, 0.5f, 2e-4) << c.what;
        bike_free(bike);
        bikes.clear();
    }
}

// The grip lookup casts a position to a tile: off the map, infinite or not a number, it takes
// an edge tile and never reads outside the tile map.
TEST_F(Steering, GripOffTheMapTakesTheNearestEdgeTile) {
    make_flat_ground();
    field->tilemap[3] = 1;  // the last tile of the first row: slippery
    field->tilemap[12] = 1; // the first tile of the last row
    const struct {
        float x, z, grip;
    } cases[] = {
        {NAN, NAN, 1},           {NAN, 100, 0.125f},        {1e30f, 0, 0.125f}, {-1e30f, 0, 1},
        {INFINITY, NAN, 0.125f}, {-INFINITY, 1e9f, 0.125f}, {20, 4, 1},         {60, 4, 0.125f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(front_grip(Vec3{c.x, 0, c.z}), c.grip) << c.x << ", " << c.z;
}

TEST_F(Steering, NoRestrictedLockAtSpeed) {
    // A restricted lock of 0 (the setup allows it) leaves no ramp: the load is a step.
    Bike* bike = make_bike();
    bike->restricted_lock = 0;
    struct {
        float travel, load;
    } cases[] = {{-0.01f, 1}, {0, 0}, {0.01f, 0}};
    for (const auto& c : cases) {
        set_front(bike, 60, 60, c.travel);
        clear_torques(bike);
        bike_steering_control(bike);
        EXPECT_EQ(bike->front_lock_load, c.load) << c.travel;
        EXPECT_TRUE(isfinite(steering_torque(bike)));
    }
    // Leaning right the other side counts.
    bike_rotate(bike, 0, 0, 1, -0.2);
    set_front(bike, 60, 60, 0.01f);
    bike_steering_control(bike);
    EXPECT_EQ(bike->front_lock_load, 1);
}

TEST_F(Steering, BarsTurnedThirtyDegreesLoadTheLock) {
    Bike* bike = make_bike();
    set_front(bike, 0, 0, 0);
    turn_bars(bike, M_PI / 6);
    bike_steering_control(bike);
    EXPECT_NEAR(bike->front_lock_load, 1, 1e-6);
    turn_bars(bike, M_PI / 8);
    bike_steering_control(bike);
    EXPECT_NEAR(bike->front_lock_load, (M_PI / 8 - M_PI / 12) * 12 / M_PI, 1e-5);
    turn_bars(bike, -M_PI / 6); // leaning left (upright counts as left): the right turn does not
    bike_steering_control(bike);
    EXPECT_EQ(bike->front_lock_load, 0);
}

TEST_F(Steering, InTheAirTheBarsCentreAndTheLandingDampingArms) {
    Bike* bike = make_bike();
    bike->steer = 0.5f;
    bike->front_contact.depth = 0;
    turn_bars(bike, 0.1);
    bike_steering_control(bike);
    EXPECT_NEAR(steering_torque(bike), (-50 * 0.1f + 75 * 0.5f) * 1.5f, 1e-3);
    EXPECT_EQ(bike->land_damping_multiplier, 2);
    // On the ground but rolling slowly (axle at most pi/4 rad/s) counts the same.
    bike->land_damping_multiplier = 1;
    bike->front_contact.depth = 0.1f;
    set_front(bike, 0.5f, 0.5f, 0);
    clear_torques(bike);
    bike_steering_control(bike);
    EXPECT_EQ(bike->land_damping_multiplier, 2);
    EXPECT_NEAR(steering_torque(bike), (-50 * 0.1f + 75 * 0.5f) * 1.5f, 1e-3);
}

struct RollCase {
    const char* what;
    double lean;      // the whole bike turned about z
    double roll_rate; // frame spin about its own z
    float multiplier, falloff;
    float slow_damping_speed;
    float crash_immunity;
    float steer;
    float torque;
    float multiplier_after;
};

TEST_F(Steering, StabilityTorqueOnTheGround) {
    const float dt = 0.0078125f;
    const RollCase cases[] = {
        {"upright, straight", 0, 0, 1, 0.25f, 0, 0, 0, 0, 1},
        {"direct input only", 0, 0, 1, 0.25f, 0, 0, 0.4f, 75 * 0.4f * 1.5f, 1},
        {"roll damping", 0, 0.2, 1, 0.25f, 0, 0, 0, 0.2f * 60 * 1.5f, 1},
        {"after a landing", 0, 0.2, 2, 0.25f, 0, 0, 0, 0.2f * 60 * 2 * 1.5f, 2 - dt / 0.25f},
        {"landing damping without falloff", 0, 0.2, 2, 0, 0, 0, 0, 0.2f * 60 * 2 * 1.5f, 1},
        {"leveling", 0.2, 0, 1, 0.25f, 0, 0, 0, 0.2f * 20 * 1.5f, 1},
        {"slow damping at 10 of 40 ft/s", 0.2, 0.1, 1, 0.25f, 40, 0, 0,
         (0.1f * 60 + 0.2f * 20) * 1.75f * 1.5f, 1},
        {"beyond the roll limit, rolling further", 1.0, 0.2, 1, 0.25f, 0, 0, 0,
         (0.2f * 60 * (1 + (1.0f - quarter) * 10) + 20) * 1.5f, 1},
        {"beyond the roll limit, rolling back", 1.0, -0.2, 1, 0.25f, 0, 0, 0,
         (-0.2f * 60 + 20) * 1.5f, 1},
        {"just ran into a bike: half the stability", 0, 3, 1, 0.25f, 0, 96, 0.4f, (100 + 30) * 1.5f,
         1},
        {"no stability at all", 0, 1, 1, 0.25f, 0, 192, 0.4f, 30 * 1.5f, 1},
        {"limited to the maximum force", 0, 5, 1, 0.25f, 0, 0, 1, 400, 1},
    };
    for (const RollCase& c : cases) {
        Bike* bike = make_bike();
        bike_rotate(bike, 0, 0, 1, c.lean);
        bike->front_contact.depth = 0.1f;
        bike->land_damping_multiplier = c.multiplier;
        bike->land_damping_falloff = c.falloff;
        bike->slow_damping_speed = c.slow_damping_speed;
        bike->slow_damping_factor = 2;
        bike->crash_immunity = c.crash_immunity;
        bike->steer = c.steer;
        dVector3 spin;
        dBodyVectorToWorld(bike->bodies[BIKE_FRAME], 0, 0, c.roll_rate, spin);
        dBodySetAngularVel(bike->bodies[BIKE_FRAME], spin[0], spin[1], spin[2]);
        dVector3 velocity;
        dBodyVectorToWorld(bike->bodies[BIKE_FRAME], 0, 0, -10, velocity);
        dBodySetLinearVel(bike->bodies[BIKE_FRAME], velocity[0], velocity[1], velocity[2]);
        // The front wheel rolls at 10 ft/s straight along the fork.
        const WheelSpec* w = &bike->definition.front_wheel;
        dVector3 wheel_spin;
        dBodyVectorToWorld(bike->bodies[BIKE_FRONT_WHEEL], -10 / (w->ring_radius + w->tube_radius),
                           0, 0, wheel_spin);
        dBodySetAngularVel(bike->bodies[BIKE_FRONT_WHEEL], wheel_spin[0], wheel_spin[1],
                           wheel_spin[2]);
        bike_steering_control(bike);
        ASSERT_NEAR(body_lean_angle(bike->bodies[BIKE_FRAME]), c.lean, 1e-5);
        // The torque about the turned steering axis.
        Vec3 axis = bike_steering_axis(&bike->definition);
        dVector3 world;
        dBodyVectorToWorld(bike->bodies[BIKE_FRAME], axis.x, axis.y, axis.z, world);
        const dReal* t = dBodyGetTorque(bike->bodies[BIKE_FRONT_WHEEL]);
        double torque = t[0] * world[0] + t[1] * world[1] + t[2] * world[2];
        EXPECT_NEAR(torque, c.torque, 1e-3 * (1 + fabs(c.torque))) << c.what;
        EXPECT_FLOAT_EQ(bike->land_damping_multiplier, c.multiplier_after) << c.what;
        bike_free(bike);
        bikes.clear();
    }
}

TEST_F(Steering, RollRateControllerWhenSteeringIsNotDirect) {
    Bike* bike = make_bike();
    bike->front_contact.depth = 0.1f;
    bike->direct_steering = 0;
    bike->steer = 0.4f;
    set_front(bike, 10, 10, 0);
    // Upright and not rolling: the input asks to roll toward -0.4 x pi/4; full strength.
    bike_steering_control(bike);
    EXPECT_NEAR(steering_torque(bike), 75 * 1.5f, 1e-3);
    // Already rolling at the asked rate: no correction, only the roll damping.
    float asked = -0.4f * quarter * 2.5f;
    dBodySetAngularVel(bike->bodies[BIKE_FRAME], 0, 0, asked);
    clear_torques(bike);
    bike_steering_control(bike);
    EXPECT_NEAR(steering_torque(bike), asked * 60 * 1.5f, 1e-3);
    // Half direct: halfway between the controller and the direct term.
    bike->direct_steering = 0.5f;
    dBodySetAngularVel(bike->bodies[BIKE_FRAME], 0, 0, 0);
    clear_torques(bike);
    bike_steering_control(bike);
    float direct = 75 * 0.4f * 0.5f;
    EXPECT_NEAR(steering_torque(bike), (75 + (direct - 75) * 0.5f) * 1.5f, 1e-3);
}

TEST_F(Steering, NearTheGroundTheTorqueMustPushTheFrontBack) {
    make_flat_ground();
    Bike* bike = make_bike();
    bike_move(bike, 20, 0, 20); // tyre 0.08 ft into the ground: the lock is not opened
    bike->front_contact.depth = 0.1f;
    bike->steer = -1; // the rider pushes further
    bike->restricted_lock = 0.1f;
    float lock = 0.1f; // at 60 ft/s
    float b = 1.125f * lock + 0.015f;
    struct {
        float travel;
        float torque;
    } cases[] = {
        {lock, -75 * 1.5f},              // at the lock: unchanged
        {b, 0.25f * 400},                // at B: must push back with a quarter of the force
        {(lock + b) / 2, 0.375f * -400}, // halfway: lo = (1.25 x 0.5 - 0.25) lo
    };
    for (const auto& c : cases) {
        set_front(bike, 60, 60, c.travel);
        clear_torques(bike);
        bike_steering_control(bike);
        EXPECT_NEAR(steering_torque(bike), fmaxf(c.torque, -75 * 1.5f), 1e-2) << c.travel;
    }
    // High above the ground the lock is a quarter turn: no limit at B.
    bike_move(bike, 0, 5, 0);
    set_front(bike, 60, 60, b);
    clear_torques(bike);
    bike_steering_control(bike);
    EXPECT_NEAR(steering_torque(bike), -75 * 1.5f, 1e-2);
}

TEST_F(Steering, ArcadeRollsTheBikeToTheCommandedLean) {
    dWorldSetGravity(physics_world, 0, 0, 0);
    struct {
        float steer;
        double lean;
        float target;
    } cases[] = {{0, 0.3, 0}, {1, 0, -quarter}, {-0.5f, -0.2, quarter / 2}};
    for (const auto& c : cases) {
        Bike* bike = make_bike();
        bike_rotate(bike, 0, 0, 1, c.lean);
        bike->steer = c.steer;
        bike->mode_flags = MODE_ARCADE;
        // roll damping 60: a = 0.5, at most 0.0625 x 1.25 x 16 = 1.25 rad/s.
        bike_arcade_steering(bike);
        dWorldStep(physics_world, 0.0078125);
        dJointGroupEmpty(contact_joint_group);
        dVector3 spin;
        const dReal* w = dBodyGetAngularVel(bike->bodies[BIKE_FRAME]);
        dBodyVectorFromWorld(bike->bodies[BIKE_FRAME], w[0], w[1], w[2], spin);
        double rate = spin[2]; // lean rate, positive leaning further left
        EXPECT_GT(fabs(rate), 0.1) << c.steer;
        EXPECT_EQ(rate > 0, c.target > c.lean) << c.steer;
        double fastest = 0;
        for (int tick = 0; tick < 256; tick++) {
            bike_arcade_steering(bike);
            dWorldStep(physics_world, 0.0078125);
            dJointGroupEmpty(contact_joint_group);
            w = dBodyGetAngularVel(bike->bodies[BIKE_FRAME]);
            dBodyVectorFromWorld(bike->bodies[BIKE_FRAME], w[0], w[1], w[2], spin);
            fastest = fmax(fastest, fabs(spin[2]));
        }
        EXPECT_LT(fastest, 1.25 + 1e-3) << c.steer;
        EXPECT_GT(fastest, 1.0) << c.steer;
        EXPECT_NEAR(body_lean_angle(bike->bodies[BIKE_FRAME]), c.target, 0.02) << c.steer;
        bike_free(bike);
        bikes.clear();
    }
}

TEST_F(Steering, ArcadeTailDampingAndBars) {
    Bike* bike = make_bike();
    bike->roll_damping = 40;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    dBodySetLinearVel(frame, 4, 0, 0); // sliding sideways
    bike_arcade_steering(bike);
    const dReal* f = dBodyGetForce(frame);
    EXPECT_NEAR(f[0], -1, 1e-6);
    EXPECT_NEAR(f[1], 0, 1e-9);
    // At 20 ft behind the frame's centre the drag also yaws the frame.
    const dReal* t = dBodyGetTorque(frame);
    EXPECT_NEAR(t[1], 20 * -1, 1e-4);
    // The bars follow the travel angle (0 here: the wheel is still) offset by the input.
    Bike* steered = make_bike();
    steered->steer = 0.2f;
    bike_arcade_steering(steered);
    EXPECT_NEAR(steering_torque(steered), 75 * bike_steer_toward_angle(steered, -0.1f), 1e-4);
}

TEST_F(Steering, FrontWheelDampingLeavesTheSpin) {
    Bike* bike = make_bike();
    dBodyID wheel = bike->bodies[BIKE_FRONT_WHEEL];
    dBodySetAngularVel(wheel, 5, 2, -1);
    bike_front_wheel_damping(bike);
    const dReal* t = dBodyGetTorque(wheel);
    EXPECT_NEAR(t[0], 0, 1e-9);
    EXPECT_NEAR(t[1], -2 * 45, 1e-4);
    EXPECT_NEAR(t[2], 1 * 45, 1e-4);
    const dReal* r = dBodyGetTorque(bike->bodies[BIKE_FRAME]);
    EXPECT_NEAR(r[1], 2 * 45, 1e-4);
    dBodySetTorque(wheel, 0, 0, 0);
    dBodySetAngularVel(wheel, 7, 0, 0);
    bike_front_wheel_damping(bike);
    EXPECT_NEAR(dBodyGetTorque(wheel)[1], 0, 1e-9);
}

} // namespace
