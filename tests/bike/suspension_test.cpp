// Fork and shock: the linkage curve, the damping rule with its clamps, the air spring, the
// top-out fade, the motor rule and the telemetry.
#include <gtest/gtest.h>
#include <math.h>

#include "bike_fixture.h"

namespace {

using Suspension = BikeTest;

// The slope column is the derivative of the value column with respect to s. The shock test uses
// the same function for its expected torques, so these fixed numbers are what tie the curve down
// independently.
TEST(LinkageCurve, ValuesOfTheFirstModel) {
    const BikeDefinition* d = bike_definition_list[0];
    struct {
        float s, value, slope;
    } cases[] = {
        {0, 0, 0.31503916f},
        {0.375f, 0.1281908f, 0.3734236f},
        {0.75f, 0.28365156f, 0.46047902f}, // the knot: first piece at t = 1
        {0.875f, 0.3439384f, 0.5115237f},
        {1, 0.41338584f, 0.607049f},
    };
    for (const auto& c : cases) {
        float value, slope;
        linkage_curve(d, c.s, &value, &slope);
        EXPECT_NEAR(value, c.value, 2e-7) << c.s;
        EXPECT_NEAR(slope, c.slope, 2e-7) << c.s;
    }
}

// Negative u is compression and gives a positive force. The linear part |u| * d plus the slow
// offset is held between |u| * d / 8 and 8 * |u| * d. With u = -2 and d = 60 the linear part is
// 120: an offset of 60 gives 180, while -200 would give -80 and is held at 15. At rest both limits
// are 0, so the offset adds nothing.
TEST(DampingRule, SlowSpeedValueHeldWithinAnEighthAndEightTimes) {
    struct {
        const char* what;
        float u, compression, slow_compression, rebound, slow_rebound, force;
    } cases[] = {
        {"at rest", 0, 60, 60, 32, 30, 0},
        {"compressing slowly: 8 x d", -0.1f / 60, 60, 60, 32, 30, 0.8f},
        {"compressing fast", -2, 60, 60, 32, 30, 180},
        {"negative offset", -2, 60, -60, 32, 30, 60},
        {"negative offset below an eighth", -2, 60, -200, 32, 30, 15},
        {"extending", 1, 60, 60, 32, 30, -62},
        {"extending slowly: 8 x d", 0.01f, 60, 60, 32, 30, -2.56f},
        {"extending with a negative offset", 1, 60, 60, 32, -30, -4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(suspension_damping_force(c.u, c.compression, c.slow_compression, c.rebound,
                                             c.slow_rebound),
                    c.force, 1e-4)
            << c.what;
}

// Moves the fork lower body up the steering axis: the slider compresses by amount.
void compress_fork(Bike* bike, double amount, double speed = 0) {
    const BikeDefinition* d = &bike->definition;
    double axis[3], length = 0;
    for (int i = 0; i < 3; i++) {
        axis[i] = (double)d->fork_upper_position[i] - d->fork_lower_position[i];
        length += axis[i] * axis[i];
    }
    length = sqrt(length);
    // The start is the definition's position, not the body's current one, so repeated calls don't
    // add up. A negative amount extends the fork past its stop.
    const float* p = d->fork_lower_position;
    dBodyID lower = bike->bodies[BIKE_FORK_LOWER];
    dBodySetPosition(lower, p[0] + amount * axis[0] / length, p[1] + amount * axis[1] / length,
                     p[2] + amount * axis[2] / length);
    // This overwrites the velocity as well, so leaving speed out also clears what an earlier call
    // set.
    dBodySetLinearVel(lower, speed * axis[0] / length, speed * axis[1] / length,
                      speed * axis[2] / length);
}

// The force the motor rule gave a joint: positive toward extension, negative braking.
double slider_force(const Bike* bike) {
    dJointID j = bike->joints[BIKE_FORK];
    double vel = dJointGetSliderParam(j, dParamVel), fmax = dJointGetSliderParam(j, dParamFMax);
    // The sign is carried only by the target velocity, since FMax is a magnitude. Any other target
    // would make the returned sign meaningless, so it fails here.
    EXPECT_TRUE(vel == 100 || vel == 0);
    return vel == 100 ? fmax : -fmax;
}

// Same encoding as slider_force, for the swingarm pivot: a positive torque turns toward extension,
// which is the direction of increasing angle.
double hinge_torque(const Bike* bike) {
    dJointID j = bike->joints[BIKE_SWINGARM_PIVOT];
    double vel = dJointGetHingeParam(j, dParamVel), fmax = dJointGetHingeParam(j, dParamFMax);
    EXPECT_TRUE(vel == 100 || vel == 0);
    return vel == 100 ? fmax : -fmax;
}

// Factor of the air force, applied to (volume ratio ^ 1.4 - 1), so the air gives nothing at full
// extension, where the ratio is 1.
const double air_constant = 82.4616928100586;

TEST_F(Suspension, ForkSpringAirAndTopOut) {
    Bike* bike = make_bike("450uxf(2017)");
    // Both slow offsets are 0 and the fork is held still, so only spring, air and fade remain.
    // With oil level 0.25 the air ratio is 1.25 / (1.25 - compression). The air's compression
    // stops at 1 while the spring's doesn't: at 1.2 the spring uses 1.25 ft with preload, the air
    // 1.25 / 0.25 = 5.
    bike->fork = ForkSettings{60, 0, 32, 0, 600, 0.05f, 0.25f};
    struct {
        const char* what;
        double compression;
        double force;
    } cases[] = {
        {"full extension: nothing, whatever the preload", 0, 0},
        {"1/64 of the stroke: half the sum", 1.0 / 64,
         0.5 * ((0.05 + 1.0 / 64) * 600 + air_constant * pow(1.25 / (1.25 - 1.0 / 64), 1.4) -
                air_constant)},
        {"0.625 compressed: air ratio 2", 0.625,
         (0.05 + 0.625) * 600 + air_constant * (pow(2, 1.4) - 1)},
        {"beyond full compression", 1.2,
         (0.05 + 1.2) * 600 + air_constant * (pow(1.25 / 0.25, 1.4) - 1)},
    };
    for (const auto& c : cases) {
        compress_fork(bike, c.compression);
        // The slider reads 0 at full extension and goes negative under compression. Checking it
        // first separates a wrong pose from a wrong force.
        ASSERT_NEAR(dJointGetSliderPosition(bike->joints[BIKE_FORK]), -c.compression, 1e-6);
        bike_suspension_stage(bike);
        EXPECT_NEAR(slider_force(bike), c.force, 1e-3 * (1 + fabs(c.force))) << c.what;
    }
    // Beyond the extension stop the fork has no force at all.
    compress_fork(bike, -0.1);
    bike_suspension_stage(bike);
    EXPECT_EQ(slider_force(bike), 0);
}

TEST_F(Suspension, DefaultOilLevelAirForce) {
    Bike* bike = make_bike("450uxf(2017)");
    EXPECT_FLOAT_EQ(bike->fork.oil_level, 0.41666666f);
    // Without the spring only air is left: 1.41667 / 0.91667 = 1.5455, to the power 1.4 is about
    // 1.839, and 0.839 * 82.46 gives 69.22.
    bike->fork.spring_rate = 0;
    bike->fork.preload = 0;
    compress_fork(bike, 0.5);
    bike_suspension_stage(bike);
    EXPECT_NEAR(slider_force(bike), 69.22, 0.01);
}

TEST_F(Suspension, ForkDampingAndTheMotorRule) {
    Bike* bike = make_bike("450uxf(2017)");
    bike->fork = ForkSettings{60, 10, 400, 30, 600, 0, 0.25f};
    // Extending fast with strong rebound damping: a net pull only brakes the extension.
    compress_fork(bike, 0.25, -2); // moving down the axis: extending at 2 ft/s
    ASSERT_NEAR(dJointGetSliderPositionRate(bike->joints[BIKE_FORK]), 2, 1e-9);
    bike_suspension_stage(bike);
    // At 0.25 ft the top-out fade has already reached 1, so the terms add up unscaled: 150 + 30.24
    // - 830 is about -649.8.
    double spring = 0.25 * 600;
    double air = air_constant * (pow(1.25 / 1.0, 1.4) - 1);
    double damping = -2 * 400 - 30;
    EXPECT_NEAR(slider_force(bike), spring + air + damping, 1e-2);
    // A target of 0 lets the motor slow the extension but not reverse it, however large the net
    // pull.
    EXPECT_EQ(dJointGetSliderParam(bike->joints[BIKE_FORK], dParamVel), 0);
    // Compressing adds the compression damping.
    compress_fork(bike, 0.25, 1);
    bike_suspension_stage(bike);
    EXPECT_NEAR(slider_force(bike), spring + air + 60 + 10, 1e-2);
    EXPECT_EQ(dJointGetSliderParam(bike->joints[BIKE_FORK], dParamVel), 100);
}

// Turns the swingarm about x so that the pivot reads angle; rate likewise.
void compress_swingarm(Bike* bike, double angle, double rate = 0) {
    dMatrix3 r;
    dRFromAxisAndAngle(r, 1, 0, 0, angle);
    // Only orientation and spin are set. Negative angles compress, and the angle is absolute, so
    // calls don't accumulate.
    dBodySetRotation(bike->bodies[BIKE_SWINGARM], r);
    dBodySetAngularVel(bike->bodies[BIKE_SWINGARM], rate, 0, 0);
}

TEST_F(Suspension, ShockThroughTheLinkage) {
    Bike* bike = make_bike("450uxf(2017)");
    const BikeDefinition* d = &bike->definition;
    bike->shock = ShockSettings{800, 200, 650, 150, 3000, 0.1f};
    struct {
        double fraction; // of the swingarm's rotation
        double rate;
    } cases[] = {{0.375, 0}, {0.875, 0}, {1, 0}, {0.5, -0.5}, {0.5, 0.5}, {0.01, 0}};
    for (const auto& c : cases) {
        double angle = -c.fraction * d->swingarm_limit;
        compress_swingarm(bike, angle, c.rate);
        ASSERT_NEAR(dJointGetHingeAngle(bike->joints[BIKE_SWINGARM_PIVOT]), angle, 1e-9);
        bike_suspension_stage(bike);
        float value, slope;
        // The slope enters twice: it turns the pivot's rate into shock speed, and the shock's
        // force back into torque at the pivot.
        linkage_curve(d, (float)c.fraction, &value, &slope);
        double u = c.rate * slope;
        // These four numbers repeat the damping values of the ShockSettings above and must change
        // with them.
        double damping = suspension_damping_force((float)u, 800, 200, 650, 150);
        // The fade is full from 1/32 of the rotation on; the 0.01 case gets 0.32 of its torque.
        double top_out = fmin(1, 32 * c.fraction);
        EXPECT_NEAR(hinge_torque(bike), slope * ((value + 0.1) * 3000 + damping) * top_out, 1e-2)
            << c.fraction << " " << c.rate;
    }
    compress_swingarm(bike, 0);
    // The preload of 0.1 would still push here, but the fade is 0 at full extension.
    bike_suspension_stage(bike);
    EXPECT_EQ(hinge_torque(bike), 0);
}

TEST_F(Suspension, TelemetryAtRestAndMoving) {
    Bike* bike = make_bike("450uxf(2017)");
    const BikeDefinition* d = &bike->definition;
    float travel, speed, damping;
    bike_get_fork_state(bike, &travel, &speed, &damping);
    EXPECT_EQ(travel, 0);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(damping, 1);
    bike_get_shock_state(bike, &travel, &speed, &damping);
    EXPECT_EQ(travel, 0);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(damping, 1);

    compress_fork(bike, 0.25, 2); // compressing at 2 ft/s
    bike_get_fork_state(bike, &travel, &speed, &damping);
    EXPECT_NEAR(travel, 0.25, 1e-6);
    EXPECT_NEAR(speed, -2, 1e-6);
    // The reading is the slow offset's share of the unclamped damping, offset / (offset + speed *
    // d), here 1/3. It is 1 at rest, where the linear part vanishes.
    EXPECT_NEAR(damping, 60.0 / (60 + 2 * 60), 1e-6);
    compress_fork(bike, 0.25, -1); // extending: the model's rebound values, not the setup's
    bike->fork.rebound = 1000;
    bike_get_fork_state(bike, &travel, &speed, &damping);
    // 30 / 62 is about 0.484; with the setup's 1000 it would be about 0.029.
    EXPECT_NEAR(damping, 30.0 / (1 * 32 + 30), 1e-6);

    compress_swingarm(bike, -0.5 * d->swingarm_limit, -0.5);
    bike_get_shock_state(bike, &travel, &speed, &damping);
    float value, slope;
    linkage_curve(d, 0.5f, &value, &slope);
    // Travel is the fraction of the swingarm's rotation, not the linkage value, whereas the speed
    // below has gone through the linkage slope.
    EXPECT_NEAR(travel, 0.5, 1e-6);
    EXPECT_NEAR(speed, -0.5 * slope, 1e-6);
    EXPECT_NEAR(damping, 200 / (200 + 0.5 * slope * 800), 1e-5);
    compress_swingarm(bike, -2 * d->swingarm_limit); // beyond the stop: held at 1
    bike_get_shock_state(bike, &travel, &speed, &damping);
    EXPECT_EQ(travel, 1);
}

} // namespace
