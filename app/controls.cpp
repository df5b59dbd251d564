// The rider controls of a tick: the bound axes read into the control map, the map summed into
// the ControlVector, and the vector handed to the player's bike or to the camera.
#include "app/app_internal.h"
#include "race/race.h"

float control_vector[CONTROL_COUNT];

void build_control_vector(float controls[CONTROL_COUNT]) {
    for (ControlMapEntry* e = control_map; e->binding; e++)
        if (e->binding->axis)
            e->value = control_axis_value(e->binding, kobl_read_axis(e->binding->axis));
    // Keys keep the value their last press or release gave them, so Left and Right held
    // together cancel, and a key released behind a menu is released here too.
    for (int32_t c = 0; c < CONTROL_COUNT; c++) controls[c] = 0.0f;
    for (const ControlMapEntry* e = control_map; e->binding; e++)
        controls[e->control] += e->scale * e->value;
}

ControlVector to_control_vector(const float c[CONTROL_COUNT]) {
    return ControlVector{c[CONTROL_STEER],      c[CONTROL_THROTTLE], c[CONTROL_FRONT_BRAKE],
                         c[CONTROL_REAR_BRAKE], c[CONTROL_SHIFT],    c[CONTROL_CLUTCH],
                         c[CONTROL_SIT],        c[CONTROL_BACK_UP],  c[CONTROL_LEAN]};
}

void apply_tick_controls(const float controls[CONTROL_COUNT]) {
    if (loop_state.followed_is_player) {
        if (time_trial_mode && controls[CONTROL_BACK_UP] > 0.5f &&
            get_setting_choice("time_trial_abort") == 1)
            reset_player_to_track();
        int32_t slot = followed_slot;
        if (slot >= 0 && slot < RIDER_SLOTS && slot_kind[slot] == SLOT_PLAYER && slot_bike[slot]) {
            ControlVector v = to_control_vector(controls);
            apply_control_vector(slot_bike[slot], &v);
        }
        return;
    }
    if (loop_state.view == VIEW_THIRD_PERSON)
        orbit_control(controls);
    else if (loop_state.view == VIEW_TV)
        tv_control(controls);
}
