// The results overlay's texts, apart from the drawing: a row of the results table, the cut-track
// penalty lines and the debug counters' lines.
#include <stdio.h>

#include "bike/bike.h"
#include "render/render_internal.h"

// Turns standings rows and bike records into display strings with size-limited snprintf calls, so
// long text is cut short. Differences in ticks become seconds through RACE_TICK_LENGTH before they
// are printed. A slot without a bike gives a blank number and zero times in the table, and no
// penalty line.
int32_t results_gap_ticks(const StandingsEntry* table, int32_t n, int32_t i) {
    if (n < 2 || i < 0 || i >= n) return 0;
    int32_t own, other;
    // The leader has nobody ahead and is measured against row 1, which is why n must be at least
    // 2. For a row 120 ticks behind, d is -120 and the gap 120; a row ahead of its neighbour gets
    // 0.
    common_gate_ticks(&table[i], &table[i > 0 ? i - 1 : 1], &own, &other);
    int32_t d = own > 0 && other > 0 ? other - own : 0;
    return d <= 0 ? -d : 0;
}

void format_millis_clock(char* out, size_t size, double seconds) {
    // Fractions of a millisecond are dropped: 83.5 s is 83500 ms and prints as 1:23.500.
    int32_t ms = (int32_t)(seconds * 1000.0);
    snprintf(out, size, "%d:%02d.%03d", ms / 60000, ms / 1000 - 60 * (ms / 60000), ms % 1000);
}

void format_results_row(ResultsRowText* out, const StandingsEntry* table, int32_t n, int32_t i) {
    const StandingsEntry* row = &table[i];
    Bike* bike = slot_bike_at(row->slot);
    int32_t best = bike ? best_lap(bike) : 0;
    snprintf(out->place, sizeof out->place, "%d", i + 1);
    snprintf(out->number, sizeof out->number, "%3s", bike ? bike_get_rider_number(bike) : "");
    snprintf(out->laps, sizeof out->laps, "L%d", laps_for_gate_count(row->gates_passed));
    snprintf(out->gap, sizeof out->gap, "%7.3f", results_gap_ticks(table, n, i) * RACE_TICK_LENGTH);
    // best is above 0 only when bike is set, so no lap time is asked of a null bike.
    format_millis_clock(out->best_time, sizeof out->best_time,
                        best > 0 ? (double)bike_get_lap_time(bike, best) : 0.0);
    snprintf(out->best_lap, sizeof out->best_lap, "(%d)", best);
}

int format_penalty_line(char* out, size_t size, const StandingsEntry* row) {
    Bike* bike = slot_bike_at(row->slot);
    if (!bike) return 0;
    int32_t count = bike_get_gate_count(bike);
    if (count == 0) return 0;
    int32_t last = bike_get_gate_tick(bike, count - 1);
    // A standings tick later than the bike's own last gate tick is what marks a penalty; the
    // difference is the time reported.
    if (row->last_gate_tick <= last) return 0;
    int32_t laps = bike_get_lap(bike) - laps_for_gate_count(row->gates_passed);
    int length = snprintf(out, size, "%3s penalized ", bike_get_rider_number(bike));
    // snprintf returns the length it wanted to write, so after a cut text size - length would wrap
    // around; the check prevents that before each append.
    if (laps > 0 && length >= 0 && (size_t)length < size)
        length += snprintf(out + length, size - (size_t)length, "%d %s ", laps,
                           laps == 1 ? "lap" : "laps");
    if (length >= 0 && (size_t)length < size)
        snprintf(out + length, size - (size_t)length, "%.2f seconds for cutting track",
                 (row->last_gate_tick - last) * RACE_TICK_LENGTH);
    return 1;
}

int32_t frame_rate_of_advance(double advance_max) {
    return advance_max != 0.0 ? (int32_t)(1.0 / advance_max) : 0;
}

void format_race_time_line(char* out, size_t size, int32_t current_tick, int32_t start_tick) {
    double t = (current_tick - start_tick) * RACE_TICK_LENGTH;
    // Before the start tick the clock holds at zero.
    if (t < 0.0) t = 0.0;
    char clock[32];
    format_tenths_clock(clock, sizeof clock, t);
    snprintf(out, size, "Time - %s ", clock);
}
