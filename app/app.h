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

// ---- Values kept for the lower subsystems -----------------------------------------------------
// What the driver offers, from the first frame: framebuffer objects, and shaders (a fragment
// shader and more than 3 texture units); the advanced graphics page shows them.
extern int32_t framebuffers_available;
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
