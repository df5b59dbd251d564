// The setters: every continuous value clamped into its range, the inputs a crashed rider cannot
// give, the assist bits, the shift sequence, gearing, fork, shock and the rider's mass.
#include <gtest/gtest.h>
#include <math.h>

#include "bike_fixture.h"

namespace {

using BikeSetters = BikeTest;

// One row pairs a setter with a pointer to the member it should write, so a single loop can call
// any of them and read the result back. Both low and high are values the field may hold.
struct ClampCase {
    const char* name;
    void (*set)(Bike*, float);
    float Bike::*field;
    float low, high;
};

// The setter's name is stringized for the failure message. The field is given separately because
// the names do not always agree: bike_set_front_brake_torque writes brake_torque.
#define CLAMP_CASE(setter, field, low, high)                                                       \
    { #setter, setter, &Bike::field, low, high }

// Two tests walk this table. The row for a new setter must also suit the crash test, which gives
// each one 0.75 and expects it clamped to the row's range.
const ClampCase clamp_cases[] = {
    CLAMP_CASE(bike_set_throttle, throttle, 0, 1),
    CLAMP_CASE(bike_set_clutch, clutch, 0, 1),
    CLAMP_CASE(bike_set_front_brake, front_brake, 0, 1),
    CLAMP_CASE(bike_set_rear_brake, rear_brake, 0, 1),
    CLAMP_CASE(bike_set_steer, steer, -1, 1),
    CLAMP_CASE(bike_set_sit, sit, 0, 1),
    CLAMP_CASE(bike_set_back_up, back_up, 0, 1),
    CLAMP_CASE(bike_set_lean, lean, -1, 1),
    CLAMP_CASE(bike_set_roll_damping, roll_damping, 0, 100),
    CLAMP_CASE(bike_set_leveling, leveling, 0, 100),
    CLAMP_CASE(bike_set_roll_limit_factor, roll_limit_factor, 0, 64),
    CLAMP_CASE(bike_set_roll_limit_angle, roll_limit_angle, 0, 3.1415927f),
    CLAMP_CASE(bike_set_steering_damping, steering_damping, 0, 100),
    CLAMP_CASE(bike_set_steering_strength, steering_strength, 0, 100),
    CLAMP_CASE(bike_set_max_steering_force, max_steering_force, 0, 1000),
    CLAMP_CASE(bike_set_direct_steering, direct_steering, 0, 1),
    CLAMP_CASE(bike_set_slow_damping_speed, slow_damping_speed, 0, 100),
    CLAMP_CASE(bike_set_slow_damping_factor, slow_damping_factor, 1, 10),
    CLAMP_CASE(bike_set_land_damping_falloff, land_damping_falloff, 0, 0.5f),
    CLAMP_CASE(bike_set_land_damping_factor, land_damping_factor, 1, 3),
    CLAMP_CASE(bike_set_auto_clutch_rpm, auto_clutch_rpm, 0, 5000),
    CLAMP_CASE(bike_set_front_brake_torque, brake_torque, 0, 500),
    CLAMP_CASE(bike_set_rear_brake_torque, rear_brake_torque, 0, 500),
    CLAMP_CASE(bike_set_max_dab_speed, max_dab_speed, 7, 100),
    CLAMP_CASE(bike_set_full_lock_speed, full_lock_speed, 1, 100),
    CLAMP_CASE(bike_set_restricted_lock_speed, restricted_lock_speed, 1, 100),
    CLAMP_CASE(bike_set_restricted_lock_angle, restricted_lock, 0, 0.7853982f),
};

TEST_F(BikeSetters, EverySetterClampsIntoItsRange) {
    Bike* bike = make_bike();
    for (const ClampCase& c : clamp_cases) {
        // A point off the middle, so that the ranges from -1 to 1 give -0.25 instead of 0, which
        // an untouched field could also hold.
        float inside = c.low + (c.high - c.low) * 0.375f;
        // Each value is matched by position with the entry in expected. 250000 lies above every
        // high in the table, and the last two check that NaN of either sign ends at low.
        float values[] = {c.low - 1000, c.low - 0.001f, c.low,    inside, c.high, c.high + 0.01f,
                          250000,       -INFINITY,      INFINITY, NAN,    -NAN};
        float expected[] = {c.low,  c.low, c.low,  inside, c.high, c.high,
                            c.high, c.low, c.high, c.low,  c.low};
        for (size_t k = 0; k < sizeof values / sizeof values[0]; k++) {
            // The comparison is exact, so a value inside the range has to come through unchanged,
            // with no rounding or scaling in the setter.
            c.set(bike, values[k]);
            EXPECT_EQ(bike->*c.field, expected[k]) << c.name << " given " << values[k];
        }
    }
}

TEST_F(BikeSetters, CrashedRiderGivesNoThrottleSitBackUpOrLean) {
    Bike* bike = make_bike();
    bike->crash_timer = 100;
    for (const ClampCase& c : clamp_cases) {
        // 0.75 is not inside every range: max_dab_speed ends at its low of 7 and
        // land_damping_falloff at its high of 0.5. The other setters must go on clamping during a
        // crash.
        c.set(bike, 0.75f);
        bool held_at_zero = c.set == bike_set_throttle || c.set == bike_set_sit ||
                            c.set == bike_set_back_up || c.set == bike_set_lean;
        EXPECT_EQ(bike->*c.field, held_at_zero ? 0 : bike_clamp(0.75f, c.low, c.high)) << c.name;
    }
    // The clutch stays with the crashed rider and is still clamped, so 3 becomes 1.
    bike_set_clutch(bike, 3);
    EXPECT_EQ(bike->clutch, 1);
    // The crash is judged at the moment of the call, so clearing the timer is enough for the next
    // throttle input to count.
    bike->crash_timer = 0;
    bike_set_throttle(bike, 1);
    EXPECT_EQ(bike->throttle, 1);
}

TEST_F(BikeSetters, AssistBitsTakeTheLowestBitOnly) {
    Bike* bike = make_bike();
    // Starting from no bits at all lets the whole word be compared, which also shows a setter
    // touching a bit that belongs to another.
    bike->assist_flags = 0;
    // This setting drives two bits. 7 gives 2 and 4 together, and the later 2 leaves just 4, so a
    // call also clears what the previous one set.
    bike_set_stop_wheelies(bike, 7);
    EXPECT_EQ(bike->assist_flags, 6);
    bike_set_stop_wheelies(bike, 2);
    EXPECT_EQ(bike->assist_flags, 4);
    bike_set_front_antilock(bike, 1);
    // 3 counts as on because its lowest bit is set. The 4 left from the wheelie setting must
    // survive these five calls.
    bike_set_rear_antilock(bike, 3);
    bike_set_auto_shift(bike, 1);
    bike_set_auto_dab(bike, 1);
    bike_set_auto_align(bike, 1);
    EXPECT_EQ(bike->assist_flags, 4 | 8 | 16 | 32 | 64 | 128);
    // 2 is not zero, yet it turns the assist off, since its lowest bit is clear.
    bike_set_auto_align(bike, 2);
    EXPECT_EQ(bike->assist_flags & ASSIST_AUTO_ALIGN, 0);
    bike_set_front_antilock(bike, 0);
    EXPECT_EQ(bike->assist_flags, 4 | 16 | 32 | 64);
    // Arcade lives in mode_flags, a word apart from the assists, but follows the same rule: 3 is
    // on and 2 is off.
    bike_set_arcade(bike, 3);
    EXPECT_EQ(bike->mode_flags, MODE_ARCADE);
    bike_set_arcade(bike, 2);
    EXPECT_EQ(bike->mode_flags, 0);
}

// Gears are indexes from 0. The inputs are successive calls on one bike, because the effect of an
// input depends on the one before it.
struct ShiftCase {
    const char* model;
    int start_gear;
    bool crashed;
    int inputs[6];
    int gears[6]; // after each input
};

TEST_F(BikeSetters, ShiftSequence) {
    // A held input shifts once and must return to 0 before it shifts again: 1, 1, 1, 0, 1 from
    // gear 0 gives 1, 1, 1, 1, 2. Gear 0 is the floor. Inputs of 2 and -2 do not shift, nor do
    // they block the 1 that follows them.
    const ShiftCase cases[] = {
        {"450uxf(2017)", 0, false, {1, 1, 1, 0, 1, 0}, {1, 1, 1, 1, 2, 2}},
        {"450uxf(2017)", 0, false, {1, 0, 1, 0, 1, 0}, {1, 1, 2, 2, 3, 3}},
        {"450uxf(2017)", 2, false, {-1, -1, 0, -1, 0, -1}, {1, 1, 1, 0, 0, 0}},
        // Five gears: index 4 is the top; six: index 5.
        {"450uxf(2017)", 4, false, {1, 0, 1, 0, 1, 0}, {4, 4, 4, 4, 4, 4}},
        {"jt125", 4, false, {1, 0, 1, 0, 1, 0}, {5, 5, 5, 5, 5, 5}},
        {"jt125", 0, false, {-1, 0, 2, -2, 1, 1}, {0, 0, 0, 0, 1, 1}},
        {"jt125", 2, true, {1, 0, -1, 0, 1, 0}, {2, 2, 2, 2, 2, 2}},
    };
    for (const ShiftCase& c : cases) {
        Bike* bike = make_bike(c.model);
        bike->gear = c.start_gear;
        bike->crash_timer = c.crashed ? 10 : 0;
        for (int k = 0; k < 6; k++) {
            bike_shift(bike, c.inputs[k]);
            EXPECT_EQ(bike->gear, c.gears[k]) << c.model << " input " << k;
        }
    }
}

TEST_F(BikeSetters, Sprockets) {
    Bike* bike = make_bike("450uxf(2017)"); // 13 / 48
    // The arguments are teeth added to the front and rear sprockets, so the ratio is (48 + 2) /
    // (13 - 2). The next call goes past both limits and must give the same result.
    bike_set_sprockets(bike, -2, 2);
    EXPECT_FLOAT_EQ(bike->final_drive, 50.0f / 11.0f);
    bike_set_sprockets(bike, -2.5f, 3);
    EXPECT_FLOAT_EQ(bike->final_drive, 50.0f / 11.0f);
    // The sums 13.5 and 47.5 lose their fractions and become 13 and 47.
    bike_set_sprockets(bike, 0.5f, -0.5f); // whole teeth only
    EXPECT_FLOAT_EQ(bike->final_drive, 47.0f / 13.0f);
    // The definition sits inside the bike and is read again at each call. 4 - 2 and 2 - 2 both
    // fall short of 3, which makes the ratio 3 / 3.
    bike->definition.front_sprocket = 4;
    bike->definition.rear_sprocket = 2;
    bike_set_sprockets(bike, -2, -2); // never fewer than 3 teeth
    EXPECT_FLOAT_EQ(bike->final_drive, 1.0f);
}

TEST_F(BikeSetters, ForkAndShockScaleTheModelsValues) {
    Bike* bike = make_bike("450uxf(2017)");
    // The damping arguments multiply the model's values: 0.1 is raised to 0.25 and 8 is cut to 4,
    // while the slow ones run down to -1 and may turn negative. Spring, preload and oil are
    // positions between two ends, so an oil level of 0.5 lands halfway.
    bike_set_fork(bike, 0.1f, -3, 8, 0.5f, -1, 2, 0.5f);
    EXPECT_FLOAT_EQ(bike->fork.compression, 0.25f * 60);
    EXPECT_FLOAT_EQ(bike->fork.slow_compression, -60);
    EXPECT_FLOAT_EQ(bike->fork.rebound, 4 * 32);
    EXPECT_FLOAT_EQ(bike->fork.slow_rebound, 15);
    EXPECT_FLOAT_EQ(bike->fork.spring_rate, 376.3026f);
    EXPECT_FLOAT_EQ(bike->fork.preload, 0.083333336f);
    EXPECT_FLOAT_EQ(bike->fork.oil_level, (0.41666666f + 0.25f) / 2);
    bike_set_shock(bike, 2, 0.25f, 1, -0.5f, 1, 0);
    EXPECT_FLOAT_EQ(bike->shock.compression, 1600);
    EXPECT_FLOAT_EQ(bike->shock.slow_compression, 50);
    EXPECT_FLOAT_EQ(bike->shock.rebound, 650);
    EXPECT_FLOAT_EQ(bike->shock.slow_rebound, -75);
    EXPECT_FLOAT_EQ(bike->shock.spring_rate, 5174.161f);
    EXPECT_FLOAT_EQ(bike->shock.preload, 0);
}

TEST_F(BikeSetters, RiderSpringsAndMassDistribution) {
    Bike* bike = make_bike("450uxf(2017)");
    bike_set_rider_springs(bike, -1, 2);
    bike_set_rider_damping(bike, 0.25f, 0.75f);
    EXPECT_EQ(bike->rider_yspring, 0);
    EXPECT_EQ(bike->rider_zspring, 1);
    EXPECT_EQ(bike->rider_ydamping, 0.25f);
    EXPECT_EQ(bike->rider_zdamping, 0.75f);

    float total = bike->total_mass;
    struct {
        float given, share;
    } cases[] = {{0.4f, 0.4f}, {0.1f, 0.33f}, {0.9f, 0.5f}};
    for (const auto& c : cases) {
        // The calls follow each other on the same bike, so each split must start from the rider's
        // full mass and not from the last result. A share of 0.4 gives the rider 2.1875 and the
        // frame 4.735 + 3.28125.
        bike_set_rider_mass_distribution(bike, c.given);
        dMass frame, rider;
        dBodyGetMass(bike->bodies[BIKE_FRAME], &frame);
        dBodyGetMass(bike->bodies[BIKE_RIDER], &rider);
        EXPECT_NEAR(rider.mass, c.share * 5.46875, 1e-5) << c.given;
        EXPECT_NEAR(frame.mass, 4.735 + (1 - c.share) * 5.46875, 1e-5) << c.given;
        EXPECT_NEAR(rider.I[0], 0.4 * rider.mass, 1e-6); // still a 1 ft sphere
    }
    // Mass only moves between the two bodies, so the stored total must not change.
    EXPECT_EQ(bike->total_mass, total);
}

// A NaN from a damaged setup or a broken input must never reach the bodies: ODE aborts on it.
TEST_F(BikeSetters, NotANumberReachesNoTuningValueAndNoBody) {
    Bike* bike = make_bike("450uxf(2017)");
    bike_set_sprockets(bike, NAN, NAN);
    EXPECT_FLOAT_EQ(bike->final_drive, 46.0f / 11.0f); // both at their -2 end
    bike_set_fork(bike, NAN, NAN, NAN, NAN, NAN, NAN, NAN);
    bike_set_shock(bike, NAN, NAN, NAN, NAN, NAN, NAN);
    bike_set_rider_springs(bike, NAN, NAN);
    bike_set_rider_damping(bike, NAN, NAN);
    const float values[] = {
        bike->fork.compression,  bike->fork.slow_compression, bike->fork.rebound,
        bike->fork.slow_rebound, bike->fork.spring_rate,      bike->fork.preload,
        bike->fork.oil_level,    bike->shock.compression,     bike->shock.slow_compression,
        bike->shock.rebound,     bike->shock.slow_rebound,    bike->shock.spring_rate,
        bike->shock.preload,     bike->rider_yspring,         bike->rider_zspring,
        bike->rider_ydamping,    bike->rider_zdamping};
    for (float v : values) EXPECT_TRUE(isfinite(v)) << v;
    // Being finite is not enough: NaN has to land on the low end, here the 0.25 multiplier.
    EXPECT_FLOAT_EQ(bike->fork.compression, 0.25f * 60);
    bike_set_rider_mass_distribution(bike, NAN);
    dMass rider;
    dBodyGetMass(bike->bodies[BIKE_RIDER], &rider);
    EXPECT_NEAR(rider.mass, 0.33 * 5.46875, 1e-5);
}

TEST_F(BikeSetters, NeedsFlagging) {
    Bike* bike = make_bike();
    EXPECT_FALSE(bike_needs_flagging(bike));
    // Trouble alone asks for the flag, and having finished cancels it even while trouble is still
    // set.
    bike->trouble = 2;
    EXPECT_TRUE(bike_needs_flagging(bike));
    bike->finished = 1;
    EXPECT_FALSE(bike_needs_flagging(bike));
}

TEST_F(BikeSetters, Accessors) {
    Bike* bike = make_bike("tk50jt");
    bike->gear = 3;
    bike_set_throttle(bike, 0.5f);
    bike_set_clutch(bike, 0.25f);
    EXPECT_EQ(bike_get_gear(bike), 3);
    EXPECT_EQ(bike_get_throttle(bike), 0.5f);
    EXPECT_EQ(bike_get_clutch(bike), 0.25f);
    EXPECT_STREQ(bike_get_class(bike), "50");
    EXPECT_EQ(bike_get_frame_body(bike), bike->bodies[BIKE_FRAME]);
    EXPECT_EQ(bike_get_rider_body(bike), bike->bodies[BIKE_RIDER]);
}

} // namespace
