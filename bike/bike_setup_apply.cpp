// Handing the setup to a bike: menu units (degrees, mph, clicks 0..100) into the bike's own,
// through its setters. The mechanic works only on a bike standing still.
#include <math.h>

#include "bike/bike_internal.h"

namespace {

// The restricted lock's first value of 7.5 degrees becomes about 0.131 radians.
const double radians_per_degree = 0.017453292519943295;
// 5280 feet over 3600 seconds: 20 mph becomes about 29.3.
const double feet_per_second_per_mph = 1.4666666666666666;

// The game time of the last refused change; long ago at the start.
double last_refusal = -20;

float v(const UiNumber& number) {
    return (float)number.value;
}

// A clicker of 0..100 as a damping factor of 0.25..4 (1 at 50).
float clicker_factor(const UiNumber& clicks) {
    // Every 25 clicks double the factor: 0 gives 0.25, 25 gives 0.5, 75 gives 2 and 100 gives 4.
    return (float)pow(2.0, 0.04 * clicks.value - 2);
}
// ... as an offset of -1..1 (0 at 50), and as a place 0..1 within a range.
float clicker_offset(const UiNumber& clicks) {
    // 75 clicks give 0.5 and 25 give -0.5.
    return (float)(0.02 * clicks.value - 1);
}
float clicker_place(const UiNumber& clicks) {
    return (float)(0.01 * clicks.value);
}

// Returns 1 when the change must not be made, judged by the frame's speed alone. It also keeps the
// time of the refusal, so it is to be called once per attempt.
int refuse_while_moving(const Bike* bike) {
    const dReal* velocity = dBodyGetLinearVel(bike->bodies[BIKE_FRAME]);
    float speed = v3_length(v3_from_dreal(velocity));
    // Written as a negated test so that a speed that is not a number counts as standing still.
    if (!(speed > 0.125f)) return 0;
    double now = game_clock_total;
    // One refusal goes unsaid; a second one soon after is reported.
    if (last_refusal > now - 10)
        console_print("Settings not applied.  Mechanic can't keep up error.");
    // Stamped on silent refusals too, so the wait runs from the latest attempt: refusals at 100,
    // 105 and 114 are silent, reported and reported, and one at 130 is silent again.
    last_refusal = now;
    return 1;
}

} // namespace

// All or nothing: a refused call reaches no setter, and nothing here retries it, so the caller has
// to apply the setup again once the bike stands.
void apply_bike_setup(Bike* bike) {
    if (refuse_while_moving(bike)) return;
    const BikeSetup& s = bike_setup;
    bike_set_leveling(bike, v(s.leveling));
    bike_set_roll_damping(bike, v(s.roll_damping));
    bike_set_roll_limit_angle(bike, (float)(s.roll_limit_angle.value * radians_per_degree));
    bike_set_roll_limit_factor(bike, v(s.roll_limit_factor));
    bike_set_steering_damping(bike, v(s.steering_damping));
    bike_set_steering_strength(bike, v(s.steering_strength));
    bike_set_max_steering_force(bike, v(s.max_steering_force));

    // The flag overrides the menu's choice for the bike only; the choice itself stays as selected.
    bike_set_arcade(bike, no_arcade_flag ? 0 : s.arcade.selected);
    bike_set_front_antilock(bike, s.front_brake.selected);
    bike_set_rear_antilock(bike, s.rear_brake.selected);
    // Turns the menu's place into the setter's two-bit mode: "No" is 0, "Yes" sets both bits and
    // "Front Only" just the upper one. A selection outside the table counts as "No".
    static const int32_t wheelie_modes[3] = {0, 3, 2};
    int32_t wheelies = s.stop_wheelies.selected;
    bike_set_stop_wheelies(bike, wheelies >= 0 && wheelies < 3 ? wheelie_modes[wheelies] : 0);
    bike_set_auto_shift(bike, s.auto_shift.selected);
    bike_set_auto_dab(bike, s.auto_dab.selected);
    bike_set_auto_align(bike, s.auto_align.selected);

    bike_set_direct_steering(bike, v(s.direct_steering));
    bike_set_slow_damping_speed(bike, v(s.slow_damping_speed));
    bike_set_slow_damping_factor(bike, v(s.slow_damping_factor));
    bike_set_land_damping_falloff(bike, v(s.land_damping_falloff));
    bike_set_land_damping_factor(bike, v(s.land_damping_factor));
    bike_set_full_lock_speed(bike, v(s.full_lock_speed));
    bike_set_restricted_lock_speed(bike, v(s.restricted_lock_speed));
    bike_set_restricted_lock_angle(bike, (float)(s.restricted_lock.value * radians_per_degree));
    bike_set_auto_clutch_rpm(bike, v(s.auto_clutch_rpms));
    bike_set_front_brake_torque(bike, v(s.brake_torque));
    bike_set_rear_brake_torque(bike, v(s.rear_brake_torque));
    bike_set_max_dab_speed(bike, (float)(s.max_dab_speed.value * feet_per_second_per_mph));

    bike_set_sprockets(bike, v(s.front_sprocket_adjustment), v(s.rear_sprocket_adjustment));
    // The arguments are plain numbers, so a swapped pair would still compile. High speed damping
    // goes in as a factor, low speed damping as an offset and the rest as places: all clickers at
    // 50 give 1, 0 and 0.5.
    bike_set_fork(
        bike, clicker_factor(s.fork_compression_adjustment),
        clicker_offset(s.fork_slow_compression_adjustment),
        clicker_factor(s.fork_rebound_adjustment), clicker_offset(s.fork_slow_rebound_adjustment),
        clicker_place(s.fork_spring_rate_adjustment), clicker_place(s.fork_preload_adjustment),
        clicker_place(s.fork_oil_level_adjustment));
    bike_set_shock(
        bike, clicker_factor(s.shock_compression_adjustment),
        clicker_offset(s.shock_slow_compression_adjustment),
        clicker_factor(s.shock_rebound_adjustment), clicker_offset(s.shock_slow_rebound_adjustment),
        clicker_place(s.shock_spring_rate_adjustment), clicker_place(s.shock_preload_adjustment));
    // Paired by kind here, y before z, while the setup keeps each axis's spring and damping
    // together.
    bike_set_rider_springs(bike, clicker_place(s.rider_yspring), clicker_place(s.rider_zspring));
    bike_set_rider_damping(bike, clicker_place(s.rider_ydamping), clicker_place(s.rider_zdamping));
    // Already a fraction, 0.33 to 0.5, so it is not scaled like the clickers.
    bike_set_rider_mass_distribution(bike, v(s.rider_mass_distribution));
}
