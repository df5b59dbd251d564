// The pitboard at the bottom left (rider number, lap and place, the gap to the rider ahead, the
// last and best lap) and the blue-flag bar along the bottom edge.
#include <GL/gl.h>
#include <stdio.h>

#include "bike/bike.h"
#include "render/render_internal.h"

// The panel draws the board picture, then its texts in a scaled copy of the same matrix, then the
// blue-flag bar, which loads its own matrix. The text moves and scales add up, so each line's
// place depends on the ones before it. The standings row found for the slot drives the place, the
// gap and the blue flags.
static void draw_pitboard_texts(Bike* bike, int32_t p) {
    char text[64], clock[32];
    glTranslatef(0.37109375f, 0.6796875f, 0.0f);
    glScalef(0.0703125f, 0.0703125f, 0.0703125f);
    draw_text_colour(0.0f, 0.0f, 0.0f, 1.0f, bike_get_rider_number(bike));
    glTranslatef(0.0f, -2.0f, 0.0f);
    glScalef(1.25f, 1.25f, 1.25f);
    int32_t laps = bike_get_lap(bike);
    if (time_trial_mode)
        snprintf(text, sizeof text, "P%d", p + 1);
    else
        snprintf(text, sizeof text, "L%d P%d", laps + 1, p + 1);
    draw_text_colour(0.0f, 0.0f, 0.0f, 1.0f, text);
    glTranslatef(0.0f, -1.0f, 0.0f);
    snprintf(text, sizeof text, "%+.1f ", pitboard_gap_seconds(standings, standings_count, p));
    draw_text_colour(0.0f, 0.0f, 0.0f, 1.0f, text);
    double last, best;
    pitboard_lap_seconds(bike, &last, &best);
    glTranslatef(-2.0f, -1.0f, 0.0f);
    // A time of 0 means there is none to show. The move down for the next line happens regardless,
    // so the best lap keeps its place.
    if (last > 0.0) {
        format_tenths_clock(clock, sizeof clock, last);
        snprintf(text, sizeof text, "Last - %s ", clock);
        draw_text_colour(0.0f, 0.0f, 0.0f, 1.0f, text);
    }
    glTranslatef(0.0f, -1.0f, 0.0f);
    if (best > 0.0) {
        format_tenths_clock(clock, sizeof clock, best);
        snprintf(text, sizeof text, "Best - %s", clock);
        draw_text_colour(0.0f, 0.0f, 0.0f, 1.0f, text);
    }
}

static void draw_blue_flag_bar(int32_t p) {
    char text[BLUE_FLAG_TEXT_BYTES];
    if (!build_blue_flag_text(text, sizeof text, standings, standings_count, p)) return;
    // This makes the view 30 units high; at 16:9 the bar is then about 53.3 units wide.
    float unit = view_half_height / 15.0f;
    float width = 30.0f * view_half_width / view_half_height;
    glLoadIdentity();
    glTranslatef(-view_half_width, -view_half_height, -1.0f);
    glScalef(unit, unit, unit);
    ui_fill_rect(0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, width, 1.0f);
    draw_text_centred(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, width, text);
}

void draw_position_panel(int32_t slot) {
    Bike* bike = slot_bike_at(slot);
    if (!bike) return;
    // A slot missing from the standings gives the row count: the place then reads one past the
    // last, the gap is 0.0 and no blue flag shows.
    int32_t p = standings_row_of_slot(standings, standings_count, slot);
    begin_hud_texture(texture_load("!@pitboard.png"));
    float unit = 0.6227179f * view_half_height;
    glLoadIdentity();
    glTranslatef(-view_half_width, -view_half_height, -1.0f);
    glScalef(unit, unit, unit);
    hud_textured_rect(0.0f, 0.8125f, 1.0f, 0.125f, 0.0f, 0.1875f, 1.0f, 0.875f);
    glPushMatrix();
    draw_pitboard_texts(bike, p);
    glPopMatrix();
    draw_blue_flag_bar(p);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
