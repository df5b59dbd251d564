// Bike against bike: joints for a rider's first contact of a tick and forces after it, the
// crash-immunity rules, the online flag, and the whole-bike bounds that skip far pairs without
// changing any result.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>

#include "bike/bike_internal.h"
#include "bike/world.h"
#include "ride_harness.h"
#include "terrain/terrain.h"

namespace {

// Stands bikes of one model on the default track, sets gaps and speeds, calls the collision
// routines directly and reads back the returned mask, joint counts, forces, contact ticks and
// crash immunity. No test here steps the world, so bikes stay where they were put between calls.
// Two pieces of shared state steer the results: race_state.current_tick decides whether a contact
// is a rider's first, and contact_joint_group holds the contact joints until a test empties it.
// Three tests check a pass against a plainer reference over random poses.
class BikePair : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ride_world_open()) GTEST_SKIP() << "no generated default track";
        for (int k = 0; k < 3; k++)
            bikes[k] = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z + 20 * k, 0);
        race_state.current_tick = 500;
    }
    void TearDown() override {
        // gtest runs TearDown even after SetUp has skipped, and then there may be no world to
        // close.
        if (physics_world) ride_world_close();
    }

    // Back to the design pose, facing heading, standing at (x, z) at rest.
    void place(Bike* bike, float x, float z, float heading) {
        bike_reset_pose(bike);
        // The design pose faces -z, so a heading h needs the yaw whose forward vector is (cos h,
        // sin h) in x and z. Heading 0 gives atan2(-1, 0), a quarter turn that points the bike
        // along +x; heading pi points it along -x.
        bike_rotate(bike, 0, 1, 0, atan2(-cos((double)heading), -sin((double)heading)));
        // The rotation turns positions about the origin, so it has to come before this move. The
        // point (x, z) is where the design origin lands, not the frame, and the ground height is
        // sampled at that point alone.
        bike_move(bike, x, terrain_height_at(current_terrain, x, z) + 0.5, z);
        // ODE keeps added forces until a step clears them, and force_on needs to start from zero.
        for (dBodyID body : bike->bodies) {
            dBodySetForce(body, 0, 0, 0);
            dBodySetTorque(body, 0, 0, 0);
        }
    }
    void set_speed(Bike* bike, double vx) {
        // The same velocity on each body moves the bike as one piece, with no strain on its own
        // joints.
        for (dBodyID body : bike->bodies) dBodySetLinearVel(body, vx, 0, 0);
    }
    Vec3 position(Bike* bike, int body) {
        return v3_from_dreal(dBodyGetPosition(bike->bodies[body]));
    }
    // Moves b along x so that part pb of b is gap ft ahead of (or behind) part pa of a.
    void put_apart(Bike* a, int pa, Bike* b, int pb, float gap) {
        // Only x changes. With a's part at 800, a gap of 1.5 and b's part at 804, b moves by -2.5
        // and its part ends at 801.5.
        float dx = position(a, pa).x + gap - position(b, pb).x;
        bike_move(b, dx, 0, 0);
    }
    int joints_on(Bike* bike) {
        int count = 0;
        // The bike's own joints count too, and one that links two of its bodies counts twice, so
        // compare differences and not totals.
        for (dBodyID body : bike->bodies) count += dBodyGetNumJoints(body);
        return count;
    }
    double force_on(Bike* bike) {
        double total = 0;
        for (dBodyID body : bike->bodies) {
            const dReal* f = dBodyGetForce(body);
            // Absolute values keep opposite pushes on two parts from cancelling to zero.
            total += fabs(f[0]) + fabs(f[1]) + fabs(f[2]);
        }
        return total;
    }

    Bike* bikes[3];
};

// A stands between B and C. C has touched nobody when it meets A, yet it still gets forces: one
// rider of the pair having used up his first contact is enough.
TEST_F(BikePair, ARidersFirstContactMakesJointsAndLaterOnesForces) {
    Bike *a = bikes[0], *b = bikes[1], *c = bikes[2];
    place(a, 800, ride_start_z, 0);
    place(b, 800, ride_start_z + 1.2f, 0);
    place(c, 800, ride_start_z - 1.2f, 0);
    int joints_b = joints_on(b), joints_c = joints_on(c);
    EXPECT_NE(bike_collide_bike(a, b, 0), 0);
    EXPECT_GT(joints_on(b), joints_b);
    EXPECT_EQ(force_on(b), 0);
    EXPECT_EQ(a->last_bike_contact_tick, 500);
    EXPECT_EQ(b->last_bike_contact_tick, 500);
    // A has had its contact this tick: C meets it with forces.
    EXPECT_NE(bike_collide_bike(a, c, 0), 0);
    EXPECT_EQ(joints_on(c), joints_c);
    EXPECT_GT(force_on(c), 0);
    EXPECT_EQ(c->last_bike_contact_tick, 500);
    dJointGroupEmpty(contact_joint_group);
    // Next tick the first contact makes joints again.
    race_state.current_tick = 501;
    EXPECT_NE(bike_collide_bike(a, c, 0), 0);
    EXPECT_GT(joints_on(c), joints_c);
    dJointGroupEmpty(contact_joint_group);
}

TEST_F(BikePair, HeadOnBothFastRidersMayStillCrashLater) {
    Bike *a = bikes[0], *b = bikes[1];
    place(a, 800, ride_start_z, 0);
    place(b, 810, ride_start_z, (float)M_PI);
    put_apart(a, BIKE_FRONT_WHEEL, b, BIKE_FRONT_WHEEL, 1.5f);
    set_speed(a, 12);
    set_speed(b, -12);
    // Starting from 50 shows that the old value is replaced by 192 and not added to.
    b->crash_immunity = 50;
    EXPECT_TRUE(bike_collide_bike(a, b, 0) & 2);
    EXPECT_EQ(a->crash_immunity, 192);
    EXPECT_EQ(b->crash_immunity, 192);
    dJointGroupEmpty(contact_joint_group);
}

// Only the first case changes anything: 12 against 6 gives 256 behind and -640 ahead. Slowing the
// rider ahead to 4, or having him already crashed, leaves the starting values 0 and -100.
TEST_F(BikePair, RunningIntoTheRiderAheadLeavesTheOneBehindUnprotected) {
    Bike *behind = bikes[0], *ahead = bikes[1];
    struct {
        float ahead_speed;
        int ahead_crashed;
        float behind_expected, ahead_expected;
    } cases[] = {{6, 0, 256, -640}, {4, 0, 0, -100}, {6, 1, 0, -100}};
    for (auto& c : cases) {
        place(behind, 800, ride_start_z, 0);
        place(ahead, 806, ride_start_z, 0);
        put_apart(behind, BIKE_FRONT_WHEEL, ahead, BIKE_REAR_WHEEL, 1.6f);
        set_speed(behind, 12);
        set_speed(ahead, c.ahead_speed);
        behind->crash_immunity = 0;
        ahead->crash_immunity = -100;
        ahead->crash_timer = c.ahead_crashed ? 300 : 0;
        // The bikes are used again for each case, so without a new tick the later cases would no
        // longer be first contacts.
        race_state.current_tick++;
        EXPECT_TRUE(bike_collide_bike(behind, ahead, 0) & 4);
        EXPECT_EQ(behind->crash_immunity, c.behind_expected);
        EXPECT_EQ(ahead->crash_immunity, c.ahead_expected);
        dJointGroupEmpty(contact_joint_group);
    }
}

TEST_F(BikePair, OnlineTheLocalRidersTailOnlyReportsTouchingAFrontEnd) {
    Bike *local = bikes[0], *other = bikes[1];
    place(local, 806, ride_start_z, 0);
    place(other, 800, ride_start_z, 0);
    // The negative gap puts the other bike's front wheel 1.6 behind the local rear wheel.
    put_apart(local, BIKE_REAR_WHEEL, other, BIKE_FRONT_WHEEL, -1.6f);
    dBodyID wheel = other->bodies[BIKE_FRONT_WHEEL];
    int before = dBodyGetNumJoints(wheel);
    EXPECT_TRUE(bike_collide_bike(local, other, 1) & 2);
    EXPECT_EQ(dBodyGetNumJoints(wheel), before);
    dJointGroupEmpty(contact_joint_group);
    // Nothing has moved, so the same touch is tested again with the flag off. The new tick makes
    // it a first contact, which is what lets it add joints.
    race_state.current_tick++;
    EXPECT_TRUE(bike_collide_bike(local, other, 0) & 2);
    EXPECT_GT(dBodyGetNumJoints(wheel), before);
    dJointGroupEmpty(contact_joint_group);
}

// What A's parts touch of B, every part tested, nothing acting: the pass without any bounds.
int32_t touched_everywhere(Bike* a, Bike* b) {
    // The order must follow the body indices, because parts[k] is posed from bodies[k] below.
    CollisionShape* parts[BIKE_BODY_COUNT] = {
        a->frame_shape,      a->front_wheel_shape, a->rear_wheel_shape, a->fork_upper_shape,
        a->fork_lower_shape, a->swingarm_shape,    a->rider_shape};
    int32_t hit = 0;
    for (int k = 0; k < BIKE_BODY_COUNT; k++) {
        PartPose pose;
        part_pose(a->bodies[k], &pose);
        // The mask tells which parts of B were touched; OR-ing the passes together drops which
        // part of A touched them.
        hit |= bike_collide_parts_with_shape(b, parts[k], a->bodies[k], pose.position,
                                             pose.rotation, SPHERE_REPORT, 0);
    }
    return hit;
}

TEST_F(BikePair, TheWholeBikeBoundsChangeNoResult) {
    Bike *a = bikes[0], *b = bikes[1];
    // The fixed seed repeats the same trials on each run, so a trial number in a failure can be
    // found again.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> offset(-9, 9), turn(-M_PI, M_PI), unit(0, 1);
    int touching = 0;
    for (int trial = 0; trial < 2000; trial++) {
        place(a, 800, ride_start_z, turn(random));
        place(b, 800 + offset(random), ride_start_z + offset(random), turn(random));
        bike_move(b, 0, 2 * unit(random) - 1, 0);
        // Sometimes a crashed rider tumbling well off his bike.
        if (unit(random) < 0.3f) {
            // Attaching to no bodies frees the rider without destroying the joint, and the reset
            // in the next place puts him back on. He then lands up to 4.5 away along x and z,
            // where bounds drawn around an upright bike would miss him.
            dJointAttach(b->joints[BIKE_RIDER_JOINT], 0, 0);
            const dReal* p = dBodyGetPosition(b->bodies[BIKE_RIDER]);
            dBodySetPosition(b->bodies[BIKE_RIDER], p[0] + offset(random) / 2, p[1],
                             p[2] + offset(random) / 2);
        }
        // This must run before the real call. It only reports, so both passes see the same poses.
        int32_t expected = touched_everywhere(a, b);
        race_state.current_tick++;
        ASSERT_EQ(bike_collide_bike(a, b, 0), expected) << "trial " << trial;
        dJointGroupEmpty(contact_joint_group);
        touching += expected != 0;
    }
    // Guards against an empty test: of the 2000 trials enough must touch, and enough must miss,
    // for both outcomes to be tried.
    EXPECT_GT(touching, 100);
    EXPECT_LT(touching, 1900);
}

TEST_F(BikePair, TheListPassStampsTheSameContactsAsPairByPair) {
    std::mt19937 random(8);
    std::uniform_real_distribution<float> offset(-4, 4);
    for (int trial = 0; trial < 50; trial++) {
        int32_t stamps[2][3];
        for (int way = 0; way < 2; way++) {
            // Both ways draw from a copy of the same generator state and so get the same three
            // placements. The copy is stored back after the second way, so that the next trial
            // draws new ones.
            std::mt19937 same = random;
            for (int k = 0; k < 3; k++) {
                place(bikes[k], 800 + offset(same), ride_start_z + offset(same), 0);
                // The tick is the same for both ways, so a stamp left by the first would make the
                // second start with its contacts used up.
                bikes[k]->last_bike_contact_tick = -1;
            }
            race_state.current_tick = 1000 + trial;
            if (way == 0) {
                bike_collide_bike_list(bikes, 3);
            } else {
                for (int i = 0; i < 3; i++)
                    for (int j = i + 1; j < 3; j++) bike_collide_bike(bikes[i], bikes[j], 0);
            }
            dJointGroupEmpty(contact_joint_group);
            for (int k = 0; k < 3; k++) stamps[way][k] = bikes[k]->last_bike_contact_tick;
            if (way == 1) random = same;
        }
        EXPECT_EQ(memcmp(stamps[0], stamps[1], sizeof stamps[0]), 0) << "trial " << trial;
    }
}

} // namespace

namespace {

// The terrain pass skips a part whose bounding sphere clears the ground under it; every part
// must still get one contact joint per sphere that touches, as if each sphere were tested.
TEST_F(BikePair, TheGroundPassJoinsEverySphereThatTouches) {
    Bike* bike = bikes[0];
    std::mt19937 random(21);
    std::uniform_real_distribution<float> turn(-M_PI, M_PI), lift(-2.5f, 1), spot(100, 1900);
    // The two wheels are left out. Shapes and body indices run in the same order, since both are
    // read with the same k.
    const int parts[5] = {BIKE_FRAME, BIKE_FORK_UPPER, BIKE_FORK_LOWER, BIKE_SWINGARM, BIKE_RIDER};
    CollisionShape* shapes[5] = {bike->frame_shape, bike->fork_upper_shape, bike->fork_lower_shape,
                                 bike->swingarm_shape, bike->rider_shape};
    int touching = 0;
    for (int trial = 0; trial < 300; trial++) {
        float x = spot(random), z = spot(random);
        place(bike, x, z, turn(random));
        // Tipped over about a random horizontal axis by up to a right angle.
        float a = turn(random);
        dMatrix3 tip;
        dRFromAxisAndAngle(tip, cos(a), 0, sin(a), turn(random) / 2);
        dVector3 centre;
        memcpy(centre, dBodyGetPosition(bike->bodies[BIKE_FRAME]), sizeof centre);
        for (dBodyID body : bike->bodies) {
            dMatrix3 turned;
            // The tip multiplies from the left, so it turns about a world axis whatever the bike's
            // heading. The product needs its own matrix because the body's rotation is still being
            // read.
            dMultiply0(turned, tip, dBodyGetRotation(body), 3, 3, 3);
            dBodySetRotation(body, turned);
            const dReal* p = dBodyGetPosition(body);
            // Positions swing about the frame's centre by the same tip, which keeps the parts in
            // place relative to each other. The frame's own arm is zero, so it stays put.
            dVector3 arm = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2], 0}, moved;
            dMultiply0(moved, tip, arm, 3, 3, 1);
            dBodySetPosition(body, centre[0] + moved[0], centre[1] + moved[1],
                             centre[2] + moved[2]);
        }
        bike_move(bike, 0, lift(random), 0);
        bike->crash_immunity = -1; // no crash may change the pose between the counts
        int expected[5], before[5];
        for (int k = 0; k < 5; k++) {
            PartPose pose;
            part_pose(bike->bodies[parts[k]], &pose);
            // The loop reads the sphere centres, which must first be brought to this trial's pose.
            shape_place(shapes[k], pose.position, pose.rotation);
            expected[k] = 0;
            for (int32_t i = 0; i < shapes[k]->sphere_count; i++) {
                float point[3], normal[3], depth;
                expected[k] += sphere_terrain_deepest_contact(
                    current_terrain, shapes[k]->spheres[i].centre, shapes[k]->spheres[i].radius,
                    point, normal, &depth);
            }
            // The bike's own joints are on these bodies already, so only the increase is compared.
            before[k] = dBodyGetNumJoints(bike->bodies[parts[k]]);
        }
        bike_collide_terrain(bike);
        for (int k = 0; k < 5; k++) {
            ASSERT_EQ(dBodyGetNumJoints(bike->bodies[parts[k]]) - before[k], expected[k])
                << "trial " << trial << " part " << parts[k];
            touching += expected[k] > 0;
        }
        dJointGroupEmpty(contact_joint_group);
    }
    EXPECT_GT(touching, 100);
}

} // namespace
