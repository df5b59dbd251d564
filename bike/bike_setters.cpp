// The rider inputs, riding aids and stability values other subsystems hand to a bike, each held
// within its fixed range.
#include "bike/bike_internal.h"

// Inputs the rider cannot give while off the bike read 0 then; the others are kept, so the
// brakes and clutch are where the player holds them when the rider is back on.
void bike_set_throttle(Bike* bike, float value) {
    // The crash test runs only when this is called, so a throttle stored before a fall stays until
    // the next call. While riding, 1.4 is stored as 1 and -0.2 as 0.
    bike->throttle = bike_is_crashed(bike) ? 0 : bike_clamp(value, 0, 1);
}

void bike_set_clutch(Bike* bike, float value) {
    bike->clutch = bike_clamp(value, 0, 1);
}

void bike_set_front_brake(Bike* bike, float value) {
    bike->front_brake = bike_clamp(value, 0, 1);
}

void bike_set_rear_brake(Bike* bike, float value) {
    bike->rear_brake = bike_clamp(value, 0, 1);
}

void bike_set_steer(Bike* bike, float value) {
    // Signed like lean, but kept through a crash like the brakes and clutch.
    bike->steer = bike_clamp(value, -1, 1);
}

void bike_set_sit(Bike* bike, float value) {
    bike->sit = bike_is_crashed(bike) ? 0 : bike_clamp(value, 0, 1);
}

void bike_set_back_up(Bike* bike, float value) {
    bike->back_up = bike_is_crashed(bike) ? 0 : bike_clamp(value, 0, 1);
}

void bike_set_lean(Bike* bike, float value) {
    bike->lean = bike_is_crashed(bike) ? 0 : bike_clamp(value, -1, 1);
}

// Clears the bit first and then sets it again if asked, so the other aids sharing the byte keep
// their state. Only the lowest bit of on counts: 1 and 3 switch the aid on, 0 and 2 switch it off.
static void set_assist_bit(Bike* bike, int32_t bit, int32_t on) {
    bike->assist_flags = (uint8_t)((bike->assist_flags & ~bit) | ((on & 1) ? bit : 0));
}

// The mode is itself two bits, moved up by one place: mode 3 becomes 6, mode 2 becomes 4 and mode
// 0 clears both. This works only while the two wheelie flags are exactly bits 1 and 2 of the byte;
// moving them means changing the shift too.
void bike_set_stop_wheelies(Bike* bike, int32_t mode) {
    int32_t bits = ASSIST_STOP_WHEELIES_ENGINE | ASSIST_STOP_WHEELIES_BRAKE;
    bike->assist_flags = (uint8_t)((bike->assist_flags & ~bits) | ((mode & 3) << 1));
}

void bike_set_front_antilock(Bike* bike, int32_t on) {
    set_assist_bit(bike, ASSIST_FRONT_ANTILOCK, on);
}

void bike_set_rear_antilock(Bike* bike, int32_t on) {
    set_assist_bit(bike, ASSIST_REAR_ANTILOCK, on);
}

void bike_set_auto_shift(Bike* bike, int32_t on) {
    set_assist_bit(bike, ASSIST_AUTO_SHIFT, on);
}

void bike_set_auto_dab(Bike* bike, int32_t on) {
    set_assist_bit(bike, ASSIST_AUTO_DAB, on);
}

void bike_set_auto_align(Bike* bike, int32_t on) {
    set_assist_bit(bike, ASSIST_AUTO_ALIGN, on);
}

// The value goes straight into bit 0, so MODE_ARCADE has to stay 1.
void bike_set_arcade(Bike* bike, int32_t on) {
    bike->mode_flags = (uint8_t)((bike->mode_flags & ~MODE_ARCADE) | (on & 1));
}

void bike_set_roll_damping(Bike* bike, float value) {
    bike->roll_damping = bike_clamp(value, 0, 100);
}

void bike_set_leveling(Bike* bike, float value) {
    bike->leveling = bike_clamp(value, 0, 100);
}

void bike_set_roll_limit_factor(Bike* bike, float value) {
    bike->roll_limit_factor = bike_clamp(value, 0, 64);
}

// The upper bound is half a turn, which the setup's 180 degrees just reaches after conversion.
void bike_set_roll_limit_angle(Bike* bike, float radians) {
    bike->roll_limit_angle = bike_clamp(radians, 0, 3.1415927f);
}

void bike_set_steering_damping(Bike* bike, float value) {
    bike->steering_damping = bike_clamp(value, 0, 100);
}

void bike_set_steering_strength(Bike* bike, float value) {
    bike->steering_strength = bike_clamp(value, 0, 100);
}

void bike_set_max_steering_force(Bike* bike, float value) {
    bike->max_steering_force = bike_clamp(value, 0, 1000);
}

void bike_set_direct_steering(Bike* bike, float value) {
    bike->direct_steering = bike_clamp(value, 0, 1);
}

void bike_set_slow_damping_speed(Bike* bike, float value) {
    bike->slow_damping_speed = bike_clamp(value, 0, 100);
}

// The lower bound is 1, so a 0 handed in is stored as 1.
void bike_set_slow_damping_factor(Bike* bike, float value) {
    bike->slow_damping_factor = bike_clamp(value, 1, 10);
}

void bike_set_land_damping_falloff(Bike* bike, float value) {
    bike->land_damping_falloff = bike_clamp(value, 0, 0.5f);
}

void bike_set_land_damping_factor(Bike* bike, float value) {
    bike->land_damping_factor = bike_clamp(value, 1, 3);
}

void bike_set_auto_clutch_rpm(Bike* bike, float value) {
    bike->auto_clutch_rpm = bike_clamp(value, 0, 5000);
}

// The front torque lives in the field without "front" in its name; only the rear one is spelled
// out.
void bike_set_front_brake_torque(Bike* bike, float value) {
    bike->brake_torque = bike_clamp(value, 0, 500);
}

void bike_set_rear_brake_torque(Bike* bike, float value) {
    bike->rear_brake_torque = bike_clamp(value, 0, 500);
}

// In feet per second: the setup's 5 to 60 mph arrive as about 7.3 to 88, inside these bounds.
void bike_set_max_dab_speed(Bike* bike, float value) {
    bike->max_dab_speed = bike_clamp(value, 7, 100);
}

void bike_set_full_lock_speed(Bike* bike, float value) {
    bike->full_lock_speed = bike_clamp(value, 1, 100);
}

// Clamped on its own, without a look at full_lock_speed; the order of the two speeds is up to the
// caller.
void bike_set_restricted_lock_speed(Bike* bike, float value) {
    bike->restricted_lock_speed = bike_clamp(value, 1, 100);
}

// The bound is 45 degrees in radians, the same top as the setup's range.
void bike_set_restricted_lock_angle(Bike* bike, float radians) {
    bike->restricted_lock = bike_clamp(radians, 0, 0.7853982f);
}
