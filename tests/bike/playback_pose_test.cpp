// Played-back riders: a sleeping bike placed on its record with the velocities between the
// history records, lifted out of the ground, crashing and getting back on as the records say;
// an awake bike pulled toward the record with the gains of its wake level and driven by the
// record's inputs.
#include <gtest/gtest.h>
#include <math.h>

#include "packed_state_fixture.h"

namespace {

// Checks what bike_apply_packed_state does to a played-back bike. One bike is posed by hand and
// packed into records; a second one receives them and its bodies, joints, feet and inputs are
// compared with the decoded record or with worked numbers. The first group keeps the receiving
// bike asleep, so a record places it outright; the second wakes it, so a record only adds force
// and torque and sets inputs. No world step runs here, so what is read back is the work of the
// calls alone.
const double S = 1024.0;

// The records of a recorded bike (posed by hand between them) and a played-back bike.
class PlaybackPose : public PackedStateTest {
  protected:
    // With physics disabled on the shown bike, apply places it on the record. DrivenPlayback
    // enables physics again to reach the other path.
    void SetUp() override {
        PackedStateTest::SetUp();
        recorded = bike_at(S / 2, 5, S / 2);
        shown = make_bike();
        bike_disable_physics(shown);
    }
    PackedRiderState record() { return pack(recorded); }
    // Decoding gives the values that survived packing, so positions can be compared to 1e-9
    // without allowing for the rounding of the record. The 5 is the version of the packed format,
    // the same one apply passes.
    DecodedRiderState decoded(const PackedRiderState& r) {
        DecodedRiderState d;
        packed_state_decode(shown, &r, 5, &d);
        return d;
    }
    static void expect_vec(const dReal* v, double x, double y, double z, double tolerance,
                           const char* what) {
        EXPECT_NEAR(v[0], x, tolerance) << what;
        EXPECT_NEAR(v[1], y, tolerance) << what;
        EXPECT_NEAR(v[2], z, tolerance) << what;
    }
    // target is the state to show; earlier and later, ticks apart, serve for the velocity between
    // records.
    void apply(const PackedRiderState& target, const PackedRiderState& earlier,
               const PackedRiderState& later, int32_t ticks) {
        bike_apply_packed_state(shown, &target, &earlier, &later, ticks, 5);
    }
    // The same record on both sides means no displacement, so the placed bike comes out at rest.
    void apply(const PackedRiderState& only) { apply(only, only, only, 1); }

    Bike* recorded = nullptr;
    Bike* shown = nullptr;
};

TEST_F(PlaybackPose, PlacedBikeMovesAtTheVelocityBetweenItsRecords) {
    PackedRiderState earlier = record();
    bike_move(recorded, 0.5, 0.25, -2);
    PackedRiderState later = record();
    apply(later, earlier, later, 4);

    // Four ticks between the records: 32 times the displacement per second, for every body.
    for (int b = 0; b < BIKE_BODY_COUNT; b++) {
        expect_vec(dBodyGetLinearVel(shown->bodies[b]), 16, 8, -64, 0.01, "linear");
        expect_vec(dBodyGetAngularVel(shown->bodies[b]), 0, 0, 0, 0.05, "angular");
    }
    // The frame must sit on the decoded target itself; the velocity from the two neighbours does
    // not carry it any further.
    DecodedRiderState d = decoded(later);
    expect_vec(dBodyGetPosition(shown->bodies[BIKE_FRAME]), d.frame_position[0],
               d.frame_position[1], d.frame_position[2], 1e-9, "frame");
    EXPECT_EQ(shown->crash_timer, 0);
}

TEST_F(PlaybackPose, PlacedBikeTurnsAtTheRateBetweenItsRecords) {
    PackedRiderState earlier = record();
    // Only the heading may differ between the two records. The pose is reset, turned, and then
    // moved until the frame is back at (512, 5, 512), as otherwise the change of place would show
    // up as linear velocity.
    bike_reset_pose(recorded);
    bike_rotate(recorded, 0, 1, 0, 0.1);
    const dReal* f = dBodyGetPosition(recorded->bodies[BIKE_FRAME]);
    bike_move(recorded, S / 2 - f[0], 5 - f[1], S / 2 - f[2]);
    PackedRiderState later = record();
    apply(later, earlier, later, 2);
    // 0.1 rad in two ticks.
    expect_vec(dBodyGetAngularVel(shown->bodies[BIKE_FRAME]), 0, 6.4, 0, 0.05, "frame");
    // The bike turns as one rigid piece, so the rider has the frame's rate: 0.1 rad in 2/128 s is
    // 6.4 rad/s.
    expect_vec(dBodyGetAngularVel(shown->bodies[BIKE_RIDER]), 0, 6.4, 0, 0.05, "rider");
}

TEST_F(PlaybackPose, OneRecordAndNoTicksBetweenGiveRest) {
    PackedRiderState only = record();
    // A speed left over from before shows that rest is written, not just left alone. With zero
    // ticks there is no time to divide by, and the result has to be exactly 0.
    dBodySetLinearVel(shown->bodies[BIKE_FRAME], 5, 5, 5);
    apply(only, only, only, 0);
    expect_vec(dBodyGetLinearVel(shown->bodies[BIKE_FRAME]), 0, 0, 0, 0, "frame");
    expect_vec(dBodyGetAngularVel(shown->bodies[BIKE_FRAME]), 0, 0, 0, 0, "frame");
}

TEST_F(PlaybackPose, PlacedBikeIsLiftedOutOfTheGround) {
    // The design ground 0.5 ft under the terrain: the rear tyre's low point is 0.21 ft deep.
    place_frame_at(recorded, S / 2, ground_height - 0.5 + 1.98, S / 2);
    PackedRiderState low = record();
    apply(low);
    float r = shown->rear_contact.ring_radius;
    const dReal* rear = dBodyGetPosition(shown->bodies[BIKE_REAR_WHEEL]);
    // The lift ends with the low point of the rear wheel's ring at ground level, neither below it
    // nor hovering above.
    EXPECT_NEAR(rear[1] - r, ground_height, 1e-4);
    // Every body rises by what the same record placed without the lift lacks.
    Bike* unlifted = make_bike();
    // A third bike takes the same record through bike_unpack_state, which does not lift, and so
    // shows where the record alone would put the bodies.
    bike_unpack_state(unlifted, &low, 5);
    dVector3 down;
    // The ring's low point is found by going one ring radius along the frame's own downward axis
    // from the wheel centre, so it follows the lean of the frame.
    dBodyVectorToWorld(unlifted->bodies[BIKE_FRAME], 0, -r, 0, down);
    double depth =
        ground_height - (dBodyGetPosition(unlifted->bodies[BIKE_REAR_WHEEL])[1] + down[1]);
    EXPECT_NEAR(depth, 0.21, 0.01);
    // The lift is one height for the whole bike. Raising the wheel alone would pull the bodies
    // apart at their joints.
    for (int b = 0; b < BIKE_BODY_COUNT; b++)
        EXPECT_NEAR(dBodyGetPosition(shown->bodies[b])[1] -
                        dBodyGetPosition(unlifted->bodies[b])[1],
                    depth, 1e-5);

    // Standing clear of the ground it stays where the record says.
    place_frame_at(recorded, S / 2, ground_height + 1.98, S / 2);
    // Exact equality is meant: a bike clear of the ground must not be shifted even by a rounding
    // error.
    PackedRiderState clear = record();
    apply(clear);
    EXPECT_EQ(dBodyGetPosition(shown->bodies[BIKE_FRAME])[1], decoded(clear).frame_position[1]);
}

TEST_F(PlaybackPose, ARecordedCrashDetachesTheRiderAndPlacesTheFeetOnce) {
    PackedRiderState riding = record();
    apply(riding);
    bike_move(recorded, 0, 0, -1);
    recorded->crash_timer = 300;
    PackedRiderState crashed = record();
    // The first record with a crash after one without it is what detaches the rider and places the
    // feet. The bike moved 1 ft in two ticks, hence the -64 ft/s expected of the foot below.
    apply(crashed, riding, crashed, 2);

    // The timer reads back as 128 and not 300, so the record does not keep the full count of a
    // long crash.
    EXPECT_EQ(shown->crash_timer, 128);
    EXPECT_EQ(dJointGetBody(shown->joints[BIKE_RIDER_JOINT], 0), nullptr);
    // One application moves the blend by 1/16.
    EXPECT_FLOAT_EQ(shown->dab_blend, 0.0625f);
    // The feet went onto the riding targets before the dab pose began to blend in.
    float left[3], right[3];
    // The foot targets depend on the crash timer and the blend, so both are put back to their
    // riding values to recompute what the feet were given, then restored for the next apply to
    // find the bike still crashed.
    shown->crash_timer = 0;
    shown->dab_blend = 0;
    compute_rider_foot_targets(shown, left, NULL, right, NULL);
    shown->crash_timer = 128;
    shown->dab_blend = 0.0625f;
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(shown->feet[0].position[i], left[i]);
        EXPECT_FLOAT_EQ(shown->feet[1].position[i], right[i]);
    }
    dVector3 v;
    // A foot leaves with the velocity of the rider's body at that point, so it flies on with the
    // rider.
    dBodyGetPointVel(shown->bodies[BIKE_RIDER], left[0], left[1], left[2], v);
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(shown->feet[0].velocity[i], (float)v[i]);
    EXPECT_NEAR(shown->feet[0].velocity[2], -64, 0.01);

    // Still crashed: the loose feet are the feet's own business now.
    shown->feet[0].position[1] = 123;
    apply(crashed);
    EXPECT_EQ(shown->feet[0].position[1], 123);
    EXPECT_FLOAT_EQ(shown->dab_blend, 0.125f);

    // Riding again: on the joint, with the recorded rider pose.
    recorded->crash_timer = 0;
    PackedRiderState back = record();
    apply(back);
    EXPECT_EQ(shown->crash_timer, 0);
    EXPECT_EQ(dJointGetBody(shown->joints[BIKE_RIDER_JOINT], 0), shown->bodies[BIKE_RIDER]);
    DecodedRiderState d = decoded(back);
    // The rider offset is added to the frame position in world axes, without turning it by the
    // frame.
    expect_vec(dBodyGetPosition(shown->bodies[BIKE_RIDER]), d.frame_position[0] + d.rider_offset[0],
               d.frame_position[1] + d.rider_offset[1], d.frame_position[2] + d.rider_offset[2],
               1e-9, "rider");
}

TEST_F(PlaybackPose, TheDabBitBlendsTheDabPoseIn) {
    recorded->dab_blend = 1;
    PackedRiderState dabbing = record();
    apply(dabbing);
    EXPECT_FLOAT_EQ(shown->dab_blend, 0.0625f);
    // Twenty more steps of 1/16 would reach 1.3125, so the blend must stop at 1.
    for (int k = 0; k < 20; k++) apply(dabbing);
    EXPECT_EQ(shown->dab_blend, 1.0f);
    recorded->dab_blend = 0;
    // A record without the dab bit leaves the blend where it is: applying records raises it but
    // does not lower it.
    shown->dab_blend = 0.5f;
    PackedRiderState upright = record();
    apply(upright);
    EXPECT_EQ(shown->dab_blend, 0.5f);
}

// An awake bike standing where it is, the record's frame 0.05 ft to its right and at rest.
class DrivenPlayback : public PlaybackPose {
  protected:
    // The record is applied while the bike still sleeps, which puts it exactly on the target. Only
    // then is it shifted and woken, with all velocities cleared so that damping adds nothing to
    // the forces measured.
    void SetUp() override {
        PlaybackPose::SetUp();
        target = record();
        apply(target);
        bike_move(shown, -0.05, 0, 0);
        for (int b = 0; b < BIKE_BODY_COUNT; b++) {
            dBodySetLinearVel(shown->bodies[b], 0, 0, 0);
            dBodySetAngularVel(shown->bodies[b], 0, 0, 0);
        }
        bike_enable_physics(shown);
    }
    // Positive when the record lies toward +x, which is also the sign of the pull.
    double offset_x() {
        return decoded(target).frame_position[0] - dBodyGetPosition(shown->bodies[BIKE_FRAME])[0];
    }
    // ODE sums forces until a world step clears them. As none runs here, a test that applies twice
    // must zero the force in between.
    const dReal* frame_force() { return dBodyGetForce(shown->bodies[BIKE_FRAME]); }
    PackedRiderState target;
};

TEST_F(DrivenPlayback, StiffnessRisesAsTheWakeLevelFalls) {
    // The values lie on two slopes: 20000 per unit of wake level from 0.75 down to 0.5, then 90000
    // below it. At 0.6 that is 0.15 * 20000 = 3000, at 0.26 it is 5000 + 0.24 * 90000 = 26600.
    const std::pair<float, double> cases[] = {{1.0f, 0},     {0.8f, 0},    {0.75f, 0},
                                              {0.6f, 3000},  {0.5f, 5000}, {0.3f, 23000},
                                              {0.26f, 26600}};
    for (auto [wake, stiffness] : cases) {
        dBodySetForce(shown->bodies[BIKE_FRAME], 0, 0, 0);
        shown->wake_level = wake;
        double dx = offset_x();
        apply(target);
        // With the offset of about 0.05 ft the largest pull is near 1330, under the cap of 2500
        // that the next test reaches. The added 1e-9 keeps a tolerance for the cases of zero
        // stiffness.
        EXPECT_NEAR(frame_force()[0], stiffness * dx, 1e-3 * stiffness + 1e-9) << wake;
        EXPECT_NEAR(frame_force()[1], 0, 2.0) << wake;
        for (int b = 1; b < BIKE_BODY_COUNT; b++)
            EXPECT_EQ(dBodyGetForce(shown->bodies[b])[0], 0) << "only the frame is pulled";
    }
}

TEST_F(DrivenPlayback, DampingAndTheCap) {
    shown->wake_level = 0.6f;
    // Moved onto the record first, the frame has no offset to pull on, so the 1 ft/s alone gives
    // the -300.
    bike_move(shown, offset_x(), 0, 0);
    dBodySetLinearVel(shown->bodies[BIKE_FRAME], 1, 0, 0);
    apply(target);
    EXPECT_NEAR(frame_force()[0], -300, 0.5);

    dBodySetForce(shown->bodies[BIKE_FRAME], 0, 0, 0);
    dBodySetLinearVel(shown->bodies[BIKE_FRAME], 0, 0, 0);
    // 1 ft off at a stiffness of 23000 would ask for 23000; the force is cut to 2500.
    bike_move(shown, -1, 0, 0);
    shown->wake_level = 0.3f;
    apply(target);
    EXPECT_NEAR(frame_force()[0], 2500, 0.5);
}

TEST_F(DrivenPlayback, TorqueTurnsTheFrameBackToTheRecord) {
    shown->wake_level = 0.6f;
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 1, 0, 0.01);
    dBodySetRotation(shown->bodies[BIKE_FRAME], r);
    apply(target);
    const dReal* t = dBodyGetTorque(shown->bodies[BIKE_FRAME]);
    // 0.01 rad at the stiffness of 3000 gives 30, against the turn. The wide tolerance leaves room
    // for the rounding of the recorded rotation.
    EXPECT_NEAR(t[1], -30, 1.0);
    EXPECT_NEAR(t[0], 0, 1.0);
    EXPECT_NEAR(t[2], 0, 1.0);
}

TEST_F(DrivenPlayback, TheRecordsInputsDriveTheBike) {
    recorded->gear = 3;
    recorded->throttle = 0.6f;
    recorded->dab_blend = 1;
    recorded->crank_speed = 600;
    // The rider half a foot ahead of the seat: leaning forward.
    const dReal* p = dBodyGetPosition(recorded->bodies[BIKE_RIDER]);
    dBodySetPosition(recorded->bodies[BIKE_RIDER], p[0], p[1], p[2] - 0.5);
    PackedRiderState leaning = record();
    shown->wake_level = 1;
    apply(leaning);
    EXPECT_EQ(shown->gear, 3);
    EXPECT_FLOAT_EQ(shown->throttle, 0.6f);
    // The dab in the record arrives as a full sit input.
    EXPECT_EQ(shown->sit, 1.0f);
    EXPECT_NEAR(shown->lean, -0.5, 1e-3);
    EXPECT_NEAR(shown->crank_speed, 600, 0.1);
    dJointID steering = shown->joints[BIKE_STEERING];
    // Steering is a damped pull toward the recorded angle: a quarter of the angle still missing
    // less the present hinge rate. The joint can be read after apply because no step has moved it.
    double expected = 0.25 * (decoded(leaning).steering_angle - dJointGetHingeAngle(steering) -
                              dJointGetHingeAngleRate(steering));
    EXPECT_NEAR(shown->steer, expected, 1e-6);
    EXPECT_EQ(dBodyGetForce(shown->bodies[BIKE_FRAME])[0], 0) << "free while fully awake";
}

TEST_F(DrivenPlayback, ARecordedCrashThrowsTheDrivenRiderOff) {
    recorded->crash_timer = 40;
    PackedRiderState crashed = record();
    shown->wake_level = 0.9f;
    shown->lean = 0.7f;
    apply(crashed);
    // The expected level is worked out in whole numbers: (600 - 15) / 127 gives 4. The formula
    // maps timers of 1 to 128 onto levels 0 to 15, so the timer comes back coarser than it was
    // recorded.
    EXPECT_EQ(shown->crash_timer, packed_crash_timer((40 * 15 - 15) / 127));
    EXPECT_EQ(dJointGetBody(shown->joints[BIKE_RIDER_JOINT], 0), nullptr);
    EXPECT_EQ(shown->throttle, 0);
    EXPECT_EQ(shown->sit, 0);
    EXPECT_EQ(shown->lean, 0);
    EXPECT_NE(shown->feet[0].position[0], 0) << "feet put on their targets";

    recorded->crash_timer = 0;
    PackedRiderState riding = record();
    // The first record without a crash puts the rider back on the joint, on an awake bike as on a
    // sleeping one.
    apply(riding);
    EXPECT_EQ(shown->crash_timer, 0);
    EXPECT_EQ(dJointGetBody(shown->joints[BIKE_RIDER_JOINT], 0), shown->bodies[BIKE_RIDER]);
}

} // namespace
