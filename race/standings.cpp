// The standings: the riders in race order after every gate passage, the halfway and time-up
// rules of a timed race, and the race's end, when the order is frozen with the cut penalties
// charged and the results are written.
#include "race/race_internal.h"

StandingsEntry final_standings[RIDER_SLOTS];

// A replay that has not sent a state for this long no longer holds the race open (10 s).
enum { REPLAY_GRACE_TICKS = 1280 };

int compare_standings(const void* a, const void* b) {
    const StandingsEntry* x = (const StandingsEntry*)a;
    const StandingsEntry* y = (const StandingsEntry*)b;
    if (x->gates_passed != y->gates_passed) return y->gates_passed - x->gates_passed;
    if (x->last_gate_tick != y->last_gate_tick) return x->last_gate_tick - y->last_gate_tick;
    return x->slot - y->slot;
}

int32_t lap_closing_tick(const Bike* bike, int32_t lap) {
    if (lap < 1 || normal_lap_entry_count <= 0) return -1;
    int64_t gate = (int64_t)first_lap_entry_count + (int64_t)(lap - 1) * normal_lap_entry_count - 1;
    if (gate < 0 || gate > INT32_MAX) return -1;
    return bike_get_gate_tick(bike, (int32_t)gate);
}

// One row per slot holding a bike, in slot order; the number of rows.
static int32_t fill_rows(StandingsEntry* rows) {
    int32_t count = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        const Bike* bike = slot_bike[slot];
        if (!bike) continue;
        StandingsEntry* row = &rows[count++];
        row->slot = slot;
        row->gates_passed = bike_get_gate_count(bike);
        row->last_gate_tick =
            row->gates_passed > 0 ? bike_get_gate_tick(bike, row->gates_passed - 1) : 0;
    }
    return count;
}

// The earliest tick at which any rider completed lap; -1 when nobody has.
static int32_t earliest_lap_end(int32_t lap) {
    int32_t earliest = -1;
    for (int32_t r = 0; r < standings_count; r++) {
        int32_t tick = lap_closing_tick(slot_bike[standings[r].slot], lap);
        if (tick != -1 && (earliest == -1 || tick < earliest)) earliest = tick;
    }
    return earliest;
}

// Once the leader has completed the lap during which the time ran out, the race goes on for
// the laps value more.
static void apply_time_up(int32_t leader_laps) {
    int64_t end = (int64_t)race_state.start_tick + race_state.race_ticks;
    int32_t lap = leader_laps - 1;
    if (lap < 1)
        lap = 1;
    else if (lap > race_state.finishing_lap)
        lap = race_state.finishing_lap;
    // Each step looks one lap further, until a lap nobody has completed.
    for (;; lap++) {
        int32_t ended = earliest_lap_end(lap);
        if (ended == -1) return;
        if (ended < end) {
            int64_t laps = (int64_t)lap + race_state.laps + 1;
            if (laps > race_state.finishing_lap) race_state.finishing_lap = (int32_t)laps;
            continue;
        }
        int64_t laps = (int64_t)lap + race_state.laps;
        if (laps < race_state.finishing_lap) race_state.finishing_lap = (int32_t)laps;
        return;
    }
}

// 1 when the row no longer holds the race open.
static int row_is_done(const StandingsEntry* row) {
    Bike* bike = slot_bike[row->slot];
    if (bike_check_finished(bike)) return 1;
    int32_t kind = slot_kind[row->slot];
    int32_t now = race_state.current_tick;
    if (!net_session.online) {
        if (kind != SLOT_PLAYED_BACK) return 0;
        int32_t newest = rider_history_newest_tick(row->slot);
        return newest == -1 || (int64_t)now - newest > REPLAY_GRACE_TICKS;
    }
    if (kind == SLOT_PLAYER && net_session.local_rider_slot == NO_RIDER_SLOT) return 1;
    if (row->slot == net_session.own_slot) return 0;
    return rider_state_is_stale(row->slot);
}

// The race is over: the final order with every rider's cut penalty.
static void close_race(void) {
    int32_t count = fill_rows(final_standings);
    for (int32_t r = 0; r < count; r++)
        apply_cut_penalty(&final_standings[r], slot_bike[final_standings[r].slot]);
    heapsort(final_standings, count, (int32_t)sizeof(StandingsEntry), compare_standings);
    if (count > 0 && bike_check_finished(slot_bike[final_standings[0].slot])) write_results_file();
    race_over = 1;
    record_series_result();
}

void update_standings(void) {
    if (race_over) return;
    standings_count = fill_rows(standings);
    heapsort(standings, standings_count, (int32_t)sizeof(StandingsEntry), compare_standings);
    if (standings_count > 0) {
        int32_t leader_laps = laps_for_gate_count(standings[0].gates_passed);
        int64_t now = race_state.current_tick;
        if (race_state.halfway_lap == RACE_LAP_UNSET &&
            now >= (int64_t)race_state.start_tick + race_state.race_ticks / 2)
            race_state.halfway_lap = leader_laps + 1;
        if (race_state.race_ticks != 0 &&
            now >= (int64_t)race_state.start_tick + race_state.race_ticks)
            apply_time_up(leader_laps);
    }
    for (int32_t r = 0; r < standings_count; r++)
        if (!row_is_done(&standings[r])) return;
    close_race();
}
