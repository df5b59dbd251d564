// Foot-down and the rider's feet: when a foot goes down, the push upright and the realign, the
// foot targets on pegs and ground, and the loose feet of a crash.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bike/bike_internal.h"
#include "bike/world.h"
#include "ride_fixture.h"
#include "terrain/terrain.h"

namespace {

// The frame is leaned and given a speed by hand, wheel contacts are faked through their depths,
// and one foot function is called and its effect read back. A push shows up in the body force
// accumulators and a realign as a motor joint in the contact joint group, which a test must empty
// before it counts joints again. Foot targets and loose feet are compared with points worked out
// from the pegs, hips and terrain. Timing gates and the AI hook are globals that may point at a
// test's own data, so they are reset before the base teardown.
class FootDown : public OneRiderTest {
  protected:
    void TearDown() override {
        timing_gate_count = 0;
        timing_gates = NULL;
        bike_ai_hooks = BikeAiHooks{};
        OneRiderTest::TearDown();
    }

    dBodyID frame() { return bike->bodies[BIKE_FRAME]; }
    // Every body turned about the frame's forward axis so the frame leans by angle (left > 0).
    void lean_bike(double angle) {
        const dReal* r = dBodyGetRotation(frame());
        dMatrix3 turn, turned;
        // Forward is minus the third column of the rotation matrix. A positive turn about it tips
        // the bike to the right, so the angle is negated to make left positive.
        dRFromAxisAndAngle(turn, -r[2], -r[6], -r[10], -angle);
        // The turn stands on the left of the product, so it acts in world axes on top of the pose
        // the bike already has and keeps its heading.
        dMultiply0(turned, turn, r, 3, 3, 3);
        dBodySetRotation(frame(), turned);
    }
    void move_along(double speed) {
        const dReal* r = dBodyGetRotation(frame());
        dBodySetLinearVel(frame(), -r[2] * speed, -r[6] * speed, -r[10] * speed);
        // Clears any spin, so the frame's motion is purely along its forward axis.
        dBodySetAngularVel(frame(), 0, 0, 0);
    }
};

TEST_F(FootDown, WithoutAutoDabNoFootGoesDown) {
    bike_set_auto_dab(bike, 0);
    EXPECT_EQ(bike_should_dab(bike, 0), 0);
}

struct DabCase {
    const char* what;
    float speed, lean, throttle, immunity;
    int dabs;
};

class FootDownDecision : public FootDown, public ::testing::WithParamInterface<DabCase> {};

// The decision takes the speed squared, so a row of 20 ft/s passes 400. The lean is read back
// first, since a flipped sign or a wrong angle would make the rows meaningless. Immunity of -600
// lifts the top dab speed, so 74 ft/s still gets a foot down where 31 did not without it.
TEST_P(FootDownDecision, FollowsSpeedLeanAndThrottle) {
    const DabCase& c = GetParam();
    bike_set_auto_dab(bike, 1);
    bike->throttle = c.throttle;
    bike->clutch = 1;
    bike->crash_immunity = c.immunity;
    lean_bike(c.lean);
    EXPECT_NEAR(body_lean_angle(frame()), c.lean, 1e-4);
    EXPECT_EQ(bike_should_dab(bike, c.speed * c.speed), c.dabs) << c.what;
}

// At 20 ft/s the bike must lean (5 / 15) x pi / 4 = 0.2618 before a foot goes down.
INSTANTIATE_TEST_SUITE_P(
    Cases, FootDownDecision,
    ::testing::Values(DabCase{"20 ft/s upright", 20, 0.25f, 0, 0, 0},
                      DabCase{"20 ft/s leaning", 20, 0.27f, 0, 0, 1},
                      DabCase{"above the top dab speed", 31, 1.0f, 0, 0, 0},
                      DabCase{"immune up to 75", 74, 1.0f, 0, -600, 1},
                      DabCase{"walking on the throttle", 4, 0, 1, 0, 1},
                      DabCase{"rolling on the throttle upright", 10, 0.1f, 1, 0, 0},
                      DabCase{"rolling on the throttle leaning", 10, 0.2f, 1, 0, 1}));

TEST_F(FootDown, StandingStillALittleLeanGetsASmallPushUpright) {
    bike->sit = 1;
    lean_bike(0.05);
    move_along(0);
    // ODE adds forces up until the next step, so old ones are cleared to leave just what the
    // support call adds.
    dBodySetForce(frame(), 0, 0, 0);
    dBodySetTorque(frame(), 0, 0, 0);
    bike->front_contact.depth = 0.1f;
    bike_dab_support(bike);
    // 400 x (0.05 x 32 / pi) x (0.05 / 0.25) = 40.7 lbf sideways, an eighth of it upward.
    float push = 400 * (0.05f * 32 / (float)M_PI) * 0.2f;
    const dReal* f = dBodyGetForce(frame());
    dVector3 local;
    dBodyVectorFromWorld(frame(), f[0], f[1], f[2], local);
    double up = f[1];
    // Taking the upward eighth, about 5 lbf, off the vertical part must leave a force as large as
    // the whole sideways push.
    EXPECT_NEAR(sqrt(f[0] * f[0] + f[2] * f[2] + (up - push / 8) * (up - push / 8)), push, 0.5);
    EXPECT_GT(local[0], 0); // toward the rider's right: against a lean to the left
    // One call brings the blend to 0.0625, so the foot is only starting on its way down.
    EXPECT_NEAR(bike->dab_blend, 8.0 / 128, 1e-6);
}

// The lean is far larger than in the standing case, yet the force must be exactly 0: the push is
// skipped, not merely scaled down.
TEST_F(FootDown, FastWithTheFrontEndOffItsLockTheFootDoesNotPush) {
    bike->sit = 1;
    bike->front_lock_load = 0;
    bike->front_contact.depth = bike->rear_contact.depth = 0.1f;
    lean_bike(0.3);
    move_along(8);
    dBodySetForce(frame(), 0, 0, 0);
    bike_dab_support(bike);
    const dReal* f = dBodyGetForce(frame());
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[2], 0);
}

// The realign replaces the push: a motor turns the frame at pi/2 rad/s, or at pi while the rider
// is immune, and both wheels are lifted to take the weight off the tyres. The direction depends on
// where the target lies, so only the size of the rate is checked here.
TEST_F(FootDown, AFallenBikeBeforeTheFinishPivotsTowardTheLineWithItsWeightLifted) {
    timing_gate_count = 1;
    bike->gate_count = 1;
    bike->sit = 1;
    bike_set_auto_align(bike, 1);
    bike->front_contact.depth = bike->rear_contact.depth = 0.1f;
    lean_bike(0.5);
    move_along(0);
    for (int immune = 0; immune < 2; immune++) {
        bike->crash_immunity = immune ? -10 : 0;
        for (int k : {BIKE_FRAME, BIKE_FRONT_WHEEL, BIKE_REAR_WHEEL})
            dBodySetForce(bike->bodies[k], 0, 0, 0);
        int before = dBodyGetNumJoints(frame());
        bike_dab_support(bike);
        ASSERT_EQ(dBodyGetNumJoints(frame()), before + 1);
        // ODE puts a newly attached joint at the head of the body's list, so index 0 is the motor
        // just made.
        dJointID motor = dBodyGetJoint(frame(), 0);
        ASSERT_EQ(dJointGetType(motor), dJointTypeAMotor);
        EXPECT_NEAR(fabs(dJointGetAMotorParam(motor, dParamVel)), immune ? M_PI : M_PI / 2, 1e-6);
        EXPECT_NEAR(dJointGetAMotorParam(motor, dParamFMax), 320 * bike->total_mass, 1e-3);
        // Each wheel gets this full amount; it is not shared between the two.
        double lift = 32 * bike->total_mass;
        EXPECT_NEAR(dBodyGetForce(bike->bodies[BIKE_REAR_WHEEL])[1], lift, 1e-3);
        EXPECT_NEAR(dBodyGetForce(bike->bodies[BIKE_FRONT_WHEEL])[1], lift, 1e-3);
        // No push that tick.
        EXPECT_EQ(dBodyGetForce(frame())[0], 0);
        // Destroys the motor, so the second round counts its joints from the same starting point.
        dJointGroupEmpty(contact_joint_group);
    }
}

// Where the AI's hook points; the frame stands still, so a point is one side of it or the other.
float line_point[3];
// The hook is a plain function pointer and cannot capture anything, so the target reaches it
// through a global.
void line_target_at_line_point(Bike*, float out[3]) {
    memcpy(out, line_point, sizeof line_point);
}

// Four calls cover both sides with both sources of the target. Aiming right through the AI sets
// the reference rate, and the other three must match it exactly or be its exact negative, so side
// and source affect nothing but the sign.
TEST_F(FootDown, TheRealignTurnsTowardTheAiLineOrWithoutTheAiTowardTheNextGate) {
    TimingGate gate = {};
    timing_gates = &gate;
    timing_gate_count = 1;
    bike->gate_count = 1;
    bike->sit = 1;
    bike_set_auto_align(bike, 1);
    bike->front_contact.depth = bike->rear_contact.depth = 0.1f;
    lean_bike(0.5);
    move_along(0);
    const dReal* p = dBodyGetPosition(frame());
    const dReal* r = dBodyGetRotation(frame());
    // The turn rate of the pivot toward a point 20 ft to the frame's side (+1 right, -1 left).
    auto pivot_rate = [&](int side, int with_ai) {
        float aim[3], away[3]; // the one not asked for points the other way
        for (int k = 0; k < 3; k++) {
            // Elements 0, 4 and 8 of the matrix form its first column, the frame's right-hand
            // axis.
            aim[k] = (float)(p[k] + side * 20 * r[4 * k]);
            away[k] = (float)(p[k] - side * 20 * r[4 * k]);
        }
        // The source that should be ignored points to the opposite side, so using it would flip
        // the sign of the rate and fail the comparison.
        const float* to_line = with_ai ? aim : away;
        const float* to_gate = with_ai ? away : aim;
        memcpy(line_point, to_line, sizeof line_point);
        gate.x = to_gate[0];
        gate.y = to_gate[1];
        gate.z = to_gate[2];
        // Without a hook the realign has to fall back on the next gate.
        bike_ai_hooks.line_target = with_ai ? line_target_at_line_point : NULL;
        int before = dBodyGetNumJoints(frame());
        bike_dab_support(bike);
        EXPECT_EQ(dBodyGetNumJoints(frame()), before + 1);
        double rate = dJointGetAMotorParam(dBodyGetJoint(frame(), 0), dParamVel);
        dJointGroupEmpty(contact_joint_group);
        return rate;
    };
    double right = pivot_rate(1, 1);
    EXPECT_NEAR(fabs(right), M_PI / 2, 1e-6);
    EXPECT_EQ(pivot_rate(-1, 1), -right);
    EXPECT_EQ(pivot_rate(1, 0), right);
    EXPECT_EQ(pivot_rate(-1, 0), -right);
}

// The peg points are in the frame's own axes, so with the bike leaned the targets must follow it.
// A weight of 0 marks a foot that is not on the ground.
TEST_F(FootDown, WithoutADabTheFeetAreOnThePegs) {
    bike->dab_blend = 0;
    lean_bike(0.3);
    float left[3], right[3], wl, wr;
    compute_rider_foot_targets(bike, left, &wl, right, &wr);
    const float* pegs = &bike->definition.peg_points[0][0];
    dVector3 peg;
    dBodyGetRelPointPos(frame(), pegs[0], pegs[1], pegs[2], peg);
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(left[i], (float)peg[i]);
    EXPECT_EQ(wl, 0);
    EXPECT_EQ(wr, 0);
}

TEST_F(FootDown, DabbingUprightBothFeetGoDownOutsideTheHips) {
    bike->dab_blend = 1;
    move_along(3); // g = 0.2: level with the hips
    float feet[2][3], weight[2];
    compute_rider_foot_targets(bike, feet[0], &weight[0], feet[1], &weight[1]);
    const BikeDefinition* d = &bike->definition;
    dVector3 hips[2];
    for (int k = 0; k < 2; k++) {
        dBodyGetRelPointPos(bike->bodies[BIKE_RIDER], d->hip_points[k][0], d->hip_points[k][1],
                            d->hip_points[k][2], hips[k]);
        EXPECT_EQ(weight[k], 1);
        // A planted foot sits 0.125 ft above the terrain at its own x and z, not at the height
        // under the bike.
        EXPECT_NEAR(feet[k][1], terrain_height_at(current_terrain, feet[k][0], feet[k][2]) + 0.125f,
                    1e-4);
    }
    // Half the hip spacing further out than each hip, along the line of the hips.
    for (int k = 0; k < 2; k++) {
        // Continues the line from the other hip through this one by half their distance. With hips
        // 0.6 ft apart, each foot lands 0.3 ft outside its hip and the feet are 1.2 ft apart.
        double out_x = hips[k][0] + 0.5 * (hips[k][0] - hips[1 - k][0]);
        double out_z = hips[k][2] + 0.5 * (hips[k][2] - hips[1 - k][2]);
        EXPECT_NEAR(feet[k][0], out_x, 1e-3);
        EXPECT_NEAR(feet[k][2], out_z, 1e-3);
    }
}

// Both feet have a full blend, but the lean keeps the foot on the high side at weight 0.
TEST_F(FootDown, LeaningLeftOnlyTheLeftFootGoesDown) {
    bike->dab_blend = 1;
    lean_bike(0.2);
    float left[3], right[3], wl, wr;
    compute_rider_foot_targets(bike, left, &wl, right, &wr);
    EXPECT_EQ(wl, 1);
    EXPECT_EQ(wr, 0);
    EXPECT_NEAR(left[1], terrain_height_at(current_terrain, left[0], left[2]) + 0.125f, 1e-4);
}

// At 20 ft/s downward a foot falls 20 / 128 = 0.16 ft in a tick, from 0.3 to 0.14 ft above the
// ground. That is below the 0.25 ft at which a loose foot rests, so it is set to that height and
// loses all its velocity.
TEST_F(FootDown, ALooseFootDroppedOnTheGroundStopsThere) {
    bike->crash_timer = 400;
    float* p = bike->feet[0].position;
    float* v = bike->feet[0].velocity;
    // Just under its hip, so the leg and the hip plane leave it alone.
    const BikeDefinition* d = &bike->definition;
    dVector3 hip;
    dBodyGetRelPointPos(bike->bodies[BIKE_RIDER], d->hip_points[0][0], d->hip_points[0][1],
                        d->hip_points[0][2], hip);
    float ground = terrain_height_at(current_terrain, (float)hip[0], (float)hip[2]);
    // The rider crouched low, his hip 1.4 ft up: the foot is within reach of it.
    dBodyID rider = bike->bodies[BIKE_RIDER];
    const dReal* at = dBodyGetPosition(rider);
    // Moves the rider by the gap between the wanted and the present hip height, which puts the hip
    // exactly 1.4 ft above the ground.
    dBodySetPosition(rider, at[0], at[1] + (ground + 1.4 - hip[1]), at[2]);
    hip[1] = ground + 1.4;
    p[0] = (float)hip[0];
    p[2] = (float)hip[2];
    p[1] = ground + 0.3f;
    v[0] = v[2] = 0;
    v[1] = -20;
    bike_update_feet(bike);
    EXPECT_FLOAT_EQ(p[1], terrain_height_at(current_terrain, p[0], p[2]) + 0.25f);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 0);
}

// The foot starts 10 ft from the anchor along z with a limit of 3, so it is pulled in from 40 to
// 33. Its velocity along the leg is replaced by that of the body, while the sideways part stays. A
// foot 2 ft away is inside the limit and keeps both position and velocity.
TEST_F(FootDown, ALegIsNeverLongerThanThighAndShin) {
    dBodyID rider = bike->bodies[BIKE_RIDER];
    dBodySetLinearVel(rider, 0, 0, 0);
    dBodySetAngularVel(rider, 0, 0, 0);
    const float anchor[3] = {10, 20, 30};
    float foot[3] = {10, 20, 40}, velocity[3] = {1, 2, 3};
    constrain_foot_distance(rider, anchor, 3, foot, velocity);
    EXPECT_FLOAT_EQ(foot[2], 33);
    EXPECT_FLOAT_EQ(velocity[2], 0); // along the leg it moves with the resting body
    EXPECT_FLOAT_EQ(velocity[0], 1);
    float inside[3] = {10, 20, 32}, still[3] = {1, 2, 3};
    constrain_foot_distance(rider, anchor, 3, inside, still);
    EXPECT_FLOAT_EQ(inside[2], 32);
    EXPECT_FLOAT_EQ(still[2], 3);
}

// With 96 ticks of the crash left, the target lies halfway between a point spread out from the peg
// and the loose foot; at 200 it is the loose foot itself. Both weights are 1 although the dab
// blend is 0.
TEST_F(FootDown, NearTheEndOfACrashTheTargetsSlideBackFromTheLooseFeet) {
    bike->crash_timer = 96;
    bike->dab_blend = 0;
    for (int k = 0; k < 2; k++) {
        // A position this far away makes the loose foot's share of the mix stand out: half of it
        // alone is 2500.
        bike->feet[k].position[0] = 5000;
        bike->feet[k].position[1] = 0;
        bike->feet[k].position[2] = 0;
    }
    const float* peg = bike->definition.peg_points[1];
    dVector3 spread; // a = 0.25, b = 1, c = 1
    dBodyGetRelPointPos(frame(), peg[0] + 0.25f, peg[1] + 1.75f, peg[2] + 1, spread);
    float left[3], right[3], wl, wr;
    compute_rider_foot_targets(bike, left, &wl, right, &wr);
    EXPECT_NEAR(right[0], 0.5 * (spread[0] + 5000), 1e-2);
    EXPECT_NEAR(right[1], 0.5 * spread[1], 1e-3);
    EXPECT_EQ(wl, 1);
    EXPECT_EQ(wr, 1);
    bike->crash_timer = 200;
    // The weights may be left out by passing NULL.
    compute_rider_foot_targets(bike, left, NULL, right, NULL);
    EXPECT_FLOAT_EQ(right[0], 5000);
}

} // namespace
