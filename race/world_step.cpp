// One physics tick of the whole race: contacts before the physics step (each lives exactly one
// step), then every rider's driver and own physics for the next step, the particles, the
// starting gates, the clock, the demo and the telemetry.
#include <math.h>

#include "race/race_internal.h"
#include "terrain/terrain.h"

int32_t telemetry_on;
int32_t telemetry_index = TELEMETRY_SAMPLES;
float telemetry_rings[6][TELEMETRY_SAMPLES];

static float frame_speed(const Bike* bike) {
    const dReal* v = dBodyGetLinearVel(bike_get_frame_body(bike));
    float x = (float)v[0], y = (float)v[1], z = (float)v[2];
    return sqrtf(x * x + y * y + z * z);
}

int compare_riders_by_speed(const void* a, const void* b) {
    float sa = frame_speed(*(Bike* const*)a);
    float sb = frame_speed(*(Bike* const*)b);
    if (sa > sb) return -1;
    if (sa < sb) return 1;
    return 0;
}

static void pose_history_riders(void) {
    int32_t tick = race_state.current_tick;
    if (race_is_spectating()) tick -= 127;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++)
        if (slot_bike[slot] && slot_kind[slot] == SLOT_PLAYED_BACK)
            set_rider_from_history(slot, tick);
}

// The simulated riders' ground and statue passes are worked out over the worker threads first;
// their joints are then made in slot order, between the played-back riders' gate contacts, as
// one pass after the other would make them.
static void collide_offline(void) {
    Bike* riders[RIDER_SLOTS];
    int32_t count = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++)
        if (slot_bike[slot] && slot_kind[slot] != SLOT_PLAYED_BACK)
            riders[count++] = slot_bike[slot];
    bike_collide_terrain_and_statues_parallel(riders, count);
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        Bike* bike = slot_bike[slot];
        if (!bike) continue;
        if (slot_kind[slot] == SLOT_PLAYED_BACK) {
            bike_collide_nothing();
            if (gates_still_moving(race_state.start_tick)) collide_with_starting_gates(bike);
        } else {
            bike_make_pending_contacts(bike);
        }
    }
    heapsort(riders, count, sizeof(Bike*), compare_riders_by_speed);
    bike_collide_bike_list(riders, count);
}

// Online, a remote rider is left out of the own rider's contacts when his state is a second
// old, or, some way into a race, when one of the two is off the race and the other is not.
static int left_out(int32_t slot, int32_t own) {
    if (own == NO_RIDER_SLOT || !slot_bike[own]) return 0;
    if (slot != own && rider_state_is_stale(slot)) return 1;
    double race_time = (double)(race_state.current_tick - race_state.start_tick) * RACE_TICK_LENGTH;
    if (standings_count < 2 || race_time < net_session.off_course_bias) return 0;
    return !rider_is_out_of_running(own) && rider_is_out_of_running(slot);
}

static void collide_online(void) {
    int32_t own = net_session.own_slot;
    Bike* remote[RIDER_SLOTS];
    int32_t count = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        if (!slot_bike[slot] || slot_kind[slot] != SLOT_PLAYED_BACK || left_out(slot, own))
            continue;
        remote[count++] = slot_bike[slot];
        bike_collide_nothing();
        if (race_is_spectating() && gates_still_moving(race_state.start_tick))
            collide_with_starting_gates(slot_bike[slot]);
    }
    if (own == NO_RIDER_SLOT || !slot_bike[own]) return;
    Bike* own_bike = slot_bike[own];
    bike_collide_terrain_and_statues(own_bike);
    if (race_is_spectating()) return;
    heapsort(remote, count, sizeof(Bike*), compare_riders_by_speed);
    for (int32_t i = 0; i < count; i++) {
        if (bike_collide_bike(own_bike, remote[i], 1)) bike_wake_on_contact(remote[i]);
        if (bike_is_simulated(remote[i])) bike_collide_terrain_and_statues(remote[i]);
    }
}

// The first bike to throw roost rotates with the tick, so no rider is always last when the
// particle pool runs dry.
static void spawn_roost(void) {
    int32_t present[RIDER_SLOTS];
    int32_t m = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++)
        if (slot_bike[slot]) present[m++] = slot;
    for (int32_t i = 0; i < m; i++) {
        int32_t slot = present[(int32_t)(((int64_t)race_state.current_tick + i) % m)];
        bike_spawn_roost(slot_bike[slot], slot_kind[slot] != SLOT_PLAYED_BACK);
    }
}

// Online, the player may not roll before the start: 3 ft off his place holds him until 15 s
// after the start.
static void apply_false_start_rule(Bike* bike) {
    if (false_start_hold_ticks > 0) {
        false_start_hold_ticks--;
        bike_set_front_brake(bike, 1.0f);
        bike_set_rear_brake(bike, 1.0f);
        bike_set_back_up(bike, 0.0f);
        bike_set_clutch(bike, 0.0f);
        bike_set_throttle(bike, 0.0f);
        bike_set_sit(bike, 1.0f);
        return;
    }
    if (race_state.current_tick > race_state.start_tick) return;
    bike_set_sit(bike, 1.0f);
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    double dx = p[0] - player_start_position[0], dy = p[1] - player_start_position[1],
           dz = p[2] - player_start_position[2];
    if (dx * dx + dy * dy + dz * dz >= 9.0) {
        false_start_hold_ticks =
            (int32_t)(15.0 / RACE_TICK_LENGTH) + race_state.start_tick - race_state.current_tick;
        console_print("15 second false start penalty");
    }
}

static void drive_riders(int online) {
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        Bike* bike = slot_bike[slot];
        if (!bike) continue;
        int32_t kind = slot_kind[slot];
        if (kind == SLOT_ROBOT && race_ai_hooks.drive) race_ai_hooks.drive(bike);
        if (online && kind == SLOT_PLAYED_BACK) bike_decay_wake(bike);
        if (online && kind == SLOT_PLAYER) apply_false_start_rule(bike);
        bike_step(bike);
        if ((!online || kind == SLOT_PLAYER) && race_ai_hooks.record_gates_and_lines)
            race_ai_hooks.record_gates_and_lines(bike);
    }
}

static void sample_telemetry(void) {
    if (!telemetry_on) return;
    if (telemetry_index == TELEMETRY_SAMPLES) {
        for (int ring = 0; ring < 6; ring++)
            for (int32_t i = 0; i < TELEMETRY_SAMPLES; i++) telemetry_rings[ring][i] = 0.0f;
        telemetry_index = 0;
    }
    if (followed_slot < 0 || followed_slot >= RIDER_SLOTS || !slot_bike[followed_slot]) return;
    int32_t i = telemetry_index;
    bike_get_fork_state(slot_bike[followed_slot], &telemetry_rings[0][i], &telemetry_rings[1][i],
                        &telemetry_rings[2][i]);
    bike_get_shock_state(slot_bike[followed_slot], &telemetry_rings[3][i], &telemetry_rings[4][i],
                         &telemetry_rings[5][i]);
    telemetry_index = (telemetry_index + 1) % TELEMETRY_SAMPLES;
}

void step_world(void) {
    int online = net_session.online;
    pose_history_riders();
    TimeTrialLaps laps;
    if (time_trial_mode) note_time_trial_laps(&laps);
    if (online)
        collide_online();
    else
        collide_offline();
    spawn_roost();
    dWorldStep(physics_world, RACE_TICK_LENGTH);
    dJointGroupEmpty(contact_joint_group);
    if (shell_erosion() > 0.0f)
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++)
            if (slot_bike[slot] && slot_kind[slot] != SLOT_PLAYED_BACK)
                bike_make_ruts(slot_bike[slot]);
    drive_riders(online);
    roost_update();
    update_starting_gates();
    race_state.current_tick++;
    if (online && race_state.current_tick % 512 == 511) update_standings();
    demo_record_tick(0);
    demo_read_blocks();
    if (time_trial_mode) end_time_trial_lap(&laps);
    sample_telemetry();
}

int32_t sticky_dab_toggle;

void apply_control_vector(Bike* bike, const ControlVector* v) {
    static float last_dab_input;
    bike_set_steer(bike, shell_reverse_steering() ? -v->steer : v->steer);
    bike_set_front_brake(bike, v->front_brake);
    bike_set_rear_brake(bike, v->rear_brake);
    bike_set_throttle(bike, v->throttle);
    float sit = v->sit;
    if (shell_sticky_dab()) {
        if (last_dab_input < 0.5f && v->sit >= 0.5f) sticky_dab_toggle = !sticky_dab_toggle;
        sit = sticky_dab_toggle ? 1.0f : 0.0f;
    }
    last_dab_input = v->sit;
    bike_set_sit(bike, sit);
    bike_set_back_up(bike, v->back_up);
    bike_set_lean(bike, v->lean);
    // Full lever travel at 0.875; the clutch engages at most 4 a second, lets go at once.
    float target = 1.0f - v->clutch * 1.1428571428571428f;
    target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
    float clutch = bike_get_clutch(bike);
    bike_set_clutch(bike, target > clutch ? clutch + 4.0f * (float)RACE_TICK_LENGTH : target);
    bike_shift(bike, v->shift > 0.5f ? 1 : (v->shift < -0.5f ? -1 : 0));
}
