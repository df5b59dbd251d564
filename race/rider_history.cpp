// The rings of recorded rider states: insertion in tick order, clearing, and the choice of the
// two entries around a tick that the posing and the ghost rule work from.
#include <string.h>

#include "race/race_internal.h"

RiderHistory rider_history;

static int32_t ring_prev(int32_t i) {
    return i == 0 ? HISTORY_LENGTH - 1 : i - 1;
}

static int32_t ring_next(int32_t i) {
    return i == HISTORY_LENGTH - 1 ? 0 : i + 1;
}

static int slot_in_range(int32_t slot) {
    return slot >= 0 && slot < RIDER_SLOTS;
}

void clear_rider_history(int32_t slot) {
    if (!slot_in_range(slot)) return;
    memset(rider_history.states[slot], 0, sizeof rider_history.states[slot]);
    for (int32_t i = 0; i < HISTORY_LENGTH; i++) rider_history.ticks[slot][i] = -1;
    rider_history.unsaved[slot] = 0;
    rider_history.head[slot] = 0;
}

// Every ring starts cleared: an empty entry is marked by tick -1, not by tick 0.
static const int history_cleared_at_start = [] {
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
    return 1;
}();

int32_t rider_history_newest_tick(int32_t slot) {
    if (!slot_in_range(slot)) return -1;
    return rider_history.ticks[slot][rider_history.head[slot]];
}

void add_state_to_history(int32_t slot, const PackedRiderState* state, int32_t tick) {
    if (!slot_in_range(slot)) {
        console_print("add_state_to_history: slot out of range");
        return;
    }
    // An empty entry marks the end of the ring; a negative tick would break the tick order.
    if (tick < 0) return;
    int32_t* ticks = rider_history.ticks[slot];
    PackedRiderState* states = rider_history.states[slot];
    int32_t head = rider_history.head[slot];
    int32_t at = head;
    int32_t steps = 0;
    while (steps < HISTORY_LENGTH && ticks[at] > tick) {
        at = ring_prev(at);
        steps++;
    }
    // Older than every entry of a full ring, the state would be the one to fall out: moving
    // the ring for it would only lose the oldest entry and put the new one at the head.
    if (steps == HISTORY_LENGTH || ticks[at] == tick) return;
    // The entries newer than the new one move one place towards the new head; the oldest entry
    // (the one after the old head) is overwritten.
    int32_t to = ring_next(head);
    for (int32_t k = 0; k < steps; k++) {
        int32_t from = ring_prev(to);
        states[to] = states[from];
        ticks[to] = ticks[from];
        to = from;
    }
    states[to] = *state;
    ticks[to] = tick;
    rider_history.head[slot] = ring_next(head);
    if (rider_history.unsaved[slot] < HISTORY_LENGTH) rider_history.unsaved[slot]++;
}

void add_simulated_riders_to_history(int32_t forced) {
    if (!forced && race_state.current_tick % 4 != 0) return;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        if (!slot_bike[slot] || slot_kind[slot] == SLOT_PLAYED_BACK) continue;
        PackedRiderState state;
        bike_pack_state(slot_bike[slot], &state);
        add_state_to_history(slot, &state, race_state.current_tick);
    }
}

int find_history_bracket(int32_t slot, int32_t tick, int32_t* earlier, int32_t* later) {
    if (!slot_in_range(slot)) return 0;
    if (tick < 0) tick = 0;
    const int32_t* ticks = rider_history.ticks[slot];
    int32_t head = rider_history.head[slot];
    int32_t e = head;
    int32_t k = 0;
    while (k < HISTORY_LENGTH && ticks[e] >= tick) {
        e = ring_prev(e);
        k++;
    }
    if (k == 0) {
        // Every entry is older than the tick: the newest two carry the rider on.
        if (ticks[head] == -1) return 0;
        *later = head;
        *earlier = ticks[ring_prev(head)] == -1 ? head : ring_prev(head);
        return 1;
    }
    if (k < HISTORY_LENGTH && ticks[e] != -1) {
        *earlier = e;
        *later = ring_next(e);
        return 1;
    }
    // The tick lies before everything held: the oldest entry and the one after it.
    *earlier = ring_next(e);
    *later = k == 1 ? *earlier : ring_next(*earlier);
    return 1;
}

void set_rider_from_history(int32_t slot, int32_t tick) {
    if (!slot_in_range(slot) || !slot_bike[slot]) return;
    int32_t a, b;
    if (!find_history_bracket(slot, tick, &a, &b)) return;
    if (tick < 0) tick = 0;
    Bike* bike = slot_bike[slot];
    int32_t playing = demo_playback_version();
    int32_t version = playing ? playing : PACKED_STATE_VERSION;
    const PackedRiderState* first = &rider_history.states[slot][a];
    const PackedRiderState* second = &rider_history.states[slot][b];
    int32_t ta = rider_history.ticks[slot][a], tb = rider_history.ticks[slot][b];
    if (ta == tb || tick <= ta) {
        bike_apply_packed_state(bike, first, first, first, 1, version);
        return;
    }
    if (tick == tb) {
        bike_apply_packed_state(bike, second, first, second, tb - ta, version);
        return;
    }
    // A history that has run dry carries the rider on for at most half a second.
    int64_t shown_tick = (int64_t)tb + HISTORY_EXTRAPOLATION_TICKS;
    if (tick < shown_tick) shown_tick = tick;
    float fraction = (float)(shown_tick - ta) / (float)(tb - ta);
    PackedRiderState shown;
    interpolate_packed_state(&shown, first, second, fraction);
    bike_apply_packed_state(bike, &shown, first, second, tb - ta, version);
}
