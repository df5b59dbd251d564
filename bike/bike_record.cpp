// A bike's per-ride state: the reset to the design pose, the wake levels that switch a
// played-back bike between simulated and placed, and the demo state size.
#include <string.h>

#include "bike/bike_internal.h"

void bike_reset_pose(Bike* bike) {
    bike_place_bodies(bike);

    bike->gear = 0;
    bike->last_shift = 0;
    bike->gate_count = 0;
    bike->gate_ticks.count = 0;
    bike->ai_samples[0].count = 0;
    bike->ai_samples[1].count = 0;
    bike->ai_line.count = 0;
    bike->ai_line_state = 0;
    bike->ai_line_point = 0;
    bike->ai_progress_tick = 0;
    bike->ai_recovery_state = 0;
    bike->autopilot_personality = 0;
    bike->ai_random_factor = 0;
    bike->ai_drive_level = 0;
    bike->throttle = bike->clutch = bike->front_brake = bike->rear_brake = 0;
    bike->steer = bike->sit = bike->dab_blend = bike->back_up = bike->lean = 0;
    bike->crank_angle = 0;
    bike->crank_speed = 0;
    memset(bike->ai_section_lines, 0, sizeof bike->ai_section_lines);
    bike->trouble = 0;
    bike->ai_sample_parity = 0;
    bike->finished = 0;
    bike->fall_start_tick = 0;
    bike->land_tick = 0;
    bike->crash_timer = 0;
    bike->crash_count = 0;
    memset(bike->feet, 0, sizeof bike->feet);
    memset(bike->rider_velocity_ring, 0, sizeof bike->rider_velocity_ring);
    bike->crash_immunity = 0;
    bike->front_lock_load = 0;
    memset(bike->wheel_marks, 0, sizeof bike->wheel_marks);
    bike->wheel_mark_read = 0;
    bike->wheel_mark_write = 0;
    bike->ai_drive_tick = -1000000;
    bike->ai_plane_gate = -1;
    bike->ai_plane_side = 0;
    bike->ai_missed_gate = -1;
    bike->last_bike_contact_tick = -1;
    bike->land_damping_multiplier = 1;
    bike->wake_level = 1;

    // The rider sits on the frame again; a crash took it off its joint.
    dVector3 seat;
    bike_seat_point(bike, seat);
    dBodySetPosition(bike->bodies[BIKE_RIDER], seat[0], seat[1], seat[2]);
    dJointAttach(bike->joints[BIKE_RIDER_JOINT], bike->bodies[BIKE_RIDER],
                 bike->bodies[BIKE_FRAME]);

    for (int32_t i = 0; i < BIKE_JOINT_COUNT; i++) {
        dJointFeedback* feedback = &bike->joint_feedback[i];
        for (int k = 0; k < 3; k++) {
            feedback->f1[k] = feedback->t1[k] = 0;
            feedback->f2[k] = feedback->t2[k] = 0;
        }
    }
}

static void set_bodies_enabled(Bike* bike, int enabled) {
    for (int32_t i = 0; i < BIKE_BODY_COUNT; i++) {
        if (enabled)
            dBodyEnable(bike->bodies[i]);
        else
            dBodyDisable(bike->bodies[i]);
    }
}

// A placed bike may hold forces from before it was placed; they must not act when it wakes.
static void clear_forces_if_placed(Bike* bike) {
    if (bike->wake_level <= 0.25f) bike_clear_forces(bike);
}

void bike_enable_physics(Bike* bike) {
    // A placed bike's old ring would read as a jolt on its first simulated tick.
    if (bike->wake_level <= 0.25f) bike_fill_velocity_ring(bike);
    clear_forces_if_placed(bike);
    bike->wake_level = 1;
    set_bodies_enabled(bike, 1);
}

void bike_disable_physics(Bike* bike) {
    clear_forces_if_placed(bike);
    bike->wake_level = 0;
    set_bodies_enabled(bike, 0);
}

void bike_wake_on_contact(Bike* bike) {
    if (bike->wake_level > 0.25f) return;
    bike_clear_forces(bike);
    if (bike->wake_level == 0) {
        bike_fill_velocity_ring(bike);
        bike->wake_level = 1;
        set_bodies_enabled(bike, 1);
    } else {
        // Still cooling down from the last contact: it cannot be thrown about again yet.
        bike->wake_level = 0.25f;
    }
}

void bike_decay_wake(Bike* bike) {
    float old = bike->wake_level;
    if (old <= 0) return;
    if (old <= 0.25f) bike_clear_forces(bike);
    float level = (float)(old - bike_tick_length);
    if (level < 0) level = 0;
    if (level > 1) level = 1;
    bike->wake_level = level;
    set_bodies_enabled(bike, level > 0.25f);
}

int bike_is_simulated(const Bike* bike) {
    return bike->wake_level > 0.25f;
}

int32_t packed_state_size(int32_t version) {
    if (version == 4) return 26;
    if (version == 5) return 39;
    return 0;
}
