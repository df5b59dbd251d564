// The results table at the top left of the overlay: "Unofficial Results" of the finished riders
// while the race runs, "Final Results" of everyone with the total time and the cut-track
// penalties once the results are final.
#include <GL/gl.h>
#include <stdio.h>

#include "bike/bike.h"
#include "render/render_internal.h"

// Picks the live or the final standings, filters them down to the rows to show and draws them from
// the top down in immediate-mode OpenGL. Each drawing helper leaves the modelview origin lower
// than it found it, so the order of title, headers, rows and closing lines is also the layout.
// When no row qualifies, nothing is drawn and the matrix stays as it was.
static const float TABLE_WIDTH = 19.0f;

// Column bounds are in half-size units, so 38 here is the full TABLE_WIDTH of 19. The two shifts,
// 0.5 and then 1 in full units, leave the origin 1.5 below the title, ready for the first row.
static void draw_headers(void) {
    static const struct {
        const char* text;
        float x0, x1;
    } headers[] = {{"Pos.", 0, 4},     {"No.", 4, 8},         {"Lap", 8, 12.5f},
                   {"Gap", 12.5f, 23}, {"Best Time", 23, 33}, {"BLap", 33, 38}};
    glScalef(0.5f, 0.5f, 0.5f);
    glTranslatef(0.0f, -1.0f, 0.0f);
    for (const auto& h : headers) draw_text_centred_shadow(1, 1, 1, 1, h.x0, h.x1, h.text);
    glScalef(2.0f, 2.0f, 2.0f);
    glTranslatef(0.0f, -1.0f, 0.0f);
}

static void draw_row(const StandingsEntry* table, int32_t n, int32_t i, int32_t slot,
                     int32_t drawn) {
    ResultsRowText text;
    format_results_row(&text, table, n, i);
    float grey = table[i].slot == slot ? 1.0f : 0.75f;
    // Striping goes by rows drawn and not by i, so the bands still alternate when unfinished
    // riders are skipped.
    if (drawn % 2 == 1) ui_fill_rect(1.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0.0f, TABLE_WIDTH, 1.0f);
    const struct {
        const char* text;
        float x;
    } cells[] = {{text.place, 1.5f}, {text.number, 4.0f},     {text.laps, 6.25f},
                 {text.gap, 11.0f},  {text.best_time, 16.5f}, {text.best_lap, 19.0f}};
    for (const auto& c : cells) draw_text_right_shadow(grey, grey, grey, 1.0f, c.x, c.text);
    glTranslatef(0.0f, -1.0f, 0.0f);
}

static void draw_final_lines(const StandingsEntry* table, int32_t n) {
    char text[160], clock[32];
    // table[0] needs no check here: draw_results_table has already returned if the table is empty.
    format_millis_clock(clock, sizeof clock,
                        (table[0].last_gate_tick - race_state.start_tick) * RACE_TICK_LENGTH);
    snprintf(text, sizeof text, "Total Race Time: %s", clock);
    draw_text_shadow(0.75f, 0.75f, 0.75f, 1.0f, text);
    glTranslatef(0.0f, -2.0f, 0.0f);
    glScalef(0.5f, 0.5f, 0.5f);
    for (int32_t i = 0; i < n; i++) {
        if (!format_penalty_line(text, sizeof text, &table[i])) continue;
        draw_text_shadow(1.0f, 0.0f, 0.0f, 1.0f, text);
        glTranslatef(0.0f, -1.0f, 0.0f);
    }
    glScalef(2.0f, 2.0f, 2.0f);
    glTranslatef(0.0f, -0.5f, 0.0f);
}

// Stores indices into table, so a shown row keeps its true place and gap; rows needs space for
// RIDER_SLOTS entries. Until the leader has finished the result is 0, even with race_over set.
int32_t results_rows_shown(const StandingsEntry* table, int32_t n, int32_t* rows) {
    if (n <= 0) return 0;
    Bike* leader = slot_bike_at(table[0].slot);
    if (!leader || !bike_check_finished(leader)) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < n && i < RIDER_SLOTS; i++) {
        Bike* bike = slot_bike_at(table[i].slot);
        if (race_over || (bike && bike_check_finished(bike))) rows[count++] = i;
    }
    return count;
}

int draw_results_table(int32_t slot) {
    const StandingsEntry* table = race_over ? final_standings : standings;
    int32_t n = standings_count;
    int32_t rows[RIDER_SLOTS];
    int32_t shown = results_rows_shown(table, n, rows);
    if (shown == 0) return 0;
    glPushMatrix();
    glTranslatef(0.25f, -0.25f, 0.0f);
    ui_fill_rect(0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 1.0f, TABLE_WIDTH, -0.5f);
    draw_text_centred_shadow(1, 1, 1, 1, 0.0f, TABLE_WIDTH,
                             race_over ? "Final Results" : "Unofficial Results");
    draw_headers();
    for (int32_t k = 0; k < shown; k++) draw_row(table, n, rows[k], slot, k);
    if (race_over) draw_final_lines(table, n);
    glPopMatrix();
    // Made after the pop, this shift stays in force for the caller. The table ends at 0.25 + 19 =
    // 19.25, so the new origin lies 0.25 beyond its right edge.
    glTranslatef(19.5f, 0.0f, 0.0f);
    return 1;
}
