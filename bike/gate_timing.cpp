// Per-rider gate timing along the race's gate sequence: positions passed, the tick of each,
// laps, lap times and the finish.
#include "bike/bike_internal.h"

// The laps a rider can ride while no finishing lap is set (a timed race still running, or
// practice): as many as the longest race by laps, the time trial's 1000.
constexpr int64_t bike_lap_ceiling = 1000;

// Every timing answer is 0 on a track without gates (and then the sequence is empty).
static int has_timing(void) {
    return timing_gate_count > 0 && normal_lap_entry_count > 0;
}

// The position that ends lap (1-based).
static int64_t lap_end_position(int64_t lap) {
    return first_lap_entry_count - 1 + (lap - 1) * normal_lap_entry_count;
}

static int is_timing_entry(int32_t position) {
    return gate_sequence[position] < PASS_THROUGH_ENTRY;
}

int32_t bike_get_gate_count(const Bike* bike) {
    return bike->gate_count;
}

void bike_set_gate_count(Bike* bike, int32_t count) {
    if (count < bike->gate_count) bike->finished = 0;
    int32_t kept = count < 0 ? 0 : count;
    if (bike->gate_ticks.count > kept) bike->gate_ticks.count = kept;
    bike->gate_count = count;
    bike->trouble = 0;
}

int32_t bike_get_gate_tick(const Bike* bike, int32_t k) {
    if (k < 0 || k >= bike->gate_ticks.count) return -1;
    return ((const int32_t*)bike->gate_ticks.data)[k];
}

// The last position a rider can pass in this race: the end of the finishing lap.
static int64_t last_reachable_position(void) {
    if (!has_timing()) return -1;
    int64_t laps = race_state.finishing_lap;
    if (laps < 1 || laps >= RACE_LAP_UNSET) laps = bike_lap_ceiling;
    return lap_end_position(laps);
}

// Room for count ticks, doubling as the list does; 0 with the list untouched when it can't.
static int reserve_ticks(GrowableArray* ticks, int32_t count) {
    if (count <= ticks->capacity) return 1;
    int64_t capacity = ticks->capacity > 0 ? ticks->capacity : 16;
    while (capacity < count) capacity *= 2;
    if (capacity * ticks->element_size > UINT32_MAX) return 0;
    void* data = mem_realloc(ticks->data, (uint32_t)(capacity * ticks->element_size));
    if (!data) return 0;
    ticks->data = data;
    ticks->capacity = (int32_t)capacity;
    return 1;
}

void bike_set_gate_tick(Bike* bike, int32_t k, int32_t tick) {
    // The server names positions; one beyond the race's laps would only grow the list.
    if (k < 0 || k > last_reachable_position()) return;
    GrowableArray* ticks = &bike->gate_ticks;
    if (!reserve_ticks(ticks, k + 1)) return;
    int32_t* data = (int32_t*)ticks->data;
    while (ticks->count <= k) data[ticks->count++] = -1;
    data[k] = tick;
}

int32_t bike_get_lap(const Bike* bike) {
    if (!has_timing()) return 0;
    return laps_for_gate_count(bike->gate_count);
}

float bike_get_lap_time(const Bike* bike, int32_t lap) {
    if (!has_timing()) return 0;
    int32_t done = laps_for_gate_count(bike->gate_count);
    if (lap < 0) lap = done;
    if (lap <= 0 || lap > done || first_lap_entry_count == 0) return 0;
    int32_t end = bike_get_gate_tick(bike, (int32_t)lap_end_position(lap));
    int32_t start = lap == 1 ? race_state.start_tick
                             : bike_get_gate_tick(bike, (int32_t)lap_end_position(lap - 1));
    if (end == -1 || start == -1) return 0;
    return (float)((end - start) * bike_tick_length);
}

int bike_check_finished(Bike* bike) {
    if (bike->finished) return 1;
    if (!has_timing() || standings_count <= 0) return 0;
    int64_t k = race_state.finishing_lap == 0 ? 0 : lap_end_position(race_state.finishing_lap);
    const StandingsEntry* leader = &standings[0];
    if (leader->gates_passed <= k) return 0;
    if (leader->slot < 0 || leader->slot >= RIDER_SLOTS || !slot_bike[leader->slot]) return 0;
    int32_t leader_tick = bike_get_gate_tick(slot_bike[leader->slot], (int32_t)k);
    if (leader_tick == -1) return 0;
    // The rider finishes at the first lap end it passes once the leader has ended the race.
    int32_t count = bike->gate_count, n = first_lap_entry_count, p = normal_lap_entry_count;
    int32_t own_end = count < n ? 0 : n + (count - n) / p * p - 1;
    if (bike_get_gate_tick(bike, own_end) < leader_tick) return 0;
    bike->finished = 1;
    return 1;
}

int32_t count_timing_gates(int32_t positions) {
    if (positions <= 0 || !has_timing()) return 0;
    int32_t n = first_lap_entry_count, p = normal_lap_entry_count;
    int32_t count = 0;
    if (positions < n) {
        for (int32_t j = 0; j < positions; j++) count += is_timing_entry(j);
        return count;
    }
    int32_t q = (positions - n) / p;
    int32_t r = (positions - n) % p;
    count = first_lap_timing_gates + q * normal_lap_timing_gates;
    for (int32_t j = 0; j < r; j++) count += is_timing_entry(n + j);
    return count;
}

void bike_get_next_gate_position(const Bike* bike, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (!timing_gates || timing_gate_count <= 0) {
        const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
        for (int k = 0; k < 3; k++) out[k] = (float)p[k];
        return;
    }
    int32_t gate = gate_for_gate_count(bike->gate_count);
    if (gate < 0 || gate >= timing_gate_count) gate = 0;
    out[0] = timing_gates[gate].x;
    out[1] = timing_gates[gate].y;
    out[2] = timing_gates[gate].z;
}
