// The application shell: the program's entry, its start-up and shutdown order, the main loop
// with its fixed-tick pacing, the command-line options, the track, demo and series lists,
// screenshots, capture and the display-mode list. This is the whole public contract of app/.
#pragma once

#include <signal.h>
#include <stdint.h>

#include "core/core.h"
#include "platform/kobl.h"
#include "race/race.h"

// ---- Entry ----------------------------------------------------------------------------------
// The whole run: start-up, the main loop, shutdown; the process's exit status.
int run_game(int argc, char** argv);
// Set by the window's close, SIGINT/SIGTERM and the quit page: the main loop ends and the
// program shuts down in order.
extern volatile sig_atomic_t quit_requested;

// ---- Values kept for the menus
// ------------------------------------------------------------------- What the driver offers, from
// the first frame: shaders (a fragment shader and more than 3 texture units); the advanced graphics
// page shows it.
extern int32_t shaders_available;

// The frame clock and the command-line options record are core's (core/core.h); the track,
// demo and series lists are the race's (race/race.h): the shell fills them.

// ---- Track, demo and series lists ---------------------------------------------------------
// Pages of 20 rows the playback page has for the demo list: at least 1.
int32_t demo_page_count(void);
// The index of a track folder (exact name) in the track list, or -1.
int32_t find_track_folder(const char* folder);

// ---- Control bindings, the control map and the navigation keys -------------------------------
// One bindable action: a key by its platform name, or an axis with the readings (scaled to about
// -1..1) that give the values 0 and 1.
struct ControlBinding {
    const char* label;
    const char* key_name; // interned; NULL when an axis is bound
    KoblEventCode key_code;
    const char* axis_name; // interned; NULL when a key is bound
    KoblAxis* axis;
    float axis_min;
    float axis_max;
    UiRect rect; // where the controls page drew the binding's row
};
// The 20 bindings in the order the controls page lists them and "@config" stores them.
enum {
    BIND_THROTTLE,
    BIND_FRONT_BRAKE,
    BIND_REAR_BRAKE,
    BIND_LEFT,
    BIND_RIGHT,
    BIND_CLUTCH,
    BIND_UPSHIFT,
    BIND_DOWNSHIFT,
    BIND_DAB,
    BIND_BACK_UP,
    BIND_LEAN_FORWARD,
    BIND_LEAN_BACKWARD,
    BIND_PAUSE,
    BIND_STEP,
    BIND_REWIND,
    BIND_SKIP,
    BIND_PREV,
    BIND_NEXT,
    BIND_CONSOLE,
    BIND_SCREENSHOT,
    CONTROL_BINDING_COUNT
};
extern ControlBinding control_bindings[CONTROL_BINDING_COUNT];
// The "@config" key of each binding ("throttle_key", ...), in binding order.
extern const char* const control_binding_keys[CONTROL_BINDING_COUNT];
// The nine rider controls of a tick: steer (left positive), throttle, front brake, rear brake,
// shift (up positive), clutch, sit/dab, back up, lean (backward positive).
enum {
    CONTROL_STEER,
    CONTROL_THROTTLE,
    CONTROL_FRONT_BRAKE,
    CONTROL_REAR_BRAKE,
    CONTROL_SHIFT,
    CONTROL_CLUTCH,
    CONTROL_SIT,
    CONTROL_BACK_UP,
    CONTROL_LEAN,
    CONTROL_COUNT
};
// The 12 entries from bindings to controls, closed by an entry with no binding; core's progress
// screen clears their values.
enum { CONTROL_MAP_ENTRIES = 12 };
extern ControlMapEntry control_map[CONTROL_MAP_ENTRIES + 1];
// The navigation keys are core's menu key codes ("up" ... "close"), looked up with the bindings.
typedef MenuKeyCodes NavigationKeys;
// Every binding back to its default key (before "@config" is read).
void reset_control_bindings(void);
// At start-up once the window exists, and after the controls page rebinds: key codes looked up,
// axes opened, map values cleared, navigation keys looked up.
void bind_controls(void);
// At shutdown ("Closing input devices"): the axes of every binding.
void close_control_axes(void);

// ---- The menus and the editor, as the shell sees them
// -------------------------------------------- Page ids; an id outside the table draws nothing and
// ignores keys.
enum {
    MENU_CLOSED = -1,
    MENU_MAIN = 0,
    MENU_NEW_RACE = 1,
    MENU_LIST_CHOOSER = 2,
    MENU_PLAYBACK = 3,
    MENU_POINTS_SERIES = 4,
    MENU_SERIES_EVENT = 5,
    MENU_TIME_TRIAL = 6,
    MENU_BIKE_SETUP = 7,
    MENU_SUSPENSION = 8,
    MENU_STABILITY = 9,
    MENU_CONTROLS = 10,
    MENU_GRAPHICS_SOUND = 11,
    MENU_ADVANCED_GRAPHICS = 12,
    MENU_MULTIPLAYER = 13,
    MENU_CONSOLE = 16,
    MENU_QUIT = 18,
    MENU_PAGE_COUNT = 19,
};
// The open page, -1 when no menu is open; 0 is the main menu. The shell's key routing opens and
// closes pages, the pages move between themselves.
extern int32_t menu_page;
// The highlighted item of the open page, reset to 0 on every page change.
extern int32_t selected_item;
// Keeps the keys of a frame in which the page changed away from the menus.
extern int32_t menu_keys_blocked;
// The offline line-up of the New Race page: one entry per rider slot; --warp rotates it.
extern int32_t menu_lineup[RIDER_SLOTS];
// The controls page's capture of a new key or axis for a binding; the shell's events end it
// ("esc") or give it its pending key while it runs.
struct BindingCapture {
    ControlBinding* target; // NULL while no capture runs
    const char* pending_key_name;
    uint32_t pending_key_code;
    double last_change; // game clock
};
extern BindingCapture binding_capture;
// The recently joined servers, newest first, and the entry the "Server" field shows (-1 none).
enum { SERVER_HISTORY_ENTRIES = 16, SERVER_HISTORY_BYTES = 128 };
extern char server_history[SERVER_HISTORY_ENTRIES][SERVER_HISTORY_BYTES];
extern int32_t server_history_cursor;
// A server joined (the page's Connect, --connect): to the top of the history unless it is there
// already; the field then shows no history entry.
void remember_server(const char* address);

// What the shell calls of the menus, which sit above it: the menus fill it when they start
// (ui_install_shell_hooks). An empty entry means no menus: nothing is drawn, keys go to the game,
// the settings keep their defaults.
struct ShellMenuHooks {
    void (*draw)(void);                         // the open page, after the scene and the HUD
    void (*handle_key)(uint32_t key);           // a key-down while a page is open; 16 a drag
    void (*update_hover)(void);                 // once a frame with a page open, button up
    void (*poll_binding_capture)(void);         // once a tick while a capture runs
    void (*end_binding_capture)(void);          // "esc" during a capture
    void (*apply_graphics_preset)(int32_t col); // start-up, before the settings file
    void (*read_config)(void);                  // start-up: "@config"
    void (*write_config)(void);                 // shutdown: "@config"
    void (*show_list_pages)(void);              // once the track, demo and series lists exist
};
extern ShellMenuHooks shell_menu_hooks;
// What the shell calls of the track editor, in the editor view: filled by the editor when it
// starts; empty entries mean no editor (its view draws nothing and takes no keys).
struct ShellEditorHooks {
    void (*draw)(void);
    int (*handle_key)(uint32_t code, int pressed); // 1 when the editor took the key
    void (*update)(void);                          // once a tick in the editor view
};
extern ShellEditorHooks shell_editor_hooks;

// ---- Screenshots, capture and the display-mode list -------------------------------------------
// The "Video Mode" entries: 0 "Default Fullscreen" and 1 "Windowed" (both 0 x 0), then one
// "%dx%d" per platform mode at the desktop's bits per pixel.
struct DisplayModeList {
    int32_t count;
    int32_t (*sizes)[2];
    char** names;
};
extern DisplayModeList display_mode_list;
// The "Video Mode" index the window was opened with (1 = windowed); read by the graphics menu.
extern int32_t video_mode_in_use;
// The screenshot key and the console: writes "@screenshotNNN.png" from the frame on screen.
void save_screenshot(void);
