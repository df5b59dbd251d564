// Track and race: the track folder and its objects, the race restart and line-up, the world
// step, standings, points series, rider history and demos. This is the whole public contract
// of race/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"
#include "core/core.h"

struct Bike;

// ---- Race state and rider slots ---------------------------------------------------------------
enum { RIDER_SLOTS = 160, NO_RIDER_SLOT = 160, RACE_SLOTS = 160 };
// The race clock and race length, in ticks.
struct RaceState {
    int32_t current_tick;
    int32_t five_seconds;
    int32_t start_tick;
    int32_t race_length; // ticks of a timed race; 0 for a race by laps
    int32_t laps;
    int32_t halfway_lap;
    int32_t finishing_lap;
};
extern RaceState race_state;
// Who rides each slot: 0 the local player, 1 replayed or remote (also every empty slot), 2 robot.
enum RiderSlotKind { SLOT_PLAYER = 0, SLOT_LOCAL = 0, SLOT_PLAYED_BACK = 1, SLOT_ROBOT = 2 };
// The finishing lap of a timed race until its time has run out.
enum { RACE_LAP_UNSET = 1000000 };
extern Bike* slot_bike[RIDER_SLOTS];
extern int32_t slot_kind[RIDER_SLOTS];
// The rider the cameras, the HUD and the engine-sound mix follow.
extern int32_t followed_slot;
// The loaded track's folder name, NULL while no track is loaded.
extern const char* track_folder;
// The lap sequence's entry counts: first lap and every further lap.
extern int32_t first_lap_entry_count;
extern int32_t normal_lap_entry_count;
// The same counts and the timing entries among them as the bike code names them, until the race
// reconciles the two spellings.
extern int32_t first_lap_entries;
extern int32_t lap_entries;
extern int32_t first_lap_timing_gates;
extern int32_t lap_timing_gates;
// Timing gates on the track (0 when it has none) and the lap sequence: the first-lap entries,
// then the entries every further lap repeats; an entry of 100000 + g passes gate g untimed.
extern int32_t timing_gate_count;
extern int32_t* gate_sequence;
// One row of the standings, leader first.
struct StandingsEntry {
    int32_t slot;
    int32_t gates_passed;
    int32_t last_gate_tick;
};
extern StandingsEntry standings[RIDER_SLOTS];
extern int32_t standings_count;

// ---- Race restart -----------------------------------------------------------------------------
// Throws the old riders away, loads the track when it changes, builds the riders of a line-up
// (160 entries, NULL for a time trial) and resets the clock and the standings.
void restart_race(const int32_t* lineup, int32_t play_demo, int32_t record_demo, int32_t race_ticks,
                  int32_t laps, int32_t lines_file);
// Once at shutdown: the race, the track, the contact joint group and the physics world go.
void free_race(void);
// One physics tick of the whole race; the main loop's tick and the single-step key.
void step_world(void);
// 1 when the slot's rider is shown (and heard) as a ghost.
int rider_is_ghost(int32_t slot);

// ---- Demo files -------------------------------------------------------------------------------
// The demo named on the command line or chosen on the playback page; opened as written.
extern const char* demo_explicit_path;
// The track named by the header of the demo opened for playback.
extern const char* demo_track_name;
// Opens the demo for playback and reads its header; 1 on success.
int demo_open_playback(void);
// Closes the playback stream the header reader left open.
void demo_close_playback(void);

// ---- Points series ----------------------------------------------------------------------------
struct SeriesEvent {
    const char* name;
    int32_t track; // index into the track list
    int32_t minutes;
    int32_t laps;
    int32_t finishing_points[RIDER_SLOTS];
    int32_t series_points[RIDER_SLOTS];
    int32_t place[RIDER_SLOTS];
    int32_t overall_place[RIDER_SLOTS];
};
struct PointsSeries {
    const char* name;     // interned
    char* standings_path; // "@" + the series file + "_standings"; allocated
    int32_t event_count;
    SeriesEvent* events; // allocated
    int32_t completed;
    int32_t robot_skill;
    int32_t robot_count;
    int32_t robot_numbers[RIDER_SLOTS];
};
// Reads one ".series" file and its standings into series; 1 when the series is accepted.
int read_points_series(const char* name, PointsSeries* series);

// ---- What the renderer and the controls read of the track and race ---------------------------
// Stand-ins, spelled as the race will define them, until the track loading, the standings and
// the world step are merged: no track ever loads, so the lists stay empty.
#define RACE_TICK_LENGTH (1.0 / 128.0)
extern int32_t time_trial_mode;
extern int32_t race_over;
// The per-slot rider names (NULL when none).
extern const char* slot_rider_name[RIDER_SLOTS];
// The order with penalties, read instead of standings while race_over is set.
extern StandingsEntry final_standings[RIDER_SLOTS];
// Laps completed at a gate count: 0 below the first-lap count, else (c - F) / N + 1.
int32_t laps_for_gate_count(int32_t gate_count);

enum { MAX_TIMING_GATES = 256, PASS_THROUGH_ENTRY = 100000 };
struct TimingGate {
    float x, y, z;
    float direction[3];
    float radius;
    int32_t flag; // set by the renderer for the flaggers when a rider in trouble nears it
};
extern TimingGate* timing_gates;

struct Statue {
    Model* model;
    CollisionShape* shape;
    TextureId texture;
    TextureId normal_map;
    TextureId spec_map;
    float x, y, z;
    float offset;
    float heading;
    float rotation[9]; // row-major; the starting gates and the renderer overwrite it
    float scale_code;  // 2^heading for a scale value, else 0
    int32_t last_touched;
    const char* model_name;
    const char* texture_name;
    const char* shape_name;
};
struct Billboard {
    float x, y, z;
    float height;
    float offset;
    float width_factor;
    int32_t sort_key; // the renderer's, written every frame
    TextureId texture;
    uint8_t tint[4];
    const char* name;
};
extern GrowableArray statue_list;
extern GrowableArray billboard_list;
extern GrowableArray billboard_sort_words;
static inline Statue* statue_at(int32_t index) {
    return (Statue*)statue_list.data + index;
}
static inline Billboard* billboard_at(int32_t index) {
    return (Billboard*)billboard_list.data + index;
}

struct SectionFlagger {
    int32_t billboard;
    TextureId idle_picture;
    TextureId waving_picture;
    int32_t gates[4]; // -1 none
};
struct FlaggerData {
    int32_t starter_billboard; // -1 none
    float starter_start[3];
    float starter_end[3];
    float starter_duration;
    TextureId starter_pictures[5];
    int32_t finish_billboard; // -1 none
    TextureId finish_pictures[4];
    GrowableArray section_flaggers; // of SectionFlagger
};
extern FlaggerData flaggers;

enum { FLARE_ELEMENTS = 8, FLARE_POINT = 0, FLARE_VECTOR = 1 };
struct LensFlare {
    float position[3];
    float screen_u, screen_v;
    float placement[FLARE_ELEMENTS][2];
    float color[FLARE_ELEMENTS][3];
    float size[FLARE_ELEMENTS];
    TextureId texture[FLARE_ELEMENTS];
    int32_t element_count;
    int32_t kind;
    float intensity;
};
enum { SKY_NORTH, SKY_EAST, SKY_SOUTH, SKY_WEST, SKY_UP, SKY_FACES };
extern TextureId sky_textures[SKY_FACES];
extern TextureId sky_env;
extern float fog_color[4];
extern float fog_density;
extern GrowableArray lens_flares; // of LensFlare

struct TrackCamera {
    float x, y, z;
    float yaw, pitch;
    float yaw_rate, pitch_rate;
    float fov;
    float auto_fov_size;
};
extern GrowableArray track_cameras; // of TrackCamera
extern int32_t gate_camera[MAX_TIMING_GATES];
extern TrackCamera free_camera;

// The player's controls for the next world step: nine floats through the bike's setters.
void apply_control_vector(Bike* bike, const float controls[9]);
// The time-trial rider back onto the track.
void reset_player_to_track(void);
// Jumps a demo being played by seconds (negative back).
void demo_seek(float seconds);
