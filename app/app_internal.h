// Private to app/: what the files of the shell share, never other subsystems.
#pragma once

#include <stdint.h>

#include "app/app.h"
#include "race/race.h"

// ---- Command-line options ---------------------------------------------------------------------
// The arguments not yet consumed; ended once a lone "--" was seen.
struct OptionCursor {
    int32_t remaining;
    char** next;
    int32_t ended;
};
// Over the arguments after the program name.
void option_cursor_init(OptionCursor* cursor, int argc, char** argv);
// 1 and the cursor advanced when the next argument is the option; value NULL for a flag (and
// *value NULL when a value option is the last argument).
int match_option(OptionCursor* cursor, const char* name, const char** value);
enum { OPTION_LOOP_DONE = 0, OPTION_LOOP_FAILED = 1, OPTION_LOOP_OPEN_HOME = 2 };
// Walks every remaining argument; messages for bad ones go to standard error.
int run_option_loop(OptionCursor* cursor);
// Every option back to its start value.
void reset_command_line_options(void);
// The engine settings that come from the menu values, before the options override them.
void derive_engine_settings(void);
// Hands the settings to the subsystems that read them.
void publish_engine_settings(void);

// ---- Track, demo and series lists -------------------------------------------------------------
// From the file index; 0 when there is no track ("No tracks found").
int build_track_list(const char* const* names);
void build_demo_list(const char* const* names);
void build_series_list(const char* const* names);
void free_track_and_series_lists(void);
void free_demo_list(void);
// The track list's order: names compared after lower-casing; a name that is the start of
// another comes first. <0, 0, >0.
int compare_track_names(const char* a, const char* b);

// ---- Main loop and tick pacing ----------------------------------------------------------------
enum {
    VIEW_RIDER = 0,
    VIEW_EDITOR = 2,
    VIEW_THIRD_PERSON = 3,
    VIEW_TV = 4,
    VIEW_TITLE = 5,
};
// The loop's own state beside the frame clock.
struct LoopState {
    int32_t view;
    int32_t paused;
    int32_t remembered_page;    // the menu page at the start of the frame's ticks
    int32_t followed_is_player; // decided once a frame, for the frame and its ticks
    int32_t cursor[2];          // "cursor-x", "cursor-y"
    KoblAxis* cursor_axes[2];
};
extern LoopState loop_state;

// One decision of the frame advance for a real time `elapsed` since the last measurement:
// sleep this long first (0 none), then advance by `advance`; an advance of 0 means measure
// again after the sleep. remeasure: take the time again after the sleep (locked rate).
struct FrameAdvance {
    double sleep;
    double advance;
    int32_t remeasure;
};
FrameAdvance decide_frame_advance(double elapsed, double dt, float lock_rate, int32_t warp,
                                  int32_t online);
// Online: the advance stretched or squeezed so the local tick keeps pace with the server's.
double scale_online_advance(double advance, double dt, int32_t server_tick, int32_t current_tick,
                            int32_t start_tick);
// The histogram bucket of a real frame time.
int32_t advance_histogram_bucket(double elapsed, double dt);
// A time in seconds as the platform's whole seconds and microseconds.
void split_seconds(double seconds, int32_t* whole, int32_t* microseconds);
// The frame clock at its start values, the last measurement at now.
void frame_clock_start(FrameClock* clock, double now);
// Seconds of the platform clock.
double read_platform_time(void);
// Where the frame clock gets its time: the platform's, or a test's.
struct TimeSource {
    double (*now)(void);
    void (*sleep)(double seconds);
};
extern const TimeSource platform_time_source;
// Online: the ticks that decide how the advance is stretched.
struct OnlinePace {
    int32_t server_tick;
    int32_t current_tick;
    int32_t start_tick;
};
// Measures the frame, sleeps as the pacing asks and advances the target and the game clock;
// online is NULL offline. Returns the time of the last measurement (the ticks' "now").
double advance_frame(FrameClock* clock, const TimeSource* time, const OnlinePace* online);
// Runs every tick now due, each with its deadline; the number run.
int32_t run_due_ticks(FrameClock* clock, double now, void (*tick)(double deadline, double now));

// The per-tick source of events (the platform's queue, or a test's).
struct EventSource {
    int (*next)(KoblEventCode* code, int* pressed);
    int (*next_until)(KoblEventCode* code, int* pressed, int32_t seconds, int32_t microseconds);
};
// Takes this tick's events into handle: only those stamped by the deadline while it lies
// before now, else every queued one.
void take_tick_events(const EventSource* source, double deadline, double now,
                      void (*handle)(KoblEventCode code, int pressed));
// Handles one event of a tick.
void handle_tick_event(KoblEventCode code, int pressed);
// One tick of the loop with the events of source: their routing, the controls, the client's
// pump and the world step, unless the race waits behind a menu over the player's own rider,
// is paused or shows the title.
void run_loop_tick(const EventSource* events, double deadline, double now);
// --warp, after a frame's ticks: once the leader has ridden the race, the line-up moves one
// place and the race starts again.
void warp_to_next_race(void);
// The close code looked up at start-up ("close").
extern KoblEventCode close_event_code;

// Runs frames until the quit flag is set or a frame cannot be ended.
void run_main_loop(void);

// The view mode after the frame's corrections.
int32_t adjust_view(int32_t view, int track_loaded, int followed_is_player, int followed_has_bike);
// Draws one frame by the view mode and ends it; 0 when the window has gone.
int draw_frame(const KoblFrame* frame);

// ---- Views the shell draws itself (rider, third-person camera) --------------------------------
void draw_rider_view(int32_t slot);
void draw_third_person_view(void);

// ---- Rider controls ---------------------------------------------------------------------------
// This tick's ControlVector: rebuilt from zero after every tick's events.
extern float control_vector[CONTROL_COUNT];
// The value 0..1 of an axis binding for a reading of -0x7fff..0x7fff; 0 for a binding whose two
// ends are the same reading.
float control_axis_value(const ControlBinding* binding, int32_t reading);
// Reads the bound axes into their map entries and sums the map into controls.
void build_control_vector(float controls[CONTROL_COUNT]);
// The race's record of the same nine controls.
ControlVector to_control_vector(const float controls[CONTROL_COUNT]);
// Hands the tick's controls on: to the player's bike when the followed slot holds the player,
// else to the orbit or TV camera (views 3 and 4).
void apply_tick_controls(const float controls[CONTROL_COUNT]);
// The settings the renderer reads, copied from the menus and the options once a frame.
void publish_render_settings(void);

// ---- Game keys ---------------------------------------------------------------------------------
// The view Tab switches to from view (with --editor the rider view goes to the editor).
int32_t view_after_tab(int32_t view, int editor);
// The slot Next (+1) or Previous (-1) Bike would follow; the followed slot when nothing changes.
int32_t followed_slot_after(int32_t direction);

// ---- Third-person and TV cameras ----------------------------------------------------------------
// The loop's camera state: the orbit view around another rider, the TV view's cutting and the
// free camera's zoom; the chase view's last direction of travel.
struct CameraControl {
    float orbit_yaw;      // radians, -pi..pi
    float orbit_distance; // ft, at least 0.25
    float orbit_height;   // ft above the look-at point
    float previous_sit;   // the TV view's sit/dab control of the tick before
    float zoom_speed;     // ft/s along the free camera's view, -100..100
    int32_t snap;         // the next aiming starts on the rider (a cut)
    float chase_direction[3];
};
extern CameraControl camera_control;
// The chase camera's direction of travel from the bike's heading F and velocity V (both
// horizontal); keeps previous when neither gives a direction.
void chase_direction(const float heading[3], const float velocity[3], int rigid,
                     const float previous[3], float direction[3]);
// Where the third-person camera stands: eye, looking at target.
void third_person_eye(const float target[3], const float side[3], float distance, float height,
                      float eye[3]);
// One tick of the orbit view's controls.
void orbit_control(const float controls[CONTROL_COUNT]);
// One tick of the TV view's controls: cutting, aiming, the free camera's zoom.
void tv_control(const float controls[CONTROL_COUNT]);

// ---- Capture ----------------------------------------------------------------------------------
// One tick of mixed audio is 690 samples: the tick length times 88320.
enum { CAPTURE_AUDIO_RATE = 88320, CAPTURE_SAMPLES_PER_TICK = 690 };
// Opens the --record-audio file; 0 (reported) when it cannot be opened.
int open_audio_capture(const char* name);
// Appends one block of the readback driver; a failed write stops the capture with a message.
void capture_audio_block(KoblAudio* audio);
void close_audio_capture(void);
// Writes the drawn frame as a binary PPM to standard output; a closed reader stops the capture.
void capture_video_frame(int32_t width, int32_t height);
// The frame's pixels, RGB rows bottom first; NULL when out of memory. mem_free the result.
uint8_t* read_frame_pixels(int32_t width, int32_t height);
// The number the next screenshot gets from the names in the data (the largest + 1).
int32_t next_screenshot_number(const char* const* names);
// The screenshot key asks; the frame is saved before it is swapped.
void request_screenshot(void);
void save_pending_screenshot(int32_t width, int32_t height);

// ---- Picture choices -------------------------------------------------------------------------
enum { TEXTURE_CHOICE_LISTS = 4 };
void build_texture_choices(void);
void free_texture_choices(void);

// ---- Display modes ----------------------------------------------------------------------------
// Builds the "Video Mode" list from the platform's modes (desktop first, all-zero end).
void build_display_mode_list_from(const KoblDisplayMode* modes);
void build_display_mode_list(void);
void free_display_mode_list(void);

// ---- Start-up and shutdown --------------------------------------------------------------------
extern KoblAudio* shell_audio;
// Closes the audio driver and the window: the fatal path's cleanup.
void close_audio_and_window(void);
// Turns SIGINT and SIGTERM into the close request and ignores SIGPIPE.
void install_signal_handlers(void);
void shut_down(void);
