// The main loop: one pass is one displayed frame. It draws the state the last tick left, feeds
// the engine sounds, turns the real time that passed into simulated time and runs the fixed
// ticks of 1/128 s that fit, each with the input events that happened during it.
#include "app/app_internal.h"
#include "net/net.h"
#include "race/race.h"
#include "render/render.h"
#include "sound/sound.h"
#include "terrain/terrain.h"

// loop_state carries the view, pause flag, followed-rider flag and cursor between the stages of a
// pass. run_main_loop settles the view before drawing, gets the current time from advance_frame,
// and has run_due_ticks call back into run_loop_tick, which takes the events and decides whether
// the world steps. The loop ends on a quit request or when draw_frame returns zero.
LoopState loop_state = {VIEW_RIDER, 0, -1, 0, {0, 0}, {NULL, NULL}};

// The rules run in order and later ones win. A player's TV view becomes the rider view, but a
// followed slot without a bike forces TV, and having no track forces the title whatever came
// before.
int32_t adjust_view(int32_t view, int track_loaded, int followed_is_player, int followed_has_bike) {
    if (track_loaded && view == VIEW_TITLE) view = VIEW_RIDER;
    if (followed_is_player && view != VIEW_EDITOR && view != VIEW_RIDER &&
        view != VIEW_THIRD_PERSON)
        view = VIEW_RIDER;
    if (!followed_has_bike) view = VIEW_TV;
    if (!track_loaded) view = VIEW_TITLE;
    return view;
}

static void mix_engine_sounds(void) {
    if (!shell_audio) return;
    double base;
    if (loop_state.paused || loop_state.view == VIEW_EDITOR)
        base = 0.0;
    else if (menu_page == MENU_CLOSED)
        base = 1.0;
    else
        base = loop_state.followed_is_player ? 0.0 : 0.25;
    // The notes are heard from the camera the frame was just drawn from.
    const float* r = scene_camera.rotation;
    const float right[3] = {r[0], r[3], r[6]};
    engine_sound_set_listener(scene_camera.position, right, scene_camera.velocity);
    // Both volume settings count in tenths: at base 1, volume 8 and comp_volume 5 give 0.8 for the
    // followed bike and 0.4 for the others.
    double master = base * get_setting_number("volume") * 0.1;
    double others = master * get_setting_number("comp_volume") * 0.1;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        if (!slot_bike[slot] || !engine_sound_has_stream(slot)) continue;
        // A ghost's stream is still mixed, at volume zero, rather than skipped.
        double volume = rider_is_ghost(slot) ? 0.0 : slot == followed_slot ? master : others;
        engine_sound_mix(slot_bike[slot], slot, (float)volume);
    }
    kobl_audio_update(shell_audio);
}

static int platform_next(KoblEventCode* code, int* pressed) {
    return kobl_next_event(main_window, code, pressed);
}
static int platform_next_until(KoblEventCode* code, int* pressed, int32_t seconds,
                               int32_t microseconds) {
    return kobl_next_event_until(main_window, code, pressed, seconds, microseconds);
}
static const EventSource platform_events = {platform_next, platform_next_until};

// Events, binding polls and the control vector are handled before any early return, so a menu that
// freezes the race still receives its keys.
void run_loop_tick(const EventSource* events, double deadline, double now) {
    take_tick_events(events, deadline, now, handle_tick_event);
    if (binding_capture.target && shell_menu_hooks.poll_binding_capture)
        shell_menu_hooks.poll_binding_capture();
    build_control_vector(control_vector);
    int connecting = net_is_connecting();
    // With the player's own rider followed, an open menu freezes the race offline.
    if (loop_state.followed_is_player && menu_page != MENU_CLOSED && !connecting) return;
    if (loop_state.view == VIEW_EDITOR) {
        if (shell_editor_hooks.update) shell_editor_hooks.update();
        // Offline, the editor's tick ends here and the world stands still; while connecting it
        // goes on to the network update.
        if (!connecting) return;
    } else if (menu_page == MENU_CLOSED && loop_state.view != VIEW_TITLE) {
        apply_tick_controls(control_vector);
    }
    // A connection in progress lifts any pause, so a paused game can't hold back the stepping
    // below.
    if (connecting) loop_state.paused = 0;
    net_update();
    if (!track_folder) loop_state.view = VIEW_TITLE;
    // Online, the world waits until the server's tick is above zero.
    if (!loop_state.paused && loop_state.view != VIEW_TITLE &&
        (!net_is_online() || net_server_tick() > 0)) {
        step_world();
        if (command_line_options.record_audio) capture_audio_block(shell_audio);
    }
}

static void read_cursor(void) {
    // The old position is saved before the axes overwrite it, because a drag is recognised by
    // comparing the two.
    int32_t before[2] = {loop_state.cursor[0], loop_state.cursor[1]};
    for (int axis = 0; axis < 2; axis++)
        loop_state.cursor[axis] =
            loop_state.cursor_axes[axis] ? kobl_read_axis(loop_state.cursor_axes[axis]) : 0;
    mouse_x = loop_state.cursor[0];
    mouse_y = loop_state.cursor[1];
    // The shared mouse position is updated even with the menus closed; only hover and drag need an
    // open page.
    if (menu_page == MENU_CLOSED) return;
    if (!mouse_button_held) {
        if (shell_menu_hooks.update_hover) shell_menu_hooks.update_hover();
    } else if (before[0] != loop_state.cursor[0] || before[1] != loop_state.cursor[1]) {
        // the mouse moved with its button held: a drag
        if (shell_menu_hooks.handle_key) shell_menu_hooks.handle_key(16);
    }
}

static void run_tick(double deadline, double now) {
    run_loop_tick(&platform_events, deadline, now);
}

// Acts only in warp mode, once the leader in standings[0] has completed the finishing lap.
void warp_to_next_race(void) {
    if (!frame_clock.warp || loop_state.view == VIEW_TITLE || standings_count <= 0) return;
    int32_t laps = laps_for_gate_count(standings[0].gates_passed);
    if (laps < race_state.finishing_lap) return;
    int32_t last = menu_lineup[RIDER_SLOTS - 1];
    // Rotates the lineup by one, last to first: 5, 6, 7 would become 7, 5, 6. Running from the top
    // down keeps each entry from being overwritten before it has moved.
    for (int32_t slot = RIDER_SLOTS - 1; slot > 0; slot--)
        menu_lineup[slot] = menu_lineup[slot - 1];
    menu_lineup[0] = last;
    // Minutes become ticks: 2 minutes at a dt of 1/128 s is 15360.
    restart_race(menu_lineup, 0, get_setting_choice("record"),
                 (int32_t)(get_setting_number("minutes") * 60.0 / frame_clock.dt),
                 (int32_t)get_setting_number("laps"), get_setting_choice("skill"));
}

// Drops at most one line per call and then waits another 5 seconds of game clock, so the lines
// disappear one after another.
static void expire_overlay_line(void) {
    if (game_clock_total > console_ring.overlay_until && console_ring.overlay_count > 0) {
        console_ring.overlay_count--;
        console_ring.overlay_until = game_clock_total + 5.0;
    }
}

void run_main_loop(void) {
    for (;;) {
        // A close request that a progress frame swallowed counts as one.
        if (progress_close_requested) quit_requested = 1;
        // Cleared once it has been passed on, so one request isn't counted again.
        progress_close_requested = 0;
        if (quit_requested) break;
        Bike* followed = followed_slot < RIDER_SLOTS ? slot_bike[followed_slot] : NULL;
        loop_state.followed_is_player =
            followed_slot < RIDER_SLOTS && slot_kind[followed_slot] == SLOT_PLAYER;
        // Redone in each pass because the previous pass's ticks may have changed the followed
        // slot, its bike or the track.
        loop_state.view = adjust_view(loop_state.view, track_folder != NULL,
                                      loop_state.followed_is_player, followed != NULL);
        if (KoblFrame* frame = kobl_begin_frame(main_window))
            if (!draw_frame(frame)) break;
        mix_engine_sounds();
        OnlinePace pace = {net_server_tick(), race_state.current_tick, race_state.start_tick};
        // A null pace means offline and leaves the advance unscaled.
        double now =
            advance_frame(&frame_clock, &platform_time_source, net_is_online() ? &pace : NULL);
        read_cursor();
        // The block is lifted and the open page noted once per frame, before the ticks.
        // handle_tick_event sets the block again when it finds the page changed, so it lasts for
        // the rest of that frame's ticks.
        menu_keys_blocked = 0;
        loop_state.remembered_page = menu_page;
        run_due_ticks(&frame_clock, now, run_tick);
        // Once per frame, after the ticks, however many of them ran.
        if (track_folder) terrain_update_lod(current_terrain);
        warp_to_next_race();
        if (loop_state.view != VIEW_TITLE) expire_overlay_line();
    }
}
