// The in-race HUD of the followed slot over the rider and third-person views: the dials, the
// pitboard, a replayed or remote rider's name, the lean indicator, the map and the start banner;
// over the TV view the followed rider's name alone.
// Flat drawing at eye depth -1 in the last projection; nothing is kept between frames.
#include <GL/gl.h>
#include <stdio.h>

#include "bike/bike.h"
#include "render/render_internal.h"

static void draw_rider_name(int32_t slot) {
    const char* name = slot_rider_name[slot];
    if (!name) return;
    ui_begin_fullscreen(30.0f);
    glTranslatef(0.0f, -28.0f, 0.0f);
    draw_text_centred_shadow(1.0f, 1.0f, 1.0f, 1.0f, 0.0f,
                             30.0f * view_half_width / view_half_height, name);
    ui_end();
}

void draw_start_banner(void) {
    double t = race_state.current_tick * RACE_TICK_LENGTH;
    if (t >= 3.0) return;
    float alpha = banner_alpha(t);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    glScalef(0.1f, 0.1f, 0.1f);
    const char* event = hud_series_event_name();
    if (event) {
        draw_text_centred_shadow(1.0f, 1.0f, 1.0f, alpha, -10.0f, 10.0f, event);
        return;
    }
    if (track_display_name)
        draw_text_centred_shadow(1.0f, 1.0f, 1.0f, alpha, -10.0f, 10.0f, track_display_name);
    char length[64];
    format_race_length(length, sizeof length);
    glTranslatef(0.0f, -1.0f, 0.0f);
    draw_text_centred_shadow(1.0f, 1.0f, 1.0f, alpha, -10.0f, 10.0f, length);
}

// Flat drawing over whatever the view left in the depth buffer and the GL state.
static void begin_flat_overlay(void) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

static void end_flat_overlay(void) {
    glLoadIdentity();
    glPopMatrix();
    glPopAttrib();
}

void draw_tv_rider_name(int32_t slot) {
    if (!tv_auto_camera || slot < 0 || slot >= RIDER_SLOTS || slot_kind[slot] != SLOT_PLAYED_BACK)
        return;
    begin_flat_overlay();
    draw_rider_name(slot);
    end_flat_overlay();
}

void draw_hud(int32_t slot) {
    Bike* bike = slot_bike_at(slot);
    begin_flat_overlay();
    if (bike) {
        if (telemetry_on) draw_telemetry_graphs();
        draw_tachometer_and_gear(bike);
        draw_position_panel(slot);
        if (slot_kind[slot] == SLOT_PLAYED_BACK) draw_rider_name(slot);
        if (hud_lean_indicator_shown()) draw_lean_indicator(bike);
    }
    draw_track_map(slot);
    draw_start_banner();
    end_flat_overlay();
}
