// When a rider is out of the running: stalled at a gate against the leader's split, and the
// ghost rule that decides which riders are drawn see-through and kept silent.
#include "race/race_internal.h"

// Judges from gate times, standings and recorded history whether a rider is still in the running
// and whether he is a ghost. rider_is_ghost settles what slot kind and history can decide, then
// asks rider_is_out_of_running about the own rider and the one in question. That tries the latest
// gates with rider_is_stalled_at_gate, which holds the rider's time to gate n against a reference
// split, scaled and lengthened by the session's off-course values. A gate tick of -1 counts as
// untimed.
int rider_is_stalled_at_gate(int32_t slot, int32_t n) {
    if (slot < 0 || slot >= RIDER_SLOTS || !slot_bike[slot]) return 0;
    Bike* bike = slot_bike[slot];
    int32_t departure = race_state.start_tick;
    for (int32_t g = n - 1; g >= n - 3 && g >= 0; g--) {
        int32_t tick = bike_get_gate_tick(bike, g);
        if (tick != -1) {
            departure = tick;
            break;
        }
    }
    // With no timed gate from n on, the rider is still under way and his time keeps growing with
    // the current tick.
    int32_t arrival = race_state.current_tick;
    int32_t count = bike_get_gate_count(bike);
    for (int32_t g = n < 0 ? 0 : n; g < count; g++) {
        int32_t tick = bike_get_gate_tick(bike, g);
        if (tick != -1) {
            arrival = tick;
            break;
        }
    }
    // The first rider in the standings who has timed both ends of this stretch sets the split.
    const Bike* reference = NULL;
    for (int32_t r = 0; r < standings_count && !reference; r++) {
        const Bike* rider = slot_bike[standings[r].slot];
        if (!rider) continue;
        // A rider met here before any reference who hasn't reached gate n ends the search: nobody
        // is judged stalled there yet.
        if (bike_get_gate_count(rider) <= n) return 0;
        if (bike_get_gate_tick(rider, n - 1) != -1 && bike_get_gate_tick(rider, n) != -1)
            reference = rider;
    }
    if (!reference) return 0;
    int32_t split = bike_get_gate_tick(reference, n) - bike_get_gate_tick(reference, n - 1);
    float allowed = (float)((double)split * RACE_TICK_LENGTH * net_session.off_course_scale +
                            net_session.off_course_bias);
    return (double)departure * RACE_TICK_LENGTH + allowed <= (double)arrival * RACE_TICK_LENGTH;
}

int rider_is_out_of_running(int32_t slot) {
    Bike* bike = slot_bike[slot];
    if (bike_check_finished(bike)) return 1;
    int32_t c = bike_get_gate_count(bike);
    if (c <= 0) return 1;
    // With 6 gates counted, 3 to 6 are tried, 6 being the one he is riding towards; the floor of 1
    // leaves a gate before each stretch.
    for (int32_t j = c - 3 < 1 ? 1 : c - 3; j <= c; j++)
        if (rider_is_stalled_at_gate(slot, j)) return 1;
    return 0;
}

int rider_is_ghost(int32_t slot) {
    if (slot < 0 || slot >= RIDER_SLOTS || !slot_bike[slot]) return 1;
    int32_t kind = slot_kind[slot];
    if (race_is_spectating() && kind == SLOT_PLAYER && slot != followed_slot) return 1;
    if (kind == SLOT_PLAYER || kind == SLOT_ROBOT) return 0;
    int64_t now = race_state.current_tick;
    int32_t a, b;
    if (!find_history_bracket(slot, race_state.current_tick, &a, &b)) return 1;
    if (rider_history.ticks[slot][a] - now > GHOST_WINDOW_TICKS ||
        now - rider_history.ticks[slot][b] > GHOST_WINDOW_TICKS)
        return 1;
    int32_t own = net_session.own_slot;
    if (own < 0 || own >= RIDER_SLOTS || !slot_bike[own]) return 0;
    if (slot != own && rider_state_is_stale(slot)) return 1;
    double race_time = (double)(now - race_state.start_tick) * RACE_TICK_LENGTH;
    // A rider without gates counts as out of the running, so early in the race this keeps the
    // whole field from turning into ghosts.
    if (standings_count <= 1 || race_time < net_session.off_course_bias) return 0;
    if (rider_is_out_of_running(own)) return 0;
    return rider_is_out_of_running(slot);
}
