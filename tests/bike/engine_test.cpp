// The drive: torque lookup and the stop-wheelies engine rule, the clutch and drive line,
// automatic shifting and the brakes.
#include <gtest/gtest.h>
#include <math.h>

#include "bike_fixture.h"

namespace {

using Engine = BikeTest;

// A bike is put into one state by writing its fields, one drive or brake function runs, and what
// it leaves behind is compared with a value worked out in the test. Drive torque lands in the
// force accumulators of the ODE bodies, braking in the limit of a hinge motor, and a shift in the
// gear number. A world step empties those accumulators, so the torque checks read them straight
// after the stage; the last test alone steps the world. The engine stage overwrites the crank
// speed and angle, so expected values need the old ones saved first.
const double rpm_per_rad_s = 9.549296585513721;

// The crank stores its speed in rad/s, so 7500 rpm goes in as 7500 / 9.5493 = 785.4.
void set_rpm(Bike* bike, double rpm) {
    bike->crank_speed = (float)(rpm / rpm_per_rad_s);
}

// The table rows show the lookup: entries lie 500 rpm apart, so 7500 rpm is entry 15 and 6250
// falls halfway between 12 and 13. Speeds outside the table use its end entries, 0 for -3000 rpm
// and 49 for 30000. The throttle then mixes the closed and open curves in proportion.
TEST_F(Engine, TorqueLookup) {
    Bike* bike = make_bike("450uxf(2017)");
    const BikeDefinition* d = &bike->definition;
    // With the assists off, the stop-wheelies rule cannot zero the torque that the lookup is
    // checked for.
    bike->assist_flags = 0;
    struct {
        double rpm;
        float throttle;
        float torque;
    } cases[] = {
        {0, 0, d->closed_throttle_torque[0]},
        {0, 1, d->open_throttle_torque[0]},
        {-3000, 1, d->open_throttle_torque[0]},
        {30000, 0.25f,
         d->closed_throttle_torque[49] +
             (d->open_throttle_torque[49] - d->closed_throttle_torque[49]) * 0.25f},
        {6250, 0.5f,
         ((d->closed_throttle_torque[12] + d->closed_throttle_torque[13]) / 2 +
          (d->open_throttle_torque[12] + d->open_throttle_torque[13]) / 2) /
             2},
        {7500, 1, d->open_throttle_torque[15]},
    };
    for (const auto& c : cases) {
        set_rpm(bike, c.rpm);
        bike->throttle = c.throttle;
        EXPECT_NEAR(bike_get_engine_torque(bike), c.torque, 2e-4) << c.rpm;
    }
    set_rpm(bike, 7500);
    EXPECT_NEAR(bike_get_rpm(bike), 7500, 1e-3);
    // Exact equality holds only if the product is formed in double and rounded to float once at
    // the end.
    EXPECT_EQ(bike_get_rpm(bike), (float)(bike->crank_speed * rpm_per_rad_s));
}

// The pull is cut only with the setting at 3, the rear wheel loaded, the front wheel up and the
// nose not falling fast enough. The two rows at -0.03 and -0.05 rad/s bracket the pitch rate at
// which the pull comes back.
TEST_F(Engine, StopWheeliesEngineRule) {
    Bike* bike = make_bike("450uxf(2017)");
    dBodyID frame = bike->bodies[BIKE_FRAME];
    struct {
        int stop_wheelies;
        float front_depth, rear_depth;
        double pitch_rate; // about the frame's own x, positive nose up
        float throttle;
        bool pulls;
    } cases[] = {
        {3, 0, 0.1f, 0, 1, false},      // wheelie: no pull
        {3, 0, 0.1f, -0.03f, 1, false}, // nose dropping slowly: still none
        {3, 0, 0.1f, -0.05f, 1, true},  // nose coming down fast: the engine pulls
        {3, 0.1f, 0.1f, 0, 1, true},    // both wheels down
        {3, 0, 0, 0, 1, true},          // in the air
        {2, 0, 0.1f, 0, 1, true},       // front only: the engine rule is off
        {0, 0, 0.1f, 0, 1, true},       // off
    };
    for (const auto& c : cases) {
        bike_set_stop_wheelies(bike, c.stop_wheelies);
        bike->front_contact.depth = c.front_depth;
        bike->rear_contact.depth = c.rear_depth;
        // The frame is still unrotated here, so world x and its own x are the same axis.
        dBodySetAngularVel(frame, c.pitch_rate, 0, 0);
        set_rpm(bike, 6000);
        bike->throttle = c.throttle;
        float torque = bike_get_engine_torque(bike);
        if (c.pulls)
            EXPECT_GT(torque, 20) << c.stop_wheelies << " " << c.pitch_rate;
        else
            EXPECT_EQ(torque, 0) << c.stop_wheelies << " " << c.pitch_rate;
    }
    // Engine braking is kept in a wheelie.
    bike_set_stop_wheelies(bike, 3);
    bike->front_contact.depth = 0;
    bike->rear_contact.depth = 0.1f;
    dBodySetAngularVel(frame, 0, 0, 0);
    // High revs on a closed throttle give negative torque, which the rule must let through
    // although both wheel depths describe a wheelie.
    set_rpm(bike, 10000);
    bike->throttle = 0;
    EXPECT_LT(bike_get_engine_torque(bike), 0);
    // The rate is read in the frame's own axes: pitching down while turned about y.
    dMatrix3 r;
    // A quarter turn about y carries the frame's x axis onto world -z, so a local rate of -0.05
    // becomes +0.05 about world z. Code that read the world x component would see 0, take the nose
    // as not falling and cut the pull.
    dRFromAxisAndAngle(r, 0, 1, 0, M_PI / 2);
    dBodySetRotation(frame, r);
    dVector3 world;
    dBodyVectorToWorld(frame, -0.05, 0, 0, world);
    dBodySetAngularVel(frame, world[0], world[1], world[2]);
    set_rpm(bike, 6000);
    bike->throttle = 1;
    EXPECT_GT(bike_get_engine_torque(bike), 20);
}

// The wheel-side torque the stage gave the rear wheel (about its own x; the bike is unrotated).
double wheel_torque(const Bike* bike) {
    // Rolling forward is a negative rotation about x, so the sign is turned to make driving torque
    // positive. Call it before the world is stepped, while the accumulator still holds the torque.
    return -dBodyGetTorque(bike->bodies[BIKE_REAR_WHEEL])[0];
}

struct ClutchCase {
    const char* what;
    float auto_clutch_rpm;
    float clutch;
    double rpm;
    float crank_angle; // the wind-up, with the wheel at angle 0 and at rest
    // The lower of the rider's clutch and the automatic one. With the automatic set to 5000 rpm,
    // 4000 gives 0, 6000 gives 0.5 and 7000 gives 1. In the overrun rows the wind-up is negative
    // and the rider's clutch counts alone, even at 3000 rpm.
    double engagement; // expected c
};

// Each row rebuilds one tick of the drive line by hand: the torque through the clutch, its
// reaction on the frame, the new crank speed and the new wind-up. The wheel rests at angle 0, so
// the crank angle is itself the wind-up.
TEST_F(Engine, ClutchAndDriveLine) {
    const ClutchCase cases[] = {
        {"slipping automatic clutch", 5000, 1, 6000, 0.1f, 0.5},
        {"automatic clutch fully in", 5000, 1, 7000, 0.1f, 1},
        {"automatic clutch out", 5000, 1, 4000, 0.1f, 0},
        {"overrun: engine braking", 5000, 1, 3000, -0.3f, 1},
        {"overrun with the clutch half in", 5000, 0.5f, 3000, -0.3f, 0.5},
        {"rider's clutch below the automatic", 0, 0.25f, 8000, 0.1f, 0.25},
        {"clutch out", 5000, 0, 8000, 0.1f, 0},
    };
    for (const ClutchCase& c : cases) {
        Bike* bike = make_bike("450uxf(2017)");
        bike->assist_flags = 0;
        bike->auto_clutch_rpm = c.auto_clutch_rpm;
        bike->clutch = c.clutch;
        bike->throttle = 1;
        set_rpm(bike, c.rpm);
        bike->crank_angle = c.crank_angle;
        const BikeDefinition* d = &bike->definition;
        float speed = bike->crank_speed;
        // Taken before the stage runs, because the stage changes the crank speed that the lookup
        // depends on.
        float engine = bike_get_engine_torque(bike);
        float reduction = d->gear_ratios[0] * d->primary_ratio * bike->final_drive;
        // The damping part is held to 500 either way; the spring part added below has no such
        // limit.
        double damping = fmax(-500, fmin(500, speed * d->driveline_damping));
        double line = damping + d->driveline_stiffness * c.crank_angle;
        // The engagement counts squared, so a half-engaged clutch passes a quarter of the line
        // torque.
        double transmitted = c.engagement * c.engagement * line;

        bike_engine_stage(bike);
        // The tolerance is scaled by the line torque, since the transmitted torque is 0 in the
        // clutch-out rows and would leave no margin.
        EXPECT_NEAR(wheel_torque(bike), transmitted, 1e-3 * fabs(line)) << c.what;
        // The helper has already flipped the wheel's sign, so equal values here mean opposite
        // torques: the frame takes the reaction of the wheel.
        EXPECT_NEAR(dBodyGetTorque(bike->bodies[BIKE_FRAME])[0], transmitted, 1e-3 * fabs(line))
            << c.what;
        // One tick is 1/128 s. The wheel-side torque is divided by the reduction to bring it to
        // the crank before it is set against the engine.
        double new_speed =
            speed + 0.0078125 * (engine - transmitted / reduction) / d->crank_inertia;
        EXPECT_NEAR(bike->crank_speed, new_speed, 1e-3 * fabs(new_speed)) << c.what;
        // The clutch can hold a wind-up of up to pi/4 times its engagement, 0.39 rad at half.
        // Fully out it holds none, so the 0.1 rad of those rows is dropped.
        double slack = c.engagement * M_PI / 4;
        double held = fmax(-slack, fmin(slack, (double)c.crank_angle));
        // The advance uses the crank speed after this tick's update, not the saved one.
        EXPECT_NEAR(bike->crank_angle, held + 0.0078125 * bike->crank_speed / reduction, 1e-5)
            << c.what;
        bike_free(bike);
        // The bike was freed by hand, so its pointer must not stay in the fixture's list.
        bikes.clear();
    }
}

// Guards the order inside the stage. Were the wind-up cut to pi/4 first, the wheel would get about
// 5890 + 500 = 6390 instead of 8000.
TEST_F(Engine, WindUpIsCutBackBeforeTheTorqueIsApplied) {
    Bike* bike = make_bike("450uxf(2017)");
    bike->clutch = 1;
    bike->throttle = 0.5f;
    set_rpm(bike, 9000);
    bike->crank_angle = 1.0f;
    bike_engine_stage(bike);
    // The torque used the whole wind-up of 1 rad (7500 lbf ft plus the clamped damping)...
    EXPECT_NEAR(wheel_torque(bike), 500 + 7500, 1e-2);
    // ...and the crank angle starts its advance from exactly pi/4.
    const BikeDefinition* d = &bike->definition;
    float reduction = d->gear_ratios[0] * d->primary_ratio * bike->final_drive;
    EXPECT_NEAR(bike->crank_angle, M_PI / 4 + 0.0078125 * bike->crank_speed / reduction, 1e-6);
}

// With no clutch torque the whole engine torque goes into the crank's own inertia, and the wind-up
// starts afresh from the wheel's angle in the tick.
TEST_F(Engine, FreeRevvingEngineWithTheClutchOut) {
    Bike* bike = make_bike("jt125");
    bike->clutch = 0;
    bike->throttle = 1;
    bike->gear = 2;
    set_rpm(bike, 6000);
    float before = bike->crank_speed;
    float engine = bike_get_engine_torque(bike);
    bike_engine_stage(bike);
    EXPECT_EQ(wheel_torque(bike), 0);
    EXPECT_NEAR(bike->crank_speed, before + 0.0078125 * engine / bike->crank_inertia, 1e-3);
    // The engine side follows the wheel (at angle 0), plus the engine's own advance.
    const BikeDefinition* d = &bike->definition;
    float reduction = d->gear_ratios[2] * d->primary_ratio * bike->final_drive;
    EXPECT_NEAR(bike->crank_angle, 0.0078125 * bike->crank_speed / reduction, 1e-6);
}

// The allowed range leaves out -pi and includes pi, so each direction has a single value. The
// world is never stepped, so the wheel stays put and the stage alone moves the angle. ASSERT stops
// at the first tick out of range.
TEST_F(Engine, CrankAngleStaysWithinHalfATurn) {
    Bike* bike = make_bike("450uxf(2017)");
    bike->clutch = 0;
    bike->crank_angle = 3.1f;
    set_rpm(bike, 20000);
    for (int tick = 0; tick < 300; tick++) {
        bike_engine_stage(bike);
        ASSERT_LE(bike->crank_angle, M_PI);
        ASSERT_GT(bike->crank_angle, -M_PI);
    }
}

// The swingarm compressed by angle (negative) and the rear wheel rolling forward at rate.
void load_rear(Bike* bike, double angle, double rate) {
    // Only the rotation is set; the swingarm is not moved to fit its pivot. That is enough for
    // reading the hinge angle, but not for stepping the world afterwards.
    dMatrix3 r;
    dRFromAxisAndAngle(r, 1, 0, 0, angle);
    dBodySetRotation(bike->bodies[BIKE_SWINGARM], r);
    dBodySetAngularVel(bike->bodies[BIKE_REAR_WHEEL], -rate, 0, 0);
}

struct ShiftCase {
    const char* what;
    int tick;
    double swingarm;
    float rear_depth;
    float slip; // contact point speed, ft/s
    int gear;
    double wheel_rpm; // the rpm the wheel implies in that gear
    int gear_after;
};

// A shift needs a tick divisible by 32, a compressed rear suspension and a tyre that is not
// skidding. A contact speed of 2 ft/s still passes and 3 does not, while a wheel in the air is not
// held back by its speed. The crank speed is left alone, because the decision goes by the rpm the
// wheel implies.
TEST_F(Engine, AutomaticShifting) {
    const ShiftCase cases[] = {
        {"up above shift_up", 64, -0.1, 0.1f, 0, 1, 11000, 2},
        {"down below shift_down", 64, -0.1, 0.1f, 0, 3, 5000, 2},
        {"between: stays", 64, -0.1, 0.1f, 0, 3, 8000, 3},
        {"not a multiple of 32", 65, -0.1, 0.1f, 0, 1, 11000, 1},
        {"rear suspension extended", 64, -0.005, 0.1f, 0, 1, 11000, 1},
        {"tyre skidding", 64, -0.1, 0.1f, 3, 1, 11000, 1},
        {"tyre rolling at 2 ft/s", 64, -0.1, 0.1f, 2, 1, 11000, 2},
        {"rear wheel in the air", 64, -0.1, 0, 5, 1, 11000, 2},
        {"no lower gear", 0, -0.1, 0.1f, 0, 0, 2000, 0},
        {"no gear above fifth", 32, -0.1, 0.1f, 0, 4, 11000, 4},
    };
    for (const ShiftCase& c : cases) {
        Bike* bike = make_bike("450uxf(2017)");
        bike_set_auto_shift(bike, 1);
        race_state.current_tick = c.tick;
        bike->gear = c.gear;
        bike->rear_contact.depth = c.rear_depth;
        bike->rear_contact.point_velocity[0] = c.slip;
        const BikeDefinition* d = &bike->definition;
        double reduction = d->gear_ratios[c.gear] * d->primary_ratio * bike->final_drive;
        // Works back from rpm to wheel speed: 11000 rpm is 1151.9 rad/s at the crank, divided by
        // the reduction of the gear under test.
        load_rear(bike, c.swingarm, c.wheel_rpm / rpm_per_rad_s / reduction);
        // Confirms the sign and size of the pose first, as a wrong angle would make the rows that
        // expect no shift pass for the wrong reason.
        ASSERT_NEAR(dJointGetHingeAngle(bike->joints[BIKE_SWINGARM_PIVOT]), c.swingarm, 1e-9);
        bike_auto_shift_stage(bike);
        EXPECT_EQ(bike->gear, c.gear_after) << c.what;
        bike_free(bike);
        bikes.clear();
    }
}

// Tick 96 is a multiple of 32 and 11000 rpm calls for a higher gear, so the first call is held
// back by the switch and the second by the zero ratio.
TEST_F(Engine, AutomaticShiftingStaysOnGearsTheModelHas) {
    Bike* bike = make_bike("450uxf(2017)");
    bike->definition.gear_ratios[3] = 0; // no fourth gear
    race_state.current_tick = 96;
    bike->gear = 2;
    const BikeDefinition* d = &bike->definition;
    load_rear(bike, -0.2,
              11000 / rpm_per_rad_s / (d->gear_ratios[2] * d->primary_ratio * bike->final_drive));
    bike_auto_shift_stage(bike); // off
    EXPECT_EQ(bike->gear, 2);
    bike_set_auto_shift(bike, 1);
    bike_auto_shift_stage(bike);
    EXPECT_EQ(bike->gear, 2);
}

struct BrakeCase {
    const char* what;
    int assists;
    float front_brake, rear_brake;
    float front_depth, rear_depth;
    float front_slip, rear_slip;
    float front_torque, rear_torque;
};

// A brake is a hinge motor with target speed 0 whose torque limit is 250 times the lever, so half
// a lever gives 125. Antilock drops the limit to 0 for a loaded wheel sliding at 3 ft/s, but not
// at 2 and not in the air.
TEST_F(Engine, Brakes) {
    const int front_only = ASSIST_STOP_WHEELIES_BRAKE;
    const BrakeCase cases[] = {
        {"plain", 0, 1, 0.5f, 0.1f, 0.1f, 0, 0, 250, 125},
        {"front antilock sliding", ASSIST_FRONT_ANTILOCK, 1, 1, 0.1f, 0.1f, 3, 3, 0, 250},
        {"front sliding without antilock", 0, 1, 1, 0.1f, 0.1f, 3, 3, 250, 250},
        {"antilock at 2 ft/s holds", ASSIST_FRONT_ANTILOCK, 1, 1, 0.1f, 0.1f, 2, 0, 250, 250},
        {"antilock in the air brakes", ASSIST_FRONT_ANTILOCK, 1, 1, 0, 0, 9, 9, 250, 250},
        {"rear antilock sliding", ASSIST_REAR_ANTILOCK, 0.5f, 1, 0.1f, 0.1f, 0, 3, 125, 0},
        {"stoppie: no front brake", front_only, 1, 1, 0.1f, 0, 0, 0, 0, 250},
        {"both down: front brake", front_only, 1, 1, 0.1f, 0.1f, 0, 0, 250, 250},
        {"rule off in a stoppie", 0, 1, 1, 0.1f, 0, 0, 0, 250, 250},
    };
    for (const BrakeCase& c : cases) {
        Bike* bike = make_bike();
        bike->assist_flags = (uint8_t)c.assists;
        bike->front_brake = c.front_brake;
        bike->rear_brake = c.rear_brake;
        bike->front_contact.depth = c.front_depth;
        bike->rear_contact.depth = c.rear_depth;
        // The front slides along z and the rear along x, so the slip test must take both
        // directions into account.
        bike->front_contact.point_velocity[2] = c.front_slip;
        bike->rear_contact.point_velocity[0] = c.rear_slip;
        bike_brakes_stage(bike);
        dJointID front = bike->joints[BIKE_FRONT_AXLE], rear = bike->joints[BIKE_REAR_AXLE];
        EXPECT_EQ(dJointGetHingeParam(front, dParamVel), 0) << c.what;
        EXPECT_FLOAT_EQ(dJointGetHingeParam(front, dParamFMax), c.front_torque) << c.what;
        EXPECT_EQ(dJointGetHingeParam(rear, dParamVel), 0) << c.what;
        EXPECT_FLOAT_EQ(dJointGetHingeParam(rear, dParamFMax), c.rear_torque) << c.what;
        bike_free(bike);
        bikes.clear();
    }
}

TEST_F(Engine, EngineDrivesTheBikeForwardInTheWorld) {
    Bike* bike = make_bike("450uxf(2017)");
    // Without gravity the bike floats through the half second of 64 ticks, and no ground contact
    // can hold the wheel back.
    dWorldSetGravity(physics_world, 0, 0, 0);
    bike->clutch = 1;
    bike->throttle = 1;
    set_rpm(bike, 8000);
    for (int tick = 0; tick < 64; tick++) {
        // The stage has to run before each step, because ODE clears the applied torques once a
        // step has used them.
        bike_engine_stage(bike);
        dWorldStep(physics_world, 0.0078125);
        dJointGroupEmpty(contact_joint_group);
    }
    // With nothing to push against the wheel spins up forward (rear axle rate positive).
    EXPECT_GT(dJointGetHingeAngleRate(bike->joints[BIKE_REAR_AXLE]), 1);
    EXPECT_GT(bike->crank_speed, 0);
}

} // namespace
