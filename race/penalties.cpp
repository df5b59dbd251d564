// Cut penalties: a rider who missed gates is charged the time the field needed for the stretch
// he cut, and a penalty worth whole laps costs him those laps at the race's end.
#include "race/race_internal.h"

// A stretch nobody else rode completely is measured against a minute; every stretch gets a
// second of grace.
constexpr int64_t UNRIDDEN_STRETCH_TICKS = 7680, STRETCH_GRACE_TICKS = 128;

// 1 when bike passed every gate strictly between first and last.
static int passed_between(const Bike* bike, int32_t first, int32_t last) {
    for (int32_t g = first + 1; g < last; g++)
        if (bike_get_gate_tick(bike, g) == -1) return 0;
    return 1;
}

// The ticks bike took from gate from to gate to, when it rode the stretch completely; -1 else.
static int64_t stretch_ticks(const Bike* bike, int32_t from, int32_t to) {
    int32_t a = from < 0 ? 0 : bike_get_gate_tick(bike, from);
    int32_t b = bike_get_gate_tick(bike, to);
    if (a == -1 || b == -1 || b < a || !passed_between(bike, from, to)) return -1;
    return (int64_t)b - a;
}

// How long another rider took for the stretch after gate from, length gates long: in the first
// lap his own time; in the repeating laps his average over every lap he rode it. -1 when he
// never rode it completely.
static int64_t rider_stretch_time(const StandingsEntry* row, int32_t from, int32_t length) {
    const Bike* other = slot_bike[row->slot];
    if (from < first_lap_entry_count) return stretch_ticks(other, from, from + length);
    if (normal_lap_entry_count <= 0) return -1;
    int64_t total = 0, laps = 0;
    for (int64_t p =
             first_lap_entry_count + (from - first_lap_entry_count) % normal_lap_entry_count;
         p + length < row->gates_passed; p += normal_lap_entry_count) {
        int64_t ticks = stretch_ticks(other, (int32_t)p, (int32_t)(p + length));
        if (ticks < 0) continue;
        total += ticks;
        laps++;
    }
    if (laps == 0) return -1;
    return total / laps;
}

// The field's time for the stretch from gate from to gate to, with the grace second.
static int64_t expected_stretch_time(int32_t from, int32_t to) {
    int spectating = race_is_spectating();
    int64_t sum = 0, count = 0;
    for (int32_t r = 0; r < standings_count; r++) {
        const StandingsEntry* row = &standings[r];
        if (!slot_bike[row->slot]) continue;
        if (spectating && slot_kind[row->slot] == SLOT_PLAYER) continue;
        int64_t ticks = rider_stretch_time(row, from, to - from);
        if (ticks < 0) continue;
        sum += ticks;
        count++;
    }
    return (count ? sum / count : UNRIDDEN_STRETCH_TICKS) + STRETCH_GRACE_TICKS;
}

int compute_cut_penalty(Bike* bike) {
    int64_t previous = 0, penalty = 0;
    int32_t missed = 0;
    int32_t count = bike_get_gate_count(bike);
    for (int32_t j = 0; j < count; j++) {
        int32_t tick = bike_get_gate_tick(bike, j);
        if (tick == -1) {
            missed++;
            continue;
        }
        if (missed > 0) {
            int32_t before = j - missed - 1; // -1 when the run starts at gate 0
            int64_t expected = expected_stretch_time(before, j);
            int64_t own = tick - previous;
            if (expected > own) penalty += expected - own;
            missed = 0;
        }
        previous = tick;
    }
    return penalty > INT32_MAX ? INT32_MAX : (int32_t)penalty;
}

int32_t best_lap(const Bike* bike) {
    int32_t laps = bike_get_lap(bike);
    if (laps < 2) return 0;
    int32_t best = 2;
    for (int32_t lap = 3; lap <= laps; lap++) {
        float time = bike_get_lap_time(bike, lap);
        float best_time = bike_get_lap_time(bike, best);
        if (best_time == 0 || (time != 0 && time < best_time)) best = lap;
    }
    return best;
}

void apply_cut_penalty(StandingsEntry* row, Bike* bike) {
    int64_t penalty = compute_cut_penalty(bike);
    int32_t best = best_lap(bike);
    if (best >= 2) {
        int32_t end = lap_closing_tick(bike, best);
        int32_t start = lap_closing_tick(bike, best - 1);
        // Without a real best lap (its closing gates unknown) there is no lap's worth to count
        // in; each lap taken off shortens the gate count, so the conversion always ends.
        int64_t lap_ticks = end == -1 || start == -1 ? 0 : (int64_t)end - start;
        if (lap_ticks > 0)
            while (penalty > lap_ticks && row->gates_passed > first_lap_entry_count) {
                penalty -= lap_ticks;
                row->gates_passed -= normal_lap_entry_count;
            }
    }
    int64_t tick = (int64_t)row->last_gate_tick + penalty;
    row->last_gate_tick = tick > INT32_MAX ? INT32_MAX : (int32_t)tick;
}
