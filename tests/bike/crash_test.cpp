// Crashes: the step's crash test and its thresholds, the crash delays, the crashed stage with
// its tethers, count-down and remount, the crashes contacts cause, and a played-back bike that
// wakes at speed without a stale jolt.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bike/bike_internal.h"
#include "bike/world.h"
#include "ride_fixture.h"
#include "terrain/terrain.h"

namespace {

// Drives the crash code of a single bike directly, one stage at a time. A test sets body
// velocities, ticks or the timer, calls the stage and reads the timer, the crash count or the
// joints. A crash sets the timer to 512 plus a delay from crash_delay_table and detaches the
// rider; bike_crashed_stage then counts it down, adds tethers and seats him again at zero. The
// delay table and contact_joint_group are shared globals, so the table is cleared in teardown, and
// tests empty the group before they count or make joints afresh.
class Crash : public OneRiderTest {
  protected:
    void TearDown() override {
        // Delays left in the table would lengthen the crashes of later tests, which expect exactly
        // 512.
        memset(crash_delay_table, 0, sizeof crash_delay_table);
        OneRiderTest::TearDown();
    }

    // Giving the bodies one common velocity leaves no speed between rider and bike, so a test can
    // provoke the jolt check without the relative speed check.
    void set_all_velocities(double vx, double vy, double vz) {
        for (dBodyID body : bike->bodies) {
            dBodySetLinearVel(body, vx, vy, vz);
            dBodySetAngularVel(body, 0, 0, 0);
        }
    }
    dBodyID rider() { return bike->bodies[BIKE_RIDER]; }
    dBodyID frame() { return bike->bodies[BIKE_FRAME]; }
};

// The rider's velocity changes by dv along x within four ticks, the frame going with him.
struct JoltCase {
    const char* what;
    // A fall that starts later than the last landing means the bike is still in the air.
    int32_t fall_start, land; // relative to now
    float dv;
    int crashes;
};

class CrashJolt : public Crash, public ::testing::WithParamInterface<JoltCase> {};

TEST_P(CrashJolt, ThrowsTheRiderOnlyPastTheTolerance) {
    const JoltCase& c = GetParam();
    // Time runs at 128 ticks a second: a fall from -95 to a landing at -5 is 90 ticks, about 0.7
    // s. The short hop, -60 to -5, lasts about 0.43 s and does not bring the tolerance down to 1.
    bike->fall_start_tick = 1000 + c.fall_start;
    bike->land_tick = 1000 + c.land;
    // A zeroed ring says the rider stood still four ticks ago, so his present velocity is the
    // whole change. Four ticks are 1/32 s, hence dv x 32 in ft/s^2.
    memset(bike->rider_velocity_ring, 0, sizeof bike->rider_velocity_ring);
    set_all_velocities(c.dv, 0, 0);
    bike_check_crash(bike);
    EXPECT_EQ(bike->crash_timer > 0, c.crashes) << c.what;
}

// 43 ft/s in four ticks is 1376 ft/s^2; with gravity it just passes the limit of tolerance 1.
// 0.7 s in the air: tolerance 1 for 0.125 s after the landing, 1.25 at 0.1875 s, 1.5 at 0.25 s.
INSTANTIATE_TEST_SUITE_P(Tolerances, CrashJolt,
                         ::testing::Values(JoltCase{"falling, 64.5", -10, -20, 64.5f, 1},
                                           JoltCase{"falling, 64.4", -10, -20, 64.4f, 0},
                                           JoltCase{"just landed, 43", -95, -5, 43.0f, 1},
                                           JoltCase{"just landed, 42.9", -95, -5, 42.9f, 0},
                                           JoltCase{"0.1875 s after, 54.5", -114, -24, 54.5f, 1},
                                           JoltCase{"0.1875 s after, 53", -114, -24, 53.0f, 0},
                                           JoltCase{"0.25 s after, 64.4", -122, -32, 64.4f, 0},
                                           JoltCase{"short hop landed, 43", -60, -5, 43.0f, 0}));

TEST_F(Crash, TooFastAgainstTheBikeThrowsTheRiderOff) {
    bike->fall_start_tick = 990; // in the air: tolerance 1.5, 46.5 ft/s
    bike->land_tick = 980;
    dBodySetLinearVel(rider(), 46, 0, 0);
    // Filling the ring with the present velocity removes any jolt, so what is left to judge is the
    // rider's speed against the bike. It must be refilled after each change of velocity.
    bike_fill_velocity_ring(bike);
    bike_check_crash(bike);
    EXPECT_EQ(bike->crash_timer, 0);
    dBodySetLinearVel(rider(), 47, 0, 0);
    bike_fill_velocity_ring(bike);
    bike_check_crash(bike);
    EXPECT_EQ(bike->crash_timer, 512);
}

TEST_F(Crash, AnImmuneRiderNeverCrashesByTheTests) {
    bike->crash_immunity = -1;
    // Both checks are provoked at once: a jolt of 500 ft/s against the empty ring, and a rider
    // moving about 640 ft/s relative to the frame. Negative immunity must suppress both.
    memset(bike->rider_velocity_ring, 0, sizeof bike->rider_velocity_ring);
    set_all_velocities(500, 0, 0);
    dBodySetLinearVel(rider(), 0, 400, 0);
    bike_check_crash(bike);
    EXPECT_EQ(bike->crash_timer, 0);
}

TEST_F(Crash, TheServersDelaysAddToTheTimerByCrashCount) {
    for (int n = 0; n < 16; n++) crash_delay_table[n] = 100 * (n + 1);
    // The first crash takes entry 0, 512 + 100 = 612, and the sixteenth takes entry 15, 512 + 1600
    // = 2112. Later crashes stay on the last entry rather than reading past the table.
    const int32_t expected[18] = {612,  712,  812,  912,  1012, 1112, 1212, 1312, 1412,
                                  1512, 1612, 1712, 1812, 1912, 2012, 2112, 2112, 2112};
    for (int n = 0; n < 18; n++) {
        bike->crash_timer = 0;
        bike_start_crash(bike);
        EXPECT_EQ(bike->crash_timer, expected[n]) << "crash " << n + 1;
        EXPECT_EQ(bike->crash_count, n + 1);
    }
    // ODE reports no body for a detached joint, so null here means the rider is off the bike.
    EXPECT_EQ(dJointGetBody(bike->joints[BIKE_RIDER_JOINT], 0), nullptr);
}

TEST_F(Crash, TheFeetLeaveFromTheirTargetsAtTheRidersSpeed) {
    dBodySetLinearVel(rider(), 10, 2, 0);
    float left[3], right[3];
    // The targets are computed while the rider is still seated, since they are what the crash must
    // copy into the feet.
    compute_rider_foot_targets(bike, left, NULL, right, NULL);
    bike_start_crash(bike);
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(bike->feet[0].position[i], left[i]);
        EXPECT_FLOAT_EQ(bike->feet[1].position[i], right[i]);
    }
    EXPECT_FLOAT_EQ(bike->feet[0].velocity[0], 10);
    EXPECT_FLOAT_EQ(bike->feet[1].velocity[1], 2);
}

TEST_F(Crash, TheTimerRunsOnlyOnceTheRiderRests) {
    bike_start_crash(bike);
    set_all_velocities(0, 0, 0);
    // At 3 ft/s the rider still counts as moving and the timer holds; at 1.9 ft/s it loses one
    // tick per call.
    dBodySetLinearVel(rider(), 3, 0, 0);
    bike_crashed_stage(bike);
    EXPECT_EQ(bike->crash_timer, 512);
    dBodySetLinearVel(rider(), 1.9, 0, 0);
    bike_crashed_stage(bike);
    EXPECT_EQ(bike->crash_timer, 511);
}

// Joints on the rider other than the detached rider joint: the tethers of this tick.
int rider_tethers(Bike* bike) {
    // ODE counts the joints attached to a body, so the detached rider joint does not show up here.
    return dBodyGetNumJoints(bike->bodies[BIKE_RIDER]);
}

TEST_F(Crash, TheTethersPullTheRestingRiderBackWithShrinkingSlack) {
    bike_start_crash(bike);
    set_all_velocities(0, 0, 0);
    // Slack at 511 is 5 x 383 / 384 = 4.987 ft: a rider 4.9 ft off the seat is left alone.
    dBodySetPosition(rider(), dBodyGetPosition(rider())[0], dBodyGetPosition(rider())[1] + 4.9,
                     dBodyGetPosition(rider())[2]);
    bike_crashed_stage(bike);
    EXPECT_EQ(bike->crash_timer, 511);
    EXPECT_EQ(rider_tethers(bike), 0);
    // The stage puts its tethers in the contact group, which has to be emptied between calls or
    // old tethers would be counted again.
    dJointGroupEmpty(contact_joint_group);
    // The rider is now 4.9 + 0.2 = 5.1 ft off the seat, beyond the slack, which has also shrunk a
    // little by this tick.
    dBodySetPosition(rider(), dBodyGetPosition(rider())[0], dBodyGetPosition(rider())[1] + 0.2,
                     dBodyGetPosition(rider())[2]);
    bike_crashed_stage(bike);
    EXPECT_EQ(rider_tethers(bike), 3);
    dJointGroupEmpty(contact_joint_group);
}

TEST_F(Crash, FromTick319TheUpperFootClimbsTowardItsPeg) {
    bike_start_crash(bike);
    set_all_velocities(0, 0, 0);
    // The feet start a crash with the rider's velocity; clearing the three floats means any speed
    // seen later was set by the climb.
    for (int foot = 0; foot < 2; foot++) memset(bike->feet[foot].velocity, 0, 12);
    // Set by hand to skip most of the count. The stage lowers the timer before acting on it, so
    // the two calls run at 320 and 319.
    bike->crash_timer = 321;
    bike_crashed_stage(bike); // 320
    EXPECT_EQ(bike->feet[1].velocity[0], 0);
    EXPECT_EQ(bike->feet[1].velocity[1], 0);
    bike_crashed_stage(bike); // 319: upright counts as leaning left, the right foot moves
    const float* v = bike->feet[1].velocity;
    float speed = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_GT(speed, 3.9f);
    EXPECT_LE(speed, 4.0001f);
    const float* peg = bike->definition.peg_points[1];
    dVector3 target;
    // The foot aims at a point 3 above the peg and 1 along z in the frame's own axes, not at the
    // peg itself.
    dBodyGetRelPointPos(frame(), peg[0], peg[1] + 3, peg[2] + 1, target);
    const float* f = bike->feet[1].position;
    float toward = 0;
    for (int i = 0; i < 3; i++) toward += v[i] * ((float)target[i] - f[i]);
    // A positive dot product shows the velocity has a part toward the target, without fixing its
    // exact direction.
    EXPECT_GT(toward, 0);
    EXPECT_EQ(bike->feet[0].velocity[1], 0);
    dJointGroupEmpty(contact_joint_group);
}

TEST_F(Crash, ReachingZeroPutsTheRiderBackOnTheSameTick) {
    bike_start_crash(bike);
    set_all_velocities(0, 0, 0);
    // Far from the seat, so the position checked below can only come from the remount.
    dBodySetPosition(rider(), 0, 50, 0);
    bike->crash_timer = 1;
    bike_crashed_stage(bike);
    EXPECT_EQ(bike->crash_timer, 0);
    EXPECT_EQ(bike->crash_count, 1);
    EXPECT_EQ(dJointGetBody(bike->joints[BIKE_RIDER_JOINT], 0), rider());
    const BikeDefinition* d = &bike->definition;
    dVector3 local;
    const dReal* p = dBodyGetPosition(rider());
    // Read in the frame's coordinates, the seated rider must be at the offset between the two
    // design positions, wherever the bike stands.
    dBodyGetPosRelPoint(frame(), p[0], p[1], p[2], local);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(local[i], d->rider_position[i] - d->frame_position[i], 1e-5);
    dJointGroupEmpty(contact_joint_group);
}

TEST_F(Crash, ATetherActsOnlyPastItsLength) {
    dBodyID a = frame(), b = rider();
    const float origin[3] = {0, 0, 0};
    // The rider may already have joints, so the test compares against this count instead of zero.
    int before = dBodyGetNumJoints(b);
    const dReal* pa = dBodyGetPosition(a);
    const dReal* pb = dBodyGetPosition(b);
    float apart =
        (float)sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                    (pa[2] - pb[2]) * (pa[2] - pb[2]));
    // Both anchors are body origins, so the distance to beat is exactly apart: 0.01 more slack
    // adds no joint, 0.01 less adds one.
    tether_bodies(a, origin, b, origin, apart + 0.01f);
    EXPECT_EQ(dBodyGetNumJoints(b), before);
    tether_bodies(a, origin, b, origin, apart - 0.01f);
    EXPECT_EQ(dBodyGetNumJoints(b), before + 1);
    dJointGroupEmpty(contact_joint_group);
}

// The rider's body lying on the ground, upright or on its back, sliding along x.
void lay_rider_on_ground(Bike* bike, int upside_down, double speed) {
    dBodyID rider = bike->bodies[BIKE_RIDER];
    const dReal* p = dBodyGetPosition(rider);
    double ground = terrain_height_at(current_terrain, (float)p[0], (float)p[2]);
    // Half a foot above the terrain is low enough for the body's spheres to reach into it.
    dBodySetPosition(rider, p[0], ground + 0.5, p[2]);
    dMatrix3 r;
    // Half a turn about z puts him on his back; a zero angle gives the identity and so undoes an
    // earlier turn.
    dRFromAxisAndAngle(r, 0, 0, 1, upside_down ? M_PI : 0);
    dBodySetRotation(rider, r);
    dBodySetLinearVel(rider, speed, 0, 0);
}

TEST_F(Crash, ARiderOnHisBackOnTheGroundCrashesOnlyWhenMoving) {
    lay_rider_on_ground(bike, 1, 4);
    bike_collide_terrain(bike);
    EXPECT_EQ(bike->crash_timer, 0);
    EXPECT_EQ(bike->trouble, 1);
    dJointGroupEmpty(contact_joint_group);
    // The three runs separate the two conditions: on his back at 4 ft/s and upright at 6 ft/s are
    // both harmless, and only the two together start a crash.
    lay_rider_on_ground(bike, 0, 6);
    bike_collide_terrain(bike);
    EXPECT_EQ(bike->crash_timer, 0);
    dJointGroupEmpty(contact_joint_group);
    lay_rider_on_ground(bike, 1, 6);
    bike_collide_terrain(bike);
    EXPECT_EQ(bike->crash_timer, 512);
    dJointGroupEmpty(contact_joint_group);
}

TEST_F(Crash, HittingAStatueFasterThan20FtPerSecondCrashes) {
    CollisionShape* wall = shape_instantiate("@generic_rider.shp");
    ASSERT_NE(wall, nullptr);
    const dReal* p = dBodyGetPosition(rider());
    // The statue is a second rider shape half a foot along x, close enough to overlap the rider
    // and in his path.
    const float at[3] = {(float)p[0] + 0.5f, (float)p[1], (float)p[2]};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    struct {
        float speed, immunity;
        int crashes;
    } cases[] = {{20, 0, 0}, {20.1f, 0, 1}, {30, -5, 0}};
    for (auto& c : cases) {
        bike->crash_timer = 0;
        bike->crash_immunity = c.immunity;
        dBodySetLinearVel(rider(), c.speed, 0, 0);
        int32_t hit = bike_collide_placed_shape(bike, wall, 0, at, identity);
        // Contact must be reported in each case, so a run without a crash cannot pass simply by
        // missing the statue.
        EXPECT_TRUE(hit & 64);
        EXPECT_EQ(bike->crash_timer > 0, c.crashes) << c.speed;
        dJointGroupEmpty(contact_joint_group);
    }
    mem_free(wall);
}

// A played-back bike is placed, asleep, at 80 ft/s; its ring still holds the velocities of
// when it last ran. Woken, its first step must not see 80 ft/s in four ticks as a jolt.
TEST_F(Crash, APlayedBackBikeWokenAtSpeedKeepsItsRider) {
    for (int way = 0; way < 2; way++) {
        bike->crash_timer = 0;
        bike_disable_physics(bike);
        set_all_velocities(80, 0, 0);
        memset(bike->rider_velocity_ring, 0, sizeof bike->rider_velocity_ring);
        if (way == 0)
            bike_wake_on_contact(bike);
        else
            bike_enable_physics(bike);
        // Without this a bike still asleep could pass the next check for the wrong reason.
        ASSERT_TRUE(bike_is_simulated(bike));
        bike_check_crash(bike);
        EXPECT_EQ(bike->crash_timer, 0) << (way ? "enabled" : "woken by contact");
        // The same jolt against the stale ring would have thrown him.
        memset(bike->rider_velocity_ring, 0, sizeof bike->rider_velocity_ring);
        // 80 ft/s in four ticks is 2560 ft/s^2, beyond even the 64.5 ft/s allowed at tolerance
        // 1.5, so this proves the check was active.
        bike_check_crash(bike);
        EXPECT_GT(bike->crash_timer, 0);
    }
}

} // namespace
