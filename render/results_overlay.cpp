// The results overlay over every view while the HUD is on: the results table, then a column of
// text lines (debug counters, the dab notice, the last console messages) at the top left or to
// the right of the table, in one full-screen frame 50 lines high.
#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

#include "bike/bike.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

// The largest value of each render counter seen while they are shown: ground fans, model
// triangles, billboards, decals, texture binds, program switches.
enum { RENDER_STAT_LINES = 6 };
static int32_t render_stat_maxima[RENDER_STAT_LINES];

void reset_render_stat_maxima(void) {
    for (int32_t& m : render_stat_maxima) m = 0;
}

static void text_line(const char* text) {
    draw_text_grey_shadow(text);
    glTranslatef(0.0f, -1.0f, 0.0f);
}

static void draw_render_stat_lines(void) {
    const Heightfield* hf = current_terrain;
    const int32_t values[RENDER_STAT_LINES] = {
        hf ? hf->fan_vertex_count : 0, render_stats.model_triangles,
        render_stats.billboards_drawn, hf ? hf->ground_compose_count : 0,
        render_stats.texture_binds,    render_stats.program_switches};
    static const char* const labels[RENDER_STAT_LINES] = {"Ground polygons", "Model polygons",
                                                          "Billboards",      "Decals",
                                                          "Texture Changes", "Shader Changes"};
    char text[96];
    for (int32_t k = 0; k < RENDER_STAT_LINES; k++) {
        if (values[k] > render_stat_maxima[k]) render_stat_maxima[k] = values[k];
        snprintf(text, sizeof text, "%s - %d max=%d", labels[k], values[k], render_stat_maxima[k]);
        text_line(text);
    }
}

// The newest c lines of the message ring, oldest first.
static void draw_message_lines(void) {
    int32_t c = console_ring.overlay_count;
    if (c > CONSOLE_LINES) c = CONSOLE_LINES;
    for (int32_t k = c; k >= 1; k--)
        text_line(console_ring.lines[overlay_message_line(console_ring.next_line, k)]);
}

int32_t overlay_message_line(int32_t next, int32_t k) {
    return next < k ? next - k + CONSOLE_LINES : next - k;
}

void draw_overlay_text_column(int32_t slot) {
    OverlaySwitches on;
    read_overlay_switches(&on);
    char text[160];
    // Taken every frame, shown or not: the rate is that of the slowest advance since the last
    // overlay.
    int32_t rate = frame_rate_of_advance(take_frame_advance_max());
    if (on.draw_fps) {
        snprintf(text, sizeof text, "FPS - %d", rate);
        text_line(text);
    }
    if (on.draw_time) {
        format_race_time_line(text, sizeof text, race_state.current_tick, race_state.start_tick);
        text_line(text);
    }
    int32_t ping, server_tick;
    if (on.draw_ping && hud_own_ping(&ping, &server_tick)) {
        snprintf(text, sizeof text, "Ping - %dms (%dms offset)",
                 (int32_t)(ping * RACE_TICK_LENGTH * 1000.0),
                 (int32_t)((server_tick - race_state.current_tick) * RACE_TICK_LENGTH * 1000.0));
        text_line(text);
    }
    Bike* bike = slot_bike_at(slot);
    if (on.draw_speed && bike && bike_get_frame_body(bike)) {
        const dReal* v = dBodyGetLinearVel(bike_get_frame_body(bike));
        double speed = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        snprintf(text, sizeof text, "Speed - %.2f", speed * 0.6818182);
        text_line(text);
    }
    if (on.draw_render_stats) draw_render_stat_lines();
    if (hud_sticky_dab_held()) text_line("Dabbing!");
    draw_message_lines();
}

void draw_results_overlay(int32_t slot) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    ui_begin_fullscreen(50.0f);
    draw_results_table(slot);
    draw_overlay_text_column(slot);
    ui_end();
    glPopAttrib();
}
