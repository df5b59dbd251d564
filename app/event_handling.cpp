// Every input event of a tick goes to exactly one place: the quit flag, a binding capture, the
// menus, the editor or the game keys. Independently of that, it sets the value of every rider
// control bound to it, so a key held while a menu is open is still held when it closes and a
// key released behind a menu is not left pressed.
#include <ode/ode.h>

#include "app/app_internal.h"
#include "bike/bike.h"
#include "net/net.h"
#include "race/race.h"
#include "render/render.h"
#include "terrain/terrain.h"

static int is_binding(int32_t binding, KoblEventCode code) {
    KoblEventCode bound = control_bindings[binding].key_code;
    return bound != 0 && bound == code;
}

int32_t view_after_tab(int32_t view, int editor) {
    switch (view) {
    case VIEW_RIDER:
        return editor ? VIEW_EDITOR : VIEW_THIRD_PERSON;
    case VIEW_EDITOR:
        return VIEW_THIRD_PERSON;
    case VIEW_THIRD_PERSON:
        return VIEW_TV;
    case VIEW_TV:
        return VIEW_RIDER;
    default:
        return view;
    }
}

// Leaving the editor: every bike is lifted until it no longer touches the edited ground.
static void settle_bikes_on_edited_ground(void) {
    terrain_complete_lod(current_terrain);
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        Bike* bike = slot_bike[slot];
        if (!bike) continue;
        bike_move(bike, 0.0, 0.125, 0.0);
        while (bike_collide_terrain(bike)) {
            bike_move(bike, 0.0, 0.25, 0.0);
            dJointGroupEmpty(contact_joint_group);
        }
        bike_move(bike, 0.0, -0.125, 0.0);
    }
    dJointGroupEmpty(contact_joint_group);
}

static void switch_view(void) {
    if (loop_state.view == VIEW_EDITOR) settle_bikes_on_edited_ground();
    loop_state.view = view_after_tab(loop_state.view, command_line_options.editor);
}

int32_t followed_slot_after(int32_t direction) {
    if (standings_count <= 0) return followed_slot;
    int32_t slot = followed_slot;
    // Riding oneself, only a spectator online or a spy may watch the others.
    if (slot >= 0 && slot < RIDER_SLOTS && slot_kind[slot] == SLOT_PLAYER) {
        int watching = race_is_spectating();
        if (!watching && get_setting_number("spy") == 0.0) return slot;
    }
    int32_t i = 0;
    while (i < standings_count && standings[i].slot != slot) i++;
    i += direction;
    if (i > standings_count - 1) i = standings_count - 1;
    if (i < 0) i = 0;
    return standings[i].slot;
}

static void handle_game_key(KoblEventCode code, int pressed) {
    if (loop_state.view != VIEW_EDITOR && is_binding(BIND_CONSOLE, code) && pressed) {
        menu_page = MENU_CONSOLE;
        selected_item = 0;
        return;
    }
    if (loop_state.view == VIEW_TITLE) return;
    if (loop_state.view == VIEW_EDITOR && shell_editor_hooks.handle_key &&
        shell_editor_hooks.handle_key(code, pressed))
        return;
    if (is_binding(BIND_PAUSE, code) && pressed && !net_is_connecting())
        loop_state.paused = !loop_state.paused;
    if (is_binding(BIND_STEP, code) && pressed && loop_state.paused) step_world();
    if (code == 9) switch_view();
    if (is_binding(BIND_REWIND, code) && pressed) demo_seek(-1.0f);
    if (is_binding(BIND_SKIP, code) && pressed) demo_seek(1.0f);
    if (is_binding(BIND_PREV, code) && pressed) followed_slot = followed_slot_after(-1);
    if (is_binding(BIND_NEXT, code) && pressed) followed_slot = followed_slot_after(1);
    if (is_binding(BIND_SCREENSHOT, code) && pressed && loop_state.view != VIEW_EDITOR)
        save_screenshot();
    if (code >= '0' && code <= '9' && pressed) {
        int32_t digit = (int32_t)(code - '0');
        if (digit > track_cameras.count) digit = track_cameras.count;
        tv_camera_index = digit - 1;
    }
}

static void send_menu_key(uint32_t code) {
    if (shell_menu_hooks.handle_key) shell_menu_hooks.handle_key(code);
}

// While a capture runs a key press is the new binding (or "esc" ends it); nothing else sees it.
static void feed_binding_capture(KoblEventCode code) {
    if (code == menu_key_codes.esc) {
        if (shell_menu_hooks.end_binding_capture) shell_menu_hooks.end_binding_capture();
        return;
    }
    if (binding_capture.pending_key_name) return;
    const char* name = kobl_key_name(main_window, code);
    if (!name) return;
    binding_capture.pending_key_name = name;
    binding_capture.pending_key_code = code;
    binding_capture.last_change = game_clock_total;
}

void handle_tick_event(KoblEventCode code, int pressed) {
    if (code == close_event_code || code == KOBL_EVENT_CLOSE) {
        quit_requested = 1;
        return;
    }
    if (menu_page != loop_state.remembered_page) {
        menu_keys_blocked = 1;
        loop_state.remembered_page = menu_page;
    }
    for (ControlMapEntry* e = control_map; e->binding; e++)
        if (e->binding->key_code != 0 && e->binding->key_code == code)
            e->value = pressed ? 1.0f : 0.0f;
    // The menus tell a drag from a hover by the left button.
    if (menu_key_codes.cursor_left != 0 && code == menu_key_codes.cursor_left)
        mouse_button_held = pressed;
    if (binding_capture.target && pressed) {
        feed_binding_capture(code);
        return;
    }
    if (menu_key_codes.esc != 0 && code == menu_key_codes.esc && pressed) {
        if (menu_page == MENU_CLOSED) {
            menu_page = MENU_MAIN;
            selected_item = 0;
            send_menu_key(code);
            return;
        }
        menu_page = MENU_CLOSED;
        selected_item = 0;
    } else if (menu_page != MENU_CLOSED) {
        if (pressed) send_menu_key(code);
        if (!track_folder) loop_state.view = VIEW_TITLE;
        return;
    }
    handle_game_key(code, pressed);
}
