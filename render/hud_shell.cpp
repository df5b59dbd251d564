// What the HUD and the results overlay read of the command-line options, the settings registry,
// the bike setup, the frame clock, the series choice and the network session, in one place.
#include "bike/bike.h"
#include "race/race.h"
#include "render/render_internal.h"

void read_overlay_switches(OverlaySwitches* out) {
    const CommandLineOptions* o = &command_line_options;
    out->draw_fps = o->draw_fps;
    out->draw_time = o->draw_time;
    out->draw_ping = o->draw_ping;
    out->draw_speed = o->draw_speed;
    out->draw_render_stats = o->draw_render_stats;
}

float hud_map_scale(void) {
    return (float)get_setting_number("map_scale");
}

int hud_lean_indicator_shown(void) {
    return bike_setup.lean_indicator.selected == 1;
}

int hud_sticky_dab_held(void) {
    return bike_setup.sticky_dab.selected == 1 && sticky_dab_toggle;
}

double take_frame_advance_max(void) {
    double advance = frame_clock.advance_max;
    frame_clock.advance_max = 0.0;
    frame_clock.advance_min = 1.0;
    return advance;
}

// The event of a points series being raced for points, NULL for any other race.
const char* hud_series_event_name(void) {
    if (active_series < 0 || active_series >= series_list.count) return NULL;
    const PointsSeries* series = &series_list.series[active_series];
    if (active_series_event < 0 || active_series_event >= series->event_count) return NULL;
    return series->events[active_series_event].name;
}

int hud_own_ping(int32_t* ping_ticks, int32_t* server_tick) {
    int32_t own = net_session.own_slot;
    if (!net_session.online || own < 0 || own >= NO_RIDER_SLOT) return 0;
    *ping_ticks = net_session.ping_ticks[own];
    *server_tick = net_session.server_tick;
    return 1;
}
