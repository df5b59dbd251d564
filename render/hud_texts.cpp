// The HUD's texts and layout numbers, apart from the drawing so each can be checked alone: the
// pitboard's gap and lap clocks, the blue-flag line, the banner, the dials' cells and angles.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "bike/bike.h"
#include "render/render_internal.h"

// The functions turn standings rows, gate ticks and settings into numbers and strings, and the
// drawing code places them. Gaps and blue flags both rest on comparing when two riders passed the
// same gate. A search that finds nothing returns n, which the later functions reject as a row out
// of range.
int32_t standings_row_of_slot(const StandingsEntry* rows, int32_t n, int32_t slot) {
    for (int32_t i = 0; i < n; i++)
        if (rows[i].slot == slot) return i;
    return n;
}

// With unequal counts, the last gate both have passed is compared: 12 and 9 gates give index 8 for
// both. A slot without a bike yields tick 0.
void common_gate_ticks(const StandingsEntry* a, const StandingsEntry* b, int32_t* tick_a,
                       int32_t* tick_b) {
    if (a->gates_passed == b->gates_passed) {
        *tick_a = a->last_gate_tick;
        *tick_b = b->last_gate_tick;
        return;
    }
    const Bike* bike_a = slot_bike_at(a->slot);
    const Bike* bike_b = slot_bike_at(b->slot);
    int32_t m = a->gates_passed < b->gates_passed ? a->gates_passed : b->gates_passed;
    *tick_a = bike_a ? bike_get_gate_tick(bike_a, m - 1) : 0;
    *tick_b = bike_b ? bike_get_gate_tick(bike_b, m - 1) : 0;
}

// The leader is measured against second place and gets a positive gap; the others are measured
// against the rider ahead and get a negative one when they passed later.
double pitboard_gap_seconds(const StandingsEntry* rows, int32_t n, int32_t p) {
    if (n < 2 || p < 0 || p >= n) return 0.0;
    int32_t other = p > 0 ? p - 1 : 1;
    int32_t own_tick, other_tick;
    common_gate_ticks(&rows[p], &rows[other], &own_tick, &other_tick);
    if (own_tick <= 0 || other_tick <= 0) return 0.0;
    return (other_tick - own_tick) * RACE_TICK_LENGTH;
}

void pitboard_lap_seconds(const Bike* bike, double* last, double* best) {
    if (time_trial_mode) {
        *last = practice_last_lap_ticks * RACE_TICK_LENGTH;
        *best = practice_best_lap_ticks * RACE_TICK_LENGTH;
        return;
    }
    int32_t laps = bike_get_lap(bike), b = best_lap(bike);
    *last = laps >= 2 ? bike_get_lap_time(bike, laps) : 0.0;
    *best = b > 0 ? bike_get_lap_time(bike, b) : 0.0;
}

// Digits are cut off, not rounded: 83.456 seconds gives 1:23.4.
void format_tenths_clock(char* out, size_t size, double seconds) {
    int32_t ms = (int32_t)(seconds * 1000.0);
    snprintf(out, size, "%d:%02d.%d", ms / 60000, (ms / 1000) % 60, (ms % 1000) / 100);
}

int32_t build_blue_flag_text(char* text, size_t size, const StandingsEntry* rows, int32_t n,
                             int32_t p) {
    size_t length = 0;
    if (size > 0) text[0] = 0;
    // Without a lap of gates there is no one to be lapped by.
    if (n < 2 || p <= 0 || p >= n || normal_lap_entry_count <= 0 || size == 0) return 0;
    const StandingsEntry* own = &rows[p];
    const Bike* bike = slot_bike_at(own->slot);
    if (!bike) return 0;
    int32_t per_lap = normal_lap_entry_count;
    for (int32_t i = 0; i < p; i++) {
        int32_t gs = own->gates_passed, gi = rows[i].gates_passed;
        if (gs < first_lap_entry_count || gi <= gs) continue;
        // k is the fewest laps that bring row i's last gate back to one this rider has passed.
        // With 8 gates a lap and 20 passed, a rider at 28 gives k = 1 and index 19; one at 29
        // gives k = 2 and index 12.
        int32_t k = (gi - gs - 1) / per_lap + 1;
        // The gate row i passed last, as this rider passed it k laps before.
        int32_t t = bike_get_gate_tick(bike, gi - k * per_lap - 1);
        if (t < 0 || t > rows[i].last_gate_tick) continue;
        // Skips the comparison when this rider's last gate came over 15 seconds after that
        // passage.
        if ((own->last_gate_tick - t) * RACE_TICK_LENGTH > 15.0) continue;
        // How long after this rider the other came through the same gate; only gaps up to 3
        // seconds are listed.
        double c = (rows[i].last_gate_tick - t) * RACE_TICK_LENGTH;
        if (c <= 0.0 || c > 3.0) continue;
        if (length + 40 > size - 1) break;
        const Bike* ahead = slot_bike_at(rows[i].slot);
        int written = snprintf(text + length, size - length, " %.5s (%.1f) ",
                               ahead ? bike_get_rider_number(ahead) : "", c);
        if (written < 0) break;
        // snprintf returns the full length even when it cuts the text, so the sum is held to what
        // fits.
        length = (size_t)written < size - length ? length + (size_t)written : size - 1;
    }
    return (int32_t)length;
}

// Opaque until 2 seconds, half faded at 2.5, gone at 3.
float banner_alpha(double seconds) {
    double a = 3.0 - seconds;
    return (float)(a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a));
}

void format_race_length_of(char* text, size_t size, int32_t race_ticks, int32_t laps) {
    // Adding 0.5 rounds to the nearest minute.
    int32_t minutes = (int32_t)(race_ticks * RACE_TICK_LENGTH / 60.0 + 0.5);
    if (race_ticks <= 0)
        snprintf(text, size, "%d laps", laps);
    else if (laps > 0)
        snprintf(text, size, "%d minutes + %d laps", minutes, laps);
    else
        snprintf(text, size, "%d minutes", minutes);
}

void format_race_length(char* text, size_t size) {
    format_race_length_of(text, size, race_state.race_ticks, race_state.laps);
}

void shifter_cell(int32_t gear, float cell[4]) {
    // A gear below first (none) shows the first cell rather than reading outside the grid.
    int32_t g = gear < 0 ? 0 : gear;
    // Cells run row by row in a 3 by 3 grid: gear 4 is the middle cell, 1/3 to 2/3 both ways. Gear
    // 9 wraps to the first.
    int32_t c = g % 3, r = (g / 3) % 3;
    cell[0] = (float)c / 3.0f;
    cell[1] = (float)r / 3.0f;
    cell[2] = (float)c / 3.0f + 1.0f / 3.0f;
    cell[3] = (float)r / 3.0f + 1.0f / 3.0f;
}

// 0 rpm gives -135 degrees, 8000 gives 0 (straight up) and 16000 gives 135.
float tach_needle_degrees(float rpm) {
    return (rpm * 4.6875e-05f - 0.375f) * 360.0f;
}

// A quarter circle gets 17 pairs; an empty arc still gets the 2 that draw_arc_band needs.
int32_t arc_band_pairs(float a0, float a1) {
    return (int32_t)(fabsf(a0 - a1) * 9.867606471697512f) + 2;
}
