// The application shell: the program's entry, its start-up and shutdown order, the main loop
// with its fixed-tick pacing, the command-line options, the track, demo and series lists,
// screenshots, capture and the display-mode list. This is the whole public contract of app/.
#pragma once

#include <signal.h>
#include <stdint.h>

#include "core/core.h"
#include "platform/kobl.h"

struct PointsSeries;

// ---- Entry ----------------------------------------------------------------------------------
// The whole run: start-up, the main loop, shutdown; the process's exit status.
int run_game(int argc, char** argv);
// Set by the window's close, SIGINT/SIGTERM and the quit page: the main loop ends and the
// program shuts down in order.
extern volatile sig_atomic_t quit_requested;

// ---- Frame clock ------------------------------------------------------------------------------
// The main loop's timing. The game clock itself (seconds of game time since start-up) is
// core's game_clock_total, advanced here by every frame.
enum { ADVANCE_HISTOGRAM_BUCKETS = 8 };
struct FrameClock {
    double dt;          // the tick length, 1/128 s, read by every subsystem
    double stepped;     // simulated time already run as ticks
    double target;      // simulated time to reach
    double last;        // real time of the previous measurement
    double advance_min; // smallest frame advance so far (starts at 1)
    double advance_max; // largest frame advance so far (starts at 0)
    int32_t histogram[ADVANCE_HISTOGRAM_BUCKETS]; // frames by real frame time, in ticks 2^k
    float lock_rate;                              // frames per second of --lock-fps; 0 is off
    int32_t warp;                                 // --warp
};
extern FrameClock frame_clock;

// ---- Command-line options and the engine settings -------------------------------------------
// The static settings the command line sets, after the settings file and the values derived
// from the menus; one record for the run.
struct CommandLineOptions {
    int32_t fugly;            // flat shading
    int32_t no_vertex_arrays; // --novertexarrays
    int32_t roost_frequency;  // roost particles per unit, 0..1000
    int32_t debug_level;      // 0, 1 --debug, 2 --super-debug
    int32_t practice;         // robots ride with the "tester" personality
    int32_t texture_detail;   // top mip levels texture loads drop
    int32_t ground_texture_detail;
    int32_t ground_texture_size; // texels a side of a ground texture, 32..1024
    int32_t ground_mipmaps;
    int32_t terrain_shaders;
    int32_t texture_compression; // 0 "No", 1 "Yes", 2 "Always"
    int32_t shaders;
    int32_t reflections;
    float erode;     // rut depth 0..100
    float detail;    // vertical tolerance of the ground mesh
    float lod_bias;  // model level of detail
    float lod_scale; // model level of detail, 1e-6..1e6
    int32_t mmx;
    int32_t learn;     // riding-line files are written only while on
    double fake_lag;   // seconds the network client holds back received datagrams, 0..1
    int32_t fake_loss; // percent of received datagrams dropped, 0..100
    int32_t rotate_lineup;
    int32_t editor;
    int32_t draw_fps, draw_time, draw_ping, draw_speed, draw_render_stats;
    int32_t accurate_skip;
    const char* track_name;     // --track, or NULL
    const char* server_address; // --connect (after the "vantrel:" scheme), or NULL
    const char* password;       // --password, or NULL
    const char* demo_file;      // the plain argument, or NULL
    int32_t print_orientation;
    int32_t window_width; // "Windowed" size; also the settings "xres" and "yres"
    int32_t window_height;
    // Start-up and the main loop only.
    int32_t no_sound;
    int32_t warp;
    float lock_rate;
    const char* record_audio; // file name of --record-audio, or NULL
    int32_t record_video;
    int32_t show_paused; // 1; --hidden-pause clears it
    int32_t hud;         // 1; --hidden-hud clears it
    int32_t colour_bits; // --depth, 16
    int32_t depth_bits;  // --zdepth, 16
    int32_t glfinish;
    float chase_center[3];
};
extern CommandLineOptions command_line_options;

// ---- Values kept for the lower subsystems -----------------------------------------------------
// What the driver offers, from the first frame: framebuffer objects, and shaders (a fragment
// shader and more than 3 texture units); the advanced graphics page shows them.
extern int32_t framebuffers_available;
extern int32_t shaders_available;

// ---- Track, demo and series lists -------------------------------------------------------------
// Built once at start-up from the file index, freed at exit.
struct TrackList {
    char** folders;       // data names of the track folders, "rabbithill"
    char** display_names; // the first line of each folder's "desc", parallel to folders
    int32_t count;
};
struct DemoList {
    char** paths; // data names under "demos/" ending ".vtdemo"
    char** display_names;
    int32_t count;
};
struct SeriesList {
    PointsSeries* series; // NULL when none was accepted
    int32_t count;
};
enum { LIST_PAGE_ROWS = 20 };
extern TrackList track_list;
extern DemoList demo_list;
extern SeriesList series_list;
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
