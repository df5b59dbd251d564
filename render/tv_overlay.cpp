// Over a TV camera's picture: the running order scrolling along the top, one rider every two
// seconds, each with his gap to the leader, and the leader's lap in a box at the right.
#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

#include "bike/bike.h"
#include "race/race.h"
#include "render/render_internal.h"

// Draws in units where the picture is 40 high, so the width follows the view's shape.
// draw_tv_overlay turns off culling and depth testing, then draws the strip and the box, each
// inside its own ui_begin_fullscreen and ui_end pair. Both read the live standings during the race
// and final_standings once it is over. Nothing is stored here between frames: the scroll position
// comes from game_clock_total alone.
enum { STRIP_ROWS_MAX = RIDER_SLOTS };
static const float ENTRY_WIDTH = 21.5f;

int32_t lap_box_lap(int32_t gates_passed) {
    // Without laps (a track without gates) there is no lap to count: lap 0.
    if (normal_lap_entry_count <= 0 || gates_passed < first_lap_entry_count) return 0;
    // Counts laps completed, not the one being ridden: with 3 gates in the first entry and 10 per
    // lap, 3 gates give 1, 12 still give 1 and 13 give 2.
    return (gates_passed - first_lap_entry_count) / normal_lap_entry_count + 1;
}

// Time between both riders at the same gate, in seconds, or 0 when it cannot be told.
double running_order_gap(const StandingsEntry* first, const StandingsEntry* row) {
    int32_t a, b;
    if (row->gates_passed == first->gates_passed) {
        a = first->last_gate_tick;
        b = row->last_gate_tick;
    } else {
        const Bike* fb = slot_bike_at(first->slot);
        const Bike* rb = slot_bike_at(row->slot);
        if (!fb || !rb) return 0.0;
        // Ticks are compared at the last gate both have passed: with 9 gates against 7, that is
        // index 6.
        int32_t gate =
            (row->gates_passed < first->gates_passed ? row->gates_passed : first->gates_passed) - 1;
        a = bike_get_gate_tick(fb, gate);
        b = bike_get_gate_tick(rb, gate);
    }
    if (a <= 0 || b <= 0) return 0.0;
    double gap = (b - a) * RACE_TICK_LENGTH;
    return gap > 0.0 ? gap : 0.0;
}

// The rows shown: a spectator online does not see himself listed.
static int32_t strip_rows(const StandingsEntry** rows) {
    const StandingsEntry* source = race_over ? final_standings : standings;
    int spectating = race_is_spectating();
    int32_t n = 0;
    for (int32_t i = 0; i < standings_count && i < STRIP_ROWS_MAX; i++) {
        int32_t slot = source[i].slot;
        if (spectating && slot >= 0 && slot < RIDER_SLOTS && slot_kind[slot] == SLOT_PLAYER)
            continue;
        rows[n++] = &source[i];
    }
    return n;
}

static void draw_entry(const StandingsEntry* const* rows, int32_t n, int32_t index, float x) {
    ui_fill_rect(0.0f, 0.0f, 0.0f, 1.0f, x, 2.0f, x + ENTRY_WIDTH, -1.0f);
    if (index >= n) return; // the spacer after the last row
    const StandingsEntry* row = rows[index];
    char text[32];
    glPushMatrix();
    glTranslatef(x, 0.0f, 0.0f);
    // Positions number the rows shown, so leaving out a spectator closes up the count.
    snprintf(text, sizeof text, "%d", index + 1);
    draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 3.0f, text);
    ui_fill_rect(1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 1.0f, 6.0f, 0.0f);
    const Bike* bike = slot_bike_at(row->slot);
    snprintf(text, sizeof text, "%3s", bike ? bike_get_rider_number(bike) : "");
    draw_text_centred(0.0f, 0.0f, 0.0f, 1.0f, 3.0f, 6.0f, text);
    ui_fill_rect(1.0f, 1.0f, 1.0f, 1.0f, 6.5f, 1.0f, ENTRY_WIDTH, 0.0f);
    const char* name =
        row->slot >= 0 && row->slot < RIDER_SLOTS ? slot_rider_name[row->slot] : NULL;
    if (name) {
        glPushMatrix();
        glTranslatef(6.5f, 0.0f, 0.0f);
        draw_text_colour(0.0f, 0.0f, 0.0f, 1.0f, name);
        glPopMatrix();
    }
    double gap = index > 0 ? running_order_gap(rows[0], row) : 0.0;
    if (gap > 0.0) {
        snprintf(text, sizeof text, "%7.3f", gap);
        glPushMatrix();
        glTranslatef(6.5f, -1.0f, 0.0f);
        draw_text_white(text);
        glPopMatrix();
    }
    glPopMatrix();
}

static void draw_running_order(float width) {
    const StandingsEntry* rows[STRIP_ROWS_MAX];
    int32_t n = strip_rows(rows);
    double c = 0.5 * game_clock_total;
    // The whole part picks the first entry and the fraction slides it left: at 5 seconds c is 2.5,
    // so the first entry starts half a width (10.75) off the edge. When the fraction wraps, the
    // next index takes over at shift 0 without a jump.
    double k = floor(c);
    float shift = (float)(k - c) * ENTRY_WIDTH;
    ui_begin_fullscreen(40.0f);
    glTranslatef(shift, -0.25f, 0.0f);
    // One place more than the rows, for the spacer, which also keeps the divisor above zero when
    // nobody is listed.
    int32_t index = (int32_t)fmod(k, (double)(n + 1));
    for (int32_t j = 0; shift + ENTRY_WIDTH * (float)j <= width; j++) {
        draw_entry(rows, n, index, ENTRY_WIDTH * (float)j);
        index = index + 1 > n ? 0 : index + 1;
    }
    ui_end();
}

static void draw_lap_box(float width) {
    const StandingsEntry* source = race_over ? final_standings : standings;
    int32_t lap = standings_count > 0 ? lap_box_lap(source[0].gates_passed) : 0;
    int32_t finishing = race_state.finishing_lap;
    ui_begin_fullscreen(40.0f);
    glTranslatef(width - 5.0f, -1.25f, 0.0f);
    // With finishing_lap 5, laps 0 to 3 are green, 4 is white and reads "Lap 5", and from 5 on the
    // flag is drawn.
    if (lap < finishing - 1)
        ui_fill_rect(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 5.0f, 0.0f);
    else
        ui_fill_rect(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 5.0f, 0.0f);
    if (lap >= finishing) {
        // The chequered flag.
        ui_fill_rect(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.25f, 0.5f);
        ui_fill_rect(0.0f, 0.0f, 0.0f, 1.0f, 2.5f, 1.0f, 3.75f, 0.5f);
        ui_fill_rect(0.0f, 0.0f, 0.0f, 1.0f, 1.25f, 0.5f, 2.5f, 0.0f);
        ui_fill_rect(0.0f, 0.0f, 0.0f, 1.0f, 3.75f, 0.5f, 5.0f, 0.0f);
    } else {
        char text[32];
        snprintf(text, sizeof text, "Lap %d", lap + 1);
        draw_text_centred(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 5.0f, text);
    }
    ui_end();
}

void draw_tv_overlay(void) {
    float width = 40.0f * view_half_width / view_half_height;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    draw_running_order(width);
    draw_lap_box(width);
    // Both are switched on whatever they were before, so callers must expect them enabled.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}
