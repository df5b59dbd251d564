// The bike step: one bike for one physics tick, stage by stage, turning the rider's inputs, the
// riding aids and the bike's state into the forces and short-lived joints of the next step.
#include <math.h>

#include "bike/bike_internal.h"

static float frame_speed_squared(const Bike* bike) {
    return v3_length_squared(v3_from_dreal(dBodyGetLinearVel(bike->bodies[BIKE_FRAME])));
}

static void count_down_crash_immunity(Bike* bike) {
    if (bike->crash_immunity < -1)
        bike->crash_immunity += 1;
    else if (bike->crash_immunity > 1)
        bike->crash_immunity -= 1;
    else
        bike->crash_immunity = 0;
}

// A jump is timed from the tick the bike starts to come down to the first tick a wheel touches.
static void note_air_and_landing(Bike* bike, int32_t now) {
    if (bike->front_contact.depth > 0 || bike->rear_contact.depth > 0) {
        if (bike->fall_start_tick > bike->land_tick) bike->land_tick = now;
    } else if (dBodyGetLinearVel(bike->bodies[BIKE_FRAME])[1] < 0 &&
               bike->fall_start_tick <= bike->land_tick) {
        bike->fall_start_tick = now;
    }
}

// Backing up on foot: steps of up to 4 ft/s backwards once per 128 ticks, turning on the spot.
static void walk_backwards(Bike* bike, int32_t now) {
    int32_t start = race_state.start_tick;
    double phase = (1 - cos((double)(now % 128) * 0.049473900056532176)) / 2;
    // Before the gate drops the rider only shuffles in the ticks the gate is still up.
    if (now < ((start + 128) & ~127) && (now & 384) != 0) phase = 0;
    float p = (float)phase;
    bike->sit = bike_is_crashed(bike) ? 0 : 1;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    const dReal* r = dBodyGetRotation(frame);
    float target[3] = {(float)r[2] * 4 * p, (float)r[6] * 4 * p, (float)r[10] * 4 * p};
    body_drag_toward_velocity(frame, 2000, target);
    bike_spin_about_vertical(frame, -bike->steer * p * (float)(M_PI / 2), 2000);
}

// Slow enough to dab: the rider puts a foot down the more, the slower the bike; stopped with
// the throttle shut or the clutch out he holds it on the brakes.
static void dab_and_hold(Bike* bike, float q) {
    float top = bike->max_dab_speed;
    if (bike->crash_immunity <= -512 && top < 75) top = 75;
    float x = bike_clamp(1 - sqrtf(q) / top, 0, 1);
    if (x < bike->sit) x = bike->sit;
    if (bike_is_crashed(bike)) x = 0;
    bike->sit = bike_clamp(x, 0, 1);
    if (q < 25 && (bike->throttle == 0 || bike->clutch == 0) && bike->front_contact.depth > 0 &&
        bike->rear_contact.depth > 0) {
        bike->front_brake = bike->rear_brake = 1;
        const float still[3] = {0, 0, 0};
        body_drag_toward_velocity(bike->bodies[BIKE_FRAME], 1000, still);
    }
}

static void steering_stage(Bike* bike) {
    if (!(bike->mode_flags & MODE_ARCADE))
        bike_steering_control(bike);
    else if (!bike_is_crashed(bike))
        bike_arcade_steering(bike);
}

void bike_step(Bike* bike) {
    if (!bike_is_simulated(bike)) {
        bike_update_feet(bike);
        return;
    }
    int32_t now = race_state.current_tick;
    const double dt = bike_tick_length;

    if (bike->trouble == 0 && (double)now * dt > (double)race_state.start_tick * dt + 2.0 &&
        frame_speed_squared(bike) < 25)
        bike->trouble = 1;
    count_down_crash_immunity(bike);
    note_air_and_landing(bike, now);
    bike_check_crash(bike);
    if (bike_is_crashed(bike)) bike_crashed_stage(bike);

    // The walk, the hold and the dab may change these for this tick only.
    float sit = bike->sit, front_brake = bike->front_brake, rear_brake = bike->rear_brake;
    float q = frame_speed_squared(bike);
    if (bike->back_up > 0 && q < bike_walk_speed * bike_walk_speed)
        walk_backwards(bike, now);
    else if (bike_should_dab(bike, q))
        dab_and_hold(bike, q);

    bike_rider_springs_stage(bike);
    bike_suspension_stage(bike);
    steering_stage(bike);
    bike_auto_shift_stage(bike);
    bike_engine_stage(bike);
    bike_brakes_stage(bike);
    bike_front_wheel_damping(bike);
    bike_cancel_net_joint_force(bike);
    bike_dab_support(bike);

    bike->sit = sit;
    bike->front_brake = front_brake;
    bike->rear_brake = rear_brake;
    bike_update_feet(bike);

    float* ring = bike->rider_velocity_ring[(now % 4 + 4) % 4];
    v3_store(ring, v3_from_dreal(dBodyGetLinearVel(bike->bodies[BIKE_RIDER])));
}
