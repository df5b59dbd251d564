// The bike record: bodies, masses and inertias, joints in the design pose, the model fall-back,
// reset, move and rotate, wake levels, and the shared lean and drag routines.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bike_fixture.h"

namespace {

using BikeRecord = BikeTest;

// Builds bikes through the fixture and compares their bodies, joints and fields with constants or
// with figures worked out here from the definition. The mass tests read each body's mass back from
// ODE and set it against textbook solids, turned where a part leans. Later tests disturb a bike by
// moving, turning, resetting or putting it to sleep and then read its state; in the wake test each
// step starts from the level the last one left, so their order matters. The lean and drag tests
// use single bodies, and the last test needs no world.
dMass body_mass(const Bike* bike, int body) {
    dMass mass;
    dBodyGetMass(bike->bodies[body], &mass);
    return mass;
}

// I of a body about its own axes, as three diagonal and three off-diagonal terms.
struct Inertia {
    // The initialisers below are positional, so this order must stay as it is.
    double xx, yy, zz, xy, xz, yz;
};

Inertia inertia_of(const dMass& m) {
    // ODE stores a 3x3 matrix as three rows of four, which puts the diagonal at 0, 5 and 10 and
    // the yz term at 6.
    return {m.I[0], m.I[5], m.I[10], m.I[1], m.I[2], m.I[6]};
}

void expect_inertia(const dMass& m, const Inertia& want, const char* what) {
    Inertia got = inertia_of(m);
    // The tolerance scales with the size of the whole tensor, so terms expected to be zero are
    // held to the same bound as the diagonal ones.
    double tolerance = 1e-5 * (fabs(want.xx) + fabs(want.yy) + fabs(want.zz));
    EXPECT_NEAR(got.xx, want.xx, tolerance) << what;
    EXPECT_NEAR(got.yy, want.yy, tolerance) << what;
    EXPECT_NEAR(got.zz, want.zz, tolerance) << what;
    EXPECT_NEAR(got.xy, want.xy, tolerance) << what;
    EXPECT_NEAR(got.xz, want.xz, tolerance) << what;
    EXPECT_NEAR(got.yz, want.yz, tolerance) << what;
}

// A diagonal inertia (x, y, z) turned about x by angle: R I R^T.
Inertia turned_about_x(double x, double y, double z, double angle) {
    // Turning about x leaves xx alone and mixes y and z. With y = 2, z = 1 and an eighth of a
    // turn, yy and zz both become 1.5 and yz becomes 0.5; a quarter turn swaps y and z.
    double c = cos(angle), s = sin(angle);
    return {x, c * c * y + s * s * z, s * s * y + c * c * z, 0, 0, c * s * (y - z)};
}

TEST_F(BikeRecord, MassesAndInertiasOfTheSevenBodies) {
    Bike* bike = make_bike();
    const BikeDefinition* d = &bike->definition;

    // 5.46875 is shared between two bodies: two thirds, 3.645833, go to the frame and make
    // 8.380833 with its own 4.735, and the last third is the rider body's mass below.
    double frame_mass = 4.735 + 5.46875 * 2 / 3;
    dMass frame = body_mass(bike, BIKE_FRAME);
    EXPECT_NEAR(frame.mass, 8.380833, 1e-5);
    // A solid box: each axis takes the squares of the other two sides, times the mass over 12.
    double bx = d->frame_box[0], by = d->frame_box[1], bz = d->frame_box[2];
    expect_inertia(frame,
                   {frame_mass * (by * by + bz * bz) / 12, frame_mass * (bx * bx + bz * bz) / 12,
                    frame_mass * (bx * bx + by * by) / 12, 0, 0, 0},
                   "frame");

    dMass rider = body_mass(bike, BIKE_RIDER);
    double rider_mass = 5.46875 / 3;
    EXPECT_NEAR(rider.mass, rider_mass, 1e-6);
    // A solid sphere of radius 1 has 2/5 of its mass about each axis.
    double sphere = 0.4 * rider_mass;
    expect_inertia(rider, {sphere, sphere, sphere, 0, 0, 0}, "rider");

    EXPECT_NEAR(body_mass(bike, BIKE_FRONT_WHEEL).mass, 0.5625, 1e-6);
    EXPECT_NEAR(body_mass(bike, BIKE_REAR_WHEEL).mass, 0.78125, 1e-6);

    // Fork legs: cylinders along y, radius spacing / 8, two thirds of the fork length, half
    // the fork mass each, side by side at +-spacing / 2, leaning with the steering axis.
    double m = d->fork_mass, r = d->fork_leg_spacing / 8.0, len = d->fork_length * 2 / 3.0;
    // Moving a leg sideways along x adds mass times distance squared about y and z but nothing
    // about x, so leg_x has no such term.
    double a = d->fork_leg_spacing / 2.0;
    double leg_x = m * (3 * r * r + len * len) / 12;
    double leg_y = m * r * r / 2 + m * a * a;
    double leg_z = m * (3 * r * r + len * len) / 12 + m * a * a;
    // The two negative differences cancel, -0.57 / -1.13, and give a lean of about 0.467 rad.
    double lean = atan((1.59 - 2.16) / (1.77 - 2.9));
    Inertia fork = turned_about_x(leg_x, leg_y, leg_z, lean);
    EXPECT_NEAR(body_mass(bike, BIKE_FORK_UPPER).mass, 0.703125, 1e-6);
    expect_inertia(body_mass(bike, BIKE_FORK_UPPER), fork, "fork upper");
    expect_inertia(body_mass(bike, BIKE_FORK_LOWER), fork, "fork lower");

    // Swingarm arms: boxes (x/4, x/4, L) at +-x/2, pointing from the pivot down to the axle.
    double arm = d->swingarm_arm_mass, side = bx / 4, offset = bx / 2;
    // The arm drops 0.56 over a run of 1.92, which makes its length 2.
    double dy = 1.04 - 1.6, dz = 6 - 4.08, arm_length = sqrt(dy * dy + dz * dz);
    // This mass is for one arm, unlike the fork mass above, which covers both legs.
    double total = 2 * arm;
    // The long side lies along z, so its square counts about x and y but not z. The slope dy / dz
    // is negative; negating its angle gives a positive turn about x, which tips +z downward as the
    // arm runs.
    Inertia swingarm = turned_about_x(
        total * (side * side + arm_length * arm_length) / 12,
        total * (side * side + arm_length * arm_length) / 12 + total * offset * offset,
        total * (side * side + side * side) / 12 + total * offset * offset, -atan(dy / dz));
    EXPECT_NEAR(body_mass(bike, BIKE_SWINGARM).mass, total, 1e-6);
    expect_inertia(body_mass(bike, BIKE_SWINGARM), swingarm, "swingarm");

    // The comparison is exact, so the sum must be built in float and in body order; adding in
    // double or in another order could round differently.
    float sum = 0;
    for (int i = 0; i < BIKE_BODY_COUNT; i++) sum += (float)body_mass(bike, i).mass;
    EXPECT_EQ(bike->total_mass, sum);
}

TEST_F(BikeRecord, EveryModelStandsInItsDesignPoseWithJointsAtZero) {
    for (int i = 0; bike_definition_list[i]; i++) {
        Bike* bike = make_bike(bike_definition_list[i]->model_name);
        // A model that failed to load would fall back to another, and the pose checks would then
        // pass for the wrong bike.
        ASSERT_STREQ(bike_get_model_name(bike), bike_definition_list[i]->model_name);
        for (int body = 0; body < BIKE_BODY_COUNT; body++) {
            const dReal* p = dBodyGetPosition(bike->bodies[body]);
            const float* want = bike_design_position(&bike->definition, body);
            for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], want[k], 1e-6) << body;
            const dReal* q = dBodyGetQuaternion(bike->bodies[body]);
            // A w of exactly 1 means no rotation: the design pose is held in the positions alone.
            EXPECT_EQ(q[0], 1);
        }
        const dJointID* j = bike->joints;
        EXPECT_NEAR(dJointGetHingeAngle(j[BIKE_FRONT_AXLE]), 0, 1e-9);
        EXPECT_NEAR(dJointGetHingeAngle(j[BIKE_REAR_AXLE]), 0, 1e-9);
        EXPECT_NEAR(dJointGetHingeAngle(j[BIKE_STEERING]), 0, 1e-9);
        EXPECT_NEAR(dJointGetSliderPosition(j[BIKE_FORK]), 0, 1e-9);
        EXPECT_NEAR(dJointGetHingeAngle(j[BIKE_SWINGARM_PIVOT]), 0, 1e-9);
        EXPECT_NEAR(dJointGetHinge2Angle1(j[BIKE_RIDER_JOINT]), 0, 1e-9);
        // Which body is first matters: ODE measures joint angles and stops from one body to the
        // other, so swapping them would flip the signs.
        EXPECT_EQ(dJointGetBody(j[BIKE_RIDER_JOINT], 0), bike->bodies[BIKE_RIDER]);
        EXPECT_EQ(dJointGetBody(j[BIKE_RIDER_JOINT], 1), bike->bodies[BIKE_FRAME]);
        EXPECT_EQ(dJointGetBody(j[BIKE_FRONT_AXLE], 0), bike->bodies[BIKE_FORK_LOWER]);
        EXPECT_EQ(dJointGetBody(j[BIKE_SWINGARM_PIVOT], 1), bike->bodies[BIKE_FRAME]);
        // Finite rotation costs more but keeps the orientation accurate at high spin, which a
        // wheel reaches and the frame does not need.
        EXPECT_TRUE(dBodyGetFiniteRotationMode(bike->bodies[BIKE_FRONT_WHEEL]));
        EXPECT_FALSE(dBodyGetFiniteRotationMode(bike->bodies[BIKE_FRAME]));
        EXPECT_DOUBLE_EQ(dJointGetSliderParam(j[BIKE_FORK], dParamLoStop),
                         -bike->definition.fork_travel);
        EXPECT_DOUBLE_EQ(dJointGetHingeParam(j[BIKE_SWINGARM_PIVOT], dParamLoStop),
                         -bike->definition.swingarm_limit);
        EXPECT_EQ(bike->front_contact.body, bike->bodies[BIKE_FRONT_WHEEL]);
        EXPECT_EQ(bike->rear_contact.ring_radius, bike->definition.rear_wheel.ring_radius);
        // The bike was the last one pushed, so popping it keeps TearDown from freeing it a second
        // time. If an assertion ends the loop early, it is still in the list and is freed there.
        bike_free(bike);
        bikes.pop_back();
    }
}

TEST_F(BikeRecord, DefaultSetup) {
    Bike* bike = make_bike("450uxf(2017)");
    EXPECT_FLOAT_EQ(bike->final_drive, 48.0f / 13.0f);
    EXPECT_EQ(bike->fork.compression, 60);
    EXPECT_EQ(bike->fork.slow_compression, 0);
    EXPECT_EQ(bike->fork.rebound, 32);
    // The default is the midpoint of two rates, about 645.09; the shock preload below is likewise
    // half of its figure.
    EXPECT_FLOAT_EQ(bike->fork.spring_rate, (376.3026f + 913.8778f) / 2);
    EXPECT_FLOAT_EQ(bike->fork.oil_level, 0.41666666f);
    EXPECT_FLOAT_EQ(bike->shock.preload, 0.33333334f / 2);
    EXPECT_EQ(bike->shock.rebound, 650);
    EXPECT_EQ(bike->assist_flags, 141);
    EXPECT_EQ(bike->mode_flags, 0);
    EXPECT_EQ(bike->restricted_lock, 0.08726646f);
    EXPECT_EQ(bike->max_dab_speed, 30);
    EXPECT_EQ(bike->wake_level, 1);
    EXPECT_EQ(bike->ai_drive_tick, -1000000);
    EXPECT_EQ(bike->last_bike_contact_tick, -1);
    EXPECT_EQ(bike->gate_ticks.capacity, 16);
    EXPECT_EQ(bike->ai_line.element_size, 20);
}

struct FallBackCase {
    const char* asked;
    const char* made;
    bool message;
};

TEST_F(BikeRecord, UnknownModelsFallBack) {
    // A name containing 125 falls back to qa125 and the other unknown names to zv250f(2017).
    // Matching is case-sensitive, so 450UXF(2017) counts as unknown. An exact name is used without
    // a message.
    const FallBackCase cases[] = {
        {"qaf250", "zv250f(2017)", true},
        {"my125special", "qa125", true},
        {"nothing like it", "zv250f(2017)", true},
        {"450UXF(2017)", "zv250f(2017)", true},
        {"jt125", "jt125", false},
    };
    for (const FallBackCase& c : cases) {
        // Without clearing, the silent jt125 case would read the message left by the case before
        // it.
        console_clear();
        Bike* bike = make_bike(c.asked);
        EXPECT_STREQ(bike_get_model_name(bike), c.made) << c.asked;
        char want[128] = "";
        if (c.message)
            snprintf(want, sizeof want, "bike info for '%.20s' not found using '%.20s' instead",
                     c.asked, c.made);
        EXPECT_STREQ(last_message(), want) << c.asked;
    }
}

TEST_F(BikeRecord, NumberKeepsSevenCharacters) {
    EXPECT_STREQ(bike_get_rider_number(make_bike("jt125", "1234567890")), "1234567");
    EXPECT_STREQ(bike_get_rider_number(make_bike("jt125", "42")), "42");
}

TEST_F(BikeRecord, PictureNamesDefaultToTheModels) {
    // make_bike passes NULL for the four pictures, which selects these defaults.
    Bike* plain = make_bike("450uxf(2017)");
    EXPECT_STREQ(bike_get_bike_texture_name(plain), "@450uxfv2016.png");
    EXPECT_STREQ(bike_get_wheel_texture_name(plain), "@wheels.png");
    EXPECT_STREQ(bike_get_rider_texture_name(plain), "@rider_body.png");
    EXPECT_STREQ(bike_get_head_texture_name(plain), "@rider_head.png");
    // The pictures go in as rider, head, bike, wheels, which is not the order in which the
    // defaults are checked above.
    Bike* chosen = bike_create("jt125", 3, "9", "@gear-red.png", "@helmet-blue.png",
                               "@jt125-team-x.png", "@wheels-gold.png");
    // Bikes made without make_bike must be added by hand, or TearDown would not free them.
    bikes.push_back(chosen);
    EXPECT_EQ(chosen->slot, 3);
    EXPECT_STREQ(bike_get_rider_texture_name(chosen), "@gear-red.png");
    EXPECT_STREQ(bike_get_head_texture_name(chosen), "@helmet-blue.png");
    EXPECT_STREQ(bike_get_bike_texture_name(chosen), "@jt125-team-x.png");
    EXPECT_STREQ(bike_get_wheel_texture_name(chosen), "@wheels-gold.png");
}

// Gives fields of the ride values that differ from their reset ones, so a field that reset forgets
// will show up. What belongs to the bike rather than the ride, such as roll_damping and the
// number, has to survive.
TEST_F(BikeRecord, ResetPutsTheBikeBackAndClearsTheRide) {
    Bike* bike = make_bike();
    for (int i = 0; i < BIKE_BODY_COUNT; i++) {
        dBodySetLinearVel(bike->bodies[i], 1, 2, 3);
        dBodyAddForce(bike->bodies[i], 5, 5, 5);
    }
    bike_rotate(bike, 0, 1, 0, 1.0);
    bike_move(bike, 10, 2, -4);
    dJointAttach(bike->joints[BIKE_RIDER_JOINT], 0, 0); // a crash takes the rider off
    dBodySetPosition(bike->bodies[BIKE_RIDER], 30, 1, 30);
    bike->gear = 3;
    bike->crank_speed = 500;
    bike->throttle = bike->dab_blend = bike->lean = 1;
    bike->crash_timer = 200;
    bike->trouble = 1;
    bike->finished = 1;
    bike->gate_count = 2;
    bike_set_gate_count(bike, 2);
    bike->land_damping_multiplier = 2;
    bike->wake_level = 0.1f;
    bike->autopilot_personality = 3;
    bike->wheel_mark_write = 5;
    bike->joint_feedback[2].t2[1] = 7;
    bike->roll_damping = 12; // setup stays
    bike_reset_pose(bike);

    for (int body = 0; body < BIKE_BODY_COUNT; body++) {
        const dReal* p = dBodyGetPosition(bike->bodies[body]);
        const float* want = bike_design_position(&bike->definition, body);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], want[k], 1e-6);
        EXPECT_EQ(dBodyGetLinearVel(bike->bodies[body])[0], 0);
        EXPECT_EQ(dBodyGetForce(bike->bodies[body])[0], 0);
    }
    // Resetting positions alone would not be enough after a crash: the rider must also be joined
    // to the bike again, with the joint reading zero.
    EXPECT_EQ(dJointGetBody(bike->joints[BIKE_RIDER_JOINT], 0), bike->bodies[BIKE_RIDER]);
    EXPECT_NEAR(dJointGetHinge2Angle1(bike->joints[BIKE_RIDER_JOINT]), 0, 1e-9);
    EXPECT_EQ(bike->gear, 0);
    EXPECT_EQ(bike->crank_speed, 0);
    // These were each set to 1, so a sum of zero means that none was left over.
    EXPECT_EQ(bike->throttle + bike->dab_blend + bike->lean, 0);
    EXPECT_EQ(bike->crash_timer, 0);
    EXPECT_EQ(bike->trouble + bike->finished + bike->gate_count, 0);
    // This is a multiplier, so its neutral value is 1 and clearing it to zero would be wrong.
    EXPECT_EQ(bike->land_damping_multiplier, 1);
    EXPECT_EQ(bike->wake_level, 1);
    EXPECT_EQ(bike->autopilot_personality, 0);
    EXPECT_EQ(bike->wheel_mark_write, 0);
    EXPECT_EQ(bike->joint_feedback[2].t2[1], 0);
    EXPECT_EQ(bike->roll_damping, 12);
    EXPECT_STREQ(bike->number, "7");
}

// The two halves behave differently: each call replaces the orientation but turns the positions
// from where they are. A caller that wants a given heading should therefore reset the pose first.
TEST_F(BikeRecord, RotateSetsOneRotationAndTurnsPositionsAboutTheOrigin) {
    Bike* bike = make_bike();
    bike_rotate(bike, 0, 2, 0, M_PI / 2); // the axis is normalised
    bike_rotate(bike, 0, 1, 0, M_PI / 2); // not composed with the first turn
    dMatrix3 want;
    dRFromAxisAndAngle(want, 0, 1, 0, M_PI / 2);
    for (int body = 0; body < BIKE_BODY_COUNT; body++) {
        const dReal* r = dBodyGetRotation(bike->bodies[body]);
        for (int k = 0; k < 12; k++) EXPECT_NEAR(r[k], want[k], 1e-12);
    }
    // The frame at (0, 1.98, 3.6) was turned twice by a quarter about y: to (0, 1.98, -3.6).
    const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    // The first quarter turn takes (0, 1.98, 3.6) to (3.6, 1.98, 0), and the second takes that to
    // (0, 1.98, -3.6).
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], 1.98, 1e-6);
    EXPECT_NEAR(p[2], -3.6, 1e-6);
    bike_move(bike, 1, 2, 3);
    p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    EXPECT_NEAR(p[0], 1, 1e-6);
    EXPECT_NEAR(p[1], 3.98, 1e-6);
    EXPECT_NEAR(p[2], -0.6, 1e-6);
}

int enabled_bodies(const Bike* bike) {
    int count = 0;
    for (int i = 0; i < BIKE_BODY_COUNT; i++) count += dBodyIsEnabled(bike->bodies[i]) != 0;
    return count;
}

// The level runs from 1 down to 0 in steps of 1/128 a tick. Above 0.25 the bike is simulated; from
// 0.25 down to 0 its bodies are disabled and a contact cannot wake it; at 0 it is asleep and a
// contact starts it again at 1.
TEST_F(BikeRecord, WakeLevels) {
    Bike* bike = make_bike();
    bike_disable_physics(bike);
    EXPECT_EQ(bike->wake_level, 0);
    EXPECT_EQ(enabled_bodies(bike), 0);
    EXPECT_FALSE(bike_is_simulated(bike));
    bike_decay_wake(bike); // asleep stays asleep
    EXPECT_EQ(bike->wake_level, 0);

    dBodyAddForce(bike->bodies[BIKE_FRAME], 100, 0, 0);
    bike_wake_on_contact(bike);
    EXPECT_EQ(bike->wake_level, 1);
    EXPECT_EQ(enabled_bodies(bike), BIKE_BODY_COUNT);
    // A force added while the bodies were disabled must not kick the bike in its first step awake.
    EXPECT_EQ(dBodyGetForce(bike->bodies[BIKE_FRAME])[0], 0);
    bike_wake_on_contact(bike); // awake: nothing changes
    EXPECT_EQ(bike->wake_level, 1);

    // Simulated for 96 ticks, then placed, and asleep 32 ticks later.
    for (int tick = 1; tick <= 95; tick++) bike_decay_wake(bike);
    EXPECT_TRUE(bike_is_simulated(bike));
    EXPECT_EQ(enabled_bodies(bike), BIKE_BODY_COUNT);
    bike_decay_wake(bike);
    EXPECT_EQ(bike->wake_level, 0.25f);
    EXPECT_FALSE(bike_is_simulated(bike));
    EXPECT_EQ(enabled_bodies(bike), 0);

    // Cooling down: a contact cannot wake it again.
    for (int tick = 0; tick < 19; tick++) bike_decay_wake(bike);
    // 0.25 - 19/128 = 0.1015625.
    EXPECT_NEAR(bike->wake_level, 0.1015625, 1e-7);
    dBodyAddForce(bike->bodies[BIKE_FRAME], 100, 0, 0);
    bike_wake_on_contact(bike);
    // The contact puts the level back to 0.25 and not to 1, so the bike needs another full 32
    // ticks before it can be woken.
    EXPECT_EQ(bike->wake_level, 0.25f);
    EXPECT_EQ(enabled_bodies(bike), 0);
    EXPECT_EQ(dBodyGetForce(bike->bodies[BIKE_FRAME])[0], 0);
    for (int tick = 0; tick < 32; tick++) bike_decay_wake(bike);
    EXPECT_EQ(bike->wake_level, 0);
    bike_wake_on_contact(bike);
    EXPECT_EQ(bike->wake_level, 1);

    // Enabling a placed bike drops its stale forces; an awake one keeps them.
    bike_disable_physics(bike);
    dBodyAddForce(bike->bodies[BIKE_FRAME], 100, 0, 0);
    bike_enable_physics(bike);
    EXPECT_EQ(dBodyGetForce(bike->bodies[BIKE_FRAME])[0], 0);
    dBodyAddForce(bike->bodies[BIKE_FRAME], 100, 0, 0);
    // The second call finds the bike awake and must leave the force alone, since it belongs to the
    // coming step.
    bike_enable_physics(bike);
    EXPECT_EQ(dBodyGetForce(bike->bodies[BIKE_FRAME])[0], 100);
    EXPECT_EQ(enabled_bodies(bike), BIKE_BODY_COUNT);
}

// Lean is the roll about the bike's own forward axis, positive to the left. Heading and pitch must
// not leak into it.
TEST_F(BikeRecord, LeanAngle) {
    dBodyID body = make_body(0, 0, 0);
    EXPECT_EQ(body_lean_angle(body), 0);
    struct {
        double ax, ay, az, angle;
        float lean;
    } cases[] = {
        {0, 0, 1, 0.3, 0.3f},    // rolled about the forward axis toward -x: leaning left
        {0, 0, 1, -0.5, -0.5f},  // leaning right
        {0, 1, 0, 1.2, 0},       // turned to another heading, upright
        {1, 0, 0, 0.4, 0},       // pitched only
        {0, 0, 1, 1.5, 1.5f},    // almost flat on its left side
        {1, 0, 0, M_PI / 2, 0},  // nose straight up: no heading, no lean
        {1, 0, 0, -M_PI / 2, 0}, // nose straight down
    };
    for (const auto& c : cases) {
        dMatrix3 r;
        dRFromAxisAndAngle(r, c.ax, c.ay, c.az, c.angle);
        // This replaces the rotation, so the cases do not build on each other.
        dBodySetRotation(body, r);
        float lean = body_lean_angle(body);
        // With the nose straight up or down the forward axis has almost no horizontal length, and
        // dividing by that is where a NaN could arise.
        EXPECT_FALSE(isnan(lean));
        EXPECT_NEAR(lean, c.lean, 1e-5) << c.ax << c.ay << c.az << " " << c.angle;
    }
}

// The force points from the body's velocity toward the target, with its vertical part dropped. Its
// size depends on the full 3D difference: for (3, 4, 0) the length is 5, so k = 500 gives 500 * 3
// / 5 = 300 along x and nothing makes up for the lost y share.
TEST_F(BikeRecord, DragTowardVelocity) {
    struct {
        float velocity[3];
        float target[3];
        float k;
        float force[3];
    } cases[] = {
        {{0.2f, 0, 0}, {0, 0, 0}, 1000, {0, 0, 0}},     // within 0.25 ft/s
        {{0, 0, 3}, {0, 0, 0}, 1000, {0, 0, -1000}},    // far: the full k
        {{0.75f, 0, 0}, {0, 0, 0}, 1000, {-400, 0, 0}}, // 0.5 above the dead band: s = 0.4
        {{0, 5, 0}, {0, 0, 0}, 1000, {0, 0, 0}},        // vertical difference only: no force
        {{3, 4, 0}, {0, 0, 0}, 500, {-300, 0, 0}},      // |d| 5 counts the vertical part
        {{1, 0, 1}, {1, 0, -1}, 2000, {0, 0, -2000}},   // toward a moving target
    };
    for (const auto& c : cases) {
        // A new body for each case starts with no force, so the value read is that of one call.
        dBodyID body = make_body(0, 0, 0);
        dBodySetLinearVel(body, c.velocity[0], c.velocity[1], c.velocity[2]);
        body_drag_toward_velocity(body, c.k, c.target);
        const dReal* f = dBodyGetForce(body);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(f[k], c.force[k], 1e-3);
    }
}

// A version without a known layout gives 0, so callers must check for that before using the size.
TEST(PackedStateSize, ByVersion) {
    EXPECT_EQ(packed_state_size(4), 26);
    EXPECT_EQ(packed_state_size(5), 39);
    EXPECT_EQ(packed_state_size(6), 0);
    EXPECT_EQ(packed_state_size(0), 0);
}

} // namespace
