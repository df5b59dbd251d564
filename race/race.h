// Track and race: loading a track folder with its objects, the race restart and line-up, the
// world step, standings, results, the points series, the rider history and demos. This is the
// whole public contract of race/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"
#include "bike/world.h"
#include "core/core.h"

struct Bike;

// ---- Race state and rider slots ---------------------------------------------------------------
// The rider slots (RIDER_SLOTS, NO_RIDER_SLOT), the race clock (RaceState race_state) and the
// bike of each slot (slot_bike) are the bike's world, declared in bike/world.h; the race fills
// them.

// The physics tick, 1/128 s.
#define RACE_TICK_LENGTH (1.0 / 128.0)

// Who drives a slot's bike (RiderSlotKind).
enum RiderSlotKind { SLOT_PLAYER = 0, SLOT_PLAYED_BACK = 1, SLOT_ROBOT = 2 };
// Who drives each slot's bike (slot_bike); every empty slot is of kind SLOT_PLAYED_BACK.
extern int32_t slot_kind[RIDER_SLOTS];
// The rider the cameras, the HUD, the results, the telemetry and the engine-sound mix follow.
extern int32_t followed_slot;
// 1 when the race was started without a line-up: the player alone against his best lap's ghost.
extern int32_t time_trial_mode;
// Set by the standings once the results are final; cleared by every restart.
extern int32_t race_over;

// ---- Track loading and unloading --------------------------------------------------------------
// The loaded track's folder as the track list holds it ("rabbithill"), NULL when none is loaded;
// its track-list display name (the folder itself when it is not listed).
extern const char* track_folder;
extern const char* track_display_name;
// RIPEMD-160 over the terrain and object files that shape the ride (not the looks): compared
// with the server's when an online race starts, printed by the console.
typedef uint8_t TrackHash[20];
extern TrackHash track_hash;
// The folder's "map.png" for the HUD; 0 when it has none (or without a window).
extern TextureId track_map_texture;
// Set by the console to have the next restart load the track again; the restart clears it.
extern int32_t track_reload_requested;

// Loads the folder named by track_folder (the restart sets it after freeing the old track);
// 1, or 0 when the terrain cannot be loaded (then no track is loaded and track_folder is NULL).
int load_track(void);
// Frees everything load_track built (before the next track, and when the race is freed).
void free_track(void);
// The track list's own copy of a folder name that came from outside (a demo header, the
// server), or NULL when it names no listed track: only listed names become folders.
const char* find_listed_track(const char* name);

// ---- Timing gates and the lap sequence --------------------------------------------------------
// The gates (TimingGate timing_gates), the lap sequence with its counts and its rules
// (lap_sequence_position, gate_for_gate_count, laps_for_gate_count) are in bike/world.h.
enum {
    MAX_TIMING_GATES = 256,
    MAX_STARTING_SPOTS = 160,
    MAX_LAP_ENTRIES = 256,
};

// One place of the starting gate: where a rider of the first row stands, the way he faces
// (radians, -pi..pi) and the statue index of the gate that drops in front of him.
struct StartingSpot {
    float x, y, z;
    float heading;
    int32_t gate_statue;
};
extern StartingSpot starting_spots[MAX_STARTING_SPOTS];
extern int32_t starting_spot_count;

// Reads a "timing_gates" file (the track load, with "@" + folder + "/timing_gates"); the
// starting-gate statues are added to the statue list.
void load_timing_gates(const char* path);
// The editor's save of the gates, spots and sequence into the track folder; 1, or 0 with
// "Can't open 'timing_gates'" on the console.
int save_timing_gates(void);

// ---- Statues and billboards -------------------------------------------------------------------
// Statue, Billboard, their lists (statue_list, billboard_list, billboard_sort_words) and
// statue_at / billboard_at are in bike/world.h: the bike's contacts and roost read them.

// The first statue and billboard the editor and the save functions may touch: the starting
// gates, the particles and the flaggers come before them.
extern int32_t first_editable_statue;
extern int32_t first_editable_billboard;

// Appends a billboard standing offset ft above the ground at (x, z); name may start with a
// "#rrggbb#" tint and may be NULL. The new index (the last one when the list cannot grow).
int32_t add_billboard(float x, float offset, float z, float height, float width_factor,
                      const char* name);
// Appends a statue (any name may be NULL); the new index (the last one when it cannot grow).
int32_t add_statue(float x, float offset, float z, float heading, const char* model_name,
                   const char* texture_name, const char* shape_name);
// After a height edit (the editor): back onto the ground and tilted with it.
void reseat_statue(Statue* statue);
// The texture of name with its ending tail replaced by replacement; 0 when name does not end
// with tail or that texture does not load.
TextureId texture_load_variant(const char* name, const char* tail, const char* replacement);
// The editor's saves of the editable billboards and statues; 1, or 0 with "Can't open ..." on
// the console.
int save_billboards(void);
int save_statues(void);

// ---- Flaggers, lighting and track cameras -----------------------------------------------------
// A course flagger: waves when a rider in trouble nears one of its gates.
struct SectionFlagger {
    int32_t billboard;
    TextureId idle_picture;
    TextureId waving_picture;
    int32_t gates[4]; // -1 none
};
struct FlaggerData {
    int32_t starter_billboard; // -1 none
    float starter_start[3];    // x, height above ground, z before the start
    float starter_end[3];      // where he walks to after it
    float starter_duration;    // s
    TextureId starter_pictures[5];
    int32_t finish_billboard; // -1 none
    TextureId finish_pictures[4];
    GrowableArray section_flaggers; // of SectionFlagger
};
extern FlaggerData flaggers;

// The track's light is core's Lighting record (the projection, the models and the terrain's
// shading read it): load_lighting fills it from the "lighting" file, defaults when there is none.

// One lens flare: up to eight elements drawn along the line from its screen point.
enum { FLARE_ELEMENTS = 8, FLARE_POINT = 0, FLARE_VECTOR = 1 };
struct LensFlare {
    float position[3]; // a world point (point flare) or a direction (vector flare)
    float screen_u, screen_v;
    float placement[FLARE_ELEMENTS][2];
    float color[FLARE_ELEMENTS][3];
    float size[FLARE_ELEMENTS];
    TextureId texture[FLARE_ELEMENTS];
    int32_t element_count;
    int32_t kind;
    float intensity; // the renderer's
};
// The sky box (north, east, south, west, up), the reflection map, the fog and the flares.
enum { SKY_NORTH, SKY_EAST, SKY_SOUTH, SKY_WEST, SKY_UP, SKY_FACES };
extern TextureId sky_textures[SKY_FACES];
extern TextureId sky_env;
extern float fog_color[4];
extern float fog_density;         // fog is drawn only above 0
extern GrowableArray lens_flares; // of LensFlare

// A TV camera beside the course.
struct TrackCamera {
    float x, y, z; // y = ground + the file's height
    float yaw, pitch;
    float yaw_rate, pitch_rate;
    float fov;           // degrees
    float auto_fov_size; // 0 or less: off
};
// The cameras (GrowableArray of TrackCamera; storage kept from track to track), the camera
// that films each timing gate (-1 none) and the orbit view's free camera.
extern GrowableArray track_cameras;
extern int32_t gate_camera[MAX_TIMING_GATES];
extern TrackCamera free_camera;

// The three readers of the track load; a missing file leaves the defaults.
void load_flaggers(const char* path);
void load_lighting(const char* path);
void load_cameras(const char* path);

// ---- Standings --------------------------------------------------------------------------------
// The live standings (StandingsEntry standings, standings_count) are in bike/world.h: the
// bike's finish reads the leader.
// Sorts the riders into the standings (after every gate passage and at the restart).
void update_standings(void);

// ---- Race restart and line-up -----------------------------------------------------------------
// What a line-up asks of each slot (LineupEntry, one int32 per slot).
typedef int32_t LineupEntry;
enum {
    LINEUP_EMPTY = 0,             // empty, or the next rider of the demo being played
    LINEUP_PLAYER = 1,            // the local player (only the first counts)
    LINEUP_ROBOT = 2,             // the next robot of the shuffled roster
    LINEUP_ROBOT_125 = 3,         // the next roster robot on a "125"
    LINEUP_ROBOT_250 = 4,         // the next roster robot on a "250"
    LINEUP_REMOTE = 5,            // a rider of an online race, as the server describes him
    LINEUP_NUMBERED_ROBOT = 1000, // 1000 + n: the roster robot numbered n
};

// Who rides a slot: the bike model and the rider's looks and name (any may be NULL).
struct RiderDescription {
    const char* model_name;
    const char* number;
    const char* rider_texture;
    const char* helmet_texture;
    const char* bike_texture;
    const char* wheel_texture;
    const char* name;
};

// The built-in robots: number, personality, bike model and pictures (NULL none).
struct RobotRosterEntry {
    const char* number;
    const char* personality;
    const char* model_name;
    const char* rider_texture;
    const char* helmet_texture;
    const char* bike_texture;
    const char* wheel_texture;
};
enum { ROBOT_ROSTER_SIZE = 80 };
// Roster robot 0..79 (numbers 20 to 99), NULL outside.
const RobotRosterEntry* robot_roster_entry(int32_t index);
// The model a bike is built from: old model names stand for their newer versions.
const char* apply_bike_model_alias(const char* model_name);
// The player's bike, number, pictures and name from the bike setup (the offline player, and the
// description the network client sends for him).
void shell_player_description(RiderDescription* out);
// Each slot's rider name ("Roborider" for robots); NULL for none.
extern const char* slot_rider_name[RIDER_SLOTS];

// Where the player's frame stood after placing (the online false-start rule measures from it).
extern float player_start_position[3];
// Ticks the player is still held after an online false start.
extern int32_t false_start_hold_ticks;
// Time trial: the best lap and the player's last lap in ticks, 0 for none.
extern int32_t practice_best_lap_ticks;
extern int32_t practice_last_lap_ticks;
// Drop state of each starting spot's gate: 1 raised, 0 down, and its falling speed (1/s).
extern float gate_arm[MAX_STARTING_SPOTS];
extern float gate_arm_speed[MAX_STARTING_SPOTS];
// The riding-lines file the robots were given (0 "lines_novice", 1 "lines_amateur",
// 2 "lines_expert"), -1 before the first restart.
extern int32_t loaded_lines_skill;

// Every race, time trial, replay and online race begins here: the old riders go, the chosen
// track is loaded when it changed, the robots' lines are read and the line-up (160 entries;
// NULL for a time trial; the server's table online) stands behind the starting gate.
void restart_race(const LineupEntry* lineup, int32_t play_demo, int32_t record_demo,
                  int32_t race_ticks, int32_t laps, int32_t lines_file);
// Once at shutdown: the riders, the track, the contact group and the physics world go.
void free_race(void);
// The time trial's restart and the reset key: the player alone, back before the finish line.
void reset_player_to_track(void);

// ---- World step -------------------------------------------------------------------------------
// The nine rider inputs the main loop sums each tick from the control bindings.
struct ControlVector {
    float steer;
    float throttle;
    float front_brake;
    float rear_brake;
    float shift;
    float clutch;
    float sit;
    float back_up;
    float lean;
};

// One physics tick of the whole race (the main loop, the single-step key, demo seeking).
void step_world(void);
// Hands the player's controls to his bike before the world step.
void apply_control_vector(Bike* bike, const ControlVector* controls);
// With "Sticky Sit/Dab" the player's dab stays down from one press to the next: 1 while down.
extern int32_t sticky_dab_toggle;
// Heap-sort order of two Bike pointers: the faster frame body first.
int compare_riders_by_speed(const void* a, const void* b);

// The suspension telemetry of the followed rider (console toggle), one sample a tick in rings
// of 1024 drawn by the HUD: fork travel, speed and damping, then the shock's.
enum { TELEMETRY_SAMPLES = 1024 };
extern int32_t telemetry_on;
extern int32_t telemetry_index;
extern float telemetry_rings[6][TELEMETRY_SAMPLES];

// ---- Rider history ----------------------------------------------------------------------------
// Stores a copy of a slot's packed state at a tick (the demo reader and recorder, the network
// client); a tick already held keeps its first state.
void add_state_to_history(int32_t slot, const PackedRiderState* state, int32_t tick);
// Forgets every recorded state of a slot (restart, a race the server announces, seeking back).
void clear_rider_history(int32_t slot);
// The state at fraction of the way from first to second (beyond 1 only the position goes on).
void interpolate_packed_state(PackedRiderState* out, const PackedRiderState* first,
                              const PackedRiderState* second, float fraction);
// Each tick for every played-back slot: poses its bike at the tick from its recorded states.
void set_rider_from_history(int32_t slot, int32_t tick);
// 1 when the slot's rider took too long to reach gate k of its sequence against the leader.
int rider_is_stalled_at_gate(int32_t slot, int32_t gate);
// 1 when the slot's rider is shown (and heard, at volume 0) as a ghost.
int rider_is_ghost(int32_t slot);

// ---- Demo files -------------------------------------------------------------------------------
// The demo named on the command line or chosen on the playback page; opened as written.
extern const char* demo_explicit_path;
// The riders of the playback demo's header, in file order, the slot each was given, and their
// count (0 when no demo plays); the track the header names.
extern RiderDescription demo_riders[RIDER_SLOTS];
extern int32_t demo_rider_slot[RIDER_SLOTS];
extern int32_t playback_rider_count;
extern const char* demo_track_name;
// Opens the chosen demo (in a time trial the track's "fastlap.vtdemo") and reads its header.
int demo_open_playback(void);
void demo_close_playback(void);
// Rotates the kept recordings and opens a new one (in a time trial the track's lap file).
void demo_start_recording(void);
// Closes the recording under its name ("default.vtdemo", the save-as name or the lap file).
void demo_stop_recording(void);
// 1 while a recording is open.
int demo_is_recording(void);
// A chat line received online, into the recording as a text block at the current tick;
// nothing while no recording is open.
void demo_record_text(const char* text);
// The name under "demos/" the recording takes when it stops (the console's namedemo); NULL or
// "" for none. 0 when the name is not a plain data name (no "..", no absolute part).
int demo_set_save_name(const char* name);
// Every tick: new rider states into the demo (forced: now); the next blocks of the playback.
void demo_record_tick(int32_t forced);
void demo_read_blocks(void);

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
// The finished race's result into the active series (before a restart and at shutdown).
void record_series_result(void);

// ---- Track, demo and series lists -------------------------------------------------------------
// Built once at start-up by the shell from the file index, freed at exit; the race reads the
// track list for a load and the series list for the scoring.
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
// The series the series event page shows; the series whose event is being raced for points (-1
// none) and that event (the series' completed count when it started, -1 none): the series pages
// set them, the race's scoring reads and clears the last two.
extern int32_t current_series;
extern int32_t active_series;
extern int32_t active_series_event;

// ---- Standings and results --------------------------------------------------------------------
// The order with the cut penalties, frozen when the race is over: while race_over is set the
// cameras, the HUD and the results read it instead of the live standings (same row count).
extern StandingsEntry final_standings[RIDER_SLOTS];
// heapsort order of two standings rows: more gates first, then the earlier last gate, then the
// lower slot.
int compare_standings(const void* a, const void* b);
// The rider's penalty in ticks for the gates he missed, measured against the field's time for
// each stretch he cut; 0 when none.
int compute_cut_penalty(Bike* bike);
// The rider's best lap from the second on (the first starts from the grid), 0 below two laps.
int32_t best_lap(const Bike* bike);

// ---- Demo seeking -----------------------------------------------------------------------------
// The rewind and skip keys: jumps a demo being played by seconds (negative back); nothing unless
// only recorded riders are on the course.
void demo_seek(float seconds);

// ---- The network session, as the race and the renderer read it ------------------------------
// The multiplayer client's session state, written by the client where it changes (each pump and
// each packet that changes it); offline it keeps the values below. Readers above the race take
// it from here, never from the client.
struct NetSession {
    int32_t online;           // 1 while the client's socket is open
    int32_t connecting;       // 1 while a server address is set (--connect, the multiplayer page)
    int32_t own_slot;         // the server's slot of this client; 160 none
    int32_t local_rider_slot; // the grid slot of this client's rider; 160 while only watching
    int32_t server_tick;      // the estimate of the server's tick; 0 until it is known
    int32_t race_start_tick;  // the start tick the server announced for the race
    const char* race_track;   // the track the server announced (interned); NULL none
    float off_course_bias;    // seconds into a race before off-course riders stop touching (10)
    float off_course_scale;   // how much longer than the leader a split may take (1.5)
    uint32_t last_state_tick[RIDER_SLOTS]; // tick of the last state received per slot
    int32_t ping_ticks[RIDER_SLOTS]; // round trip per slot (the echoed ticks for the own slot)
};
extern NetSession net_session;
// 1 when the slot's remote rider sent no state for a second: his place is not known.
int rider_state_is_stale(int32_t slot);
// 1 while online without a rider of one's own (watching the server's race).
int race_is_spectating(void);

// ---- Calls the race makes up, through tables the higher subsystems fill ------------------------
// Each table is filled once at start by the subsystem named (the shell calls its install
// function); an empty entry means the feature is absent and the race goes on without it.

// The robots (filled by ai/). Without them a race still runs: robots' bikes are not driven and
// no lines are learned or written.
struct RaceAiHooks {
    // The timing-gate reader: line and lap-plan tables for this many sections.
    void (*create_tables)(int32_t sections);
    // The track is freed: both tables go.
    void (*free_tables)(void);
    // The restart: what was learned goes to the file (only while learning is on), then the
    // table is emptied; the next lines are read, thinned out and planned.
    void (*write_lines)(const char* path);
    void (*clear_lines)(void);
    void (*load_lines)(const char* path);
    void (*prune_lines)(void);
    void (*make_plans)(void);
    // Every line counts as never picked (each restart).
    void (*forget_line_picks)(void);
    // A new robot's personality by name.
    void (*set_personality)(Bike* bike, const char* name);
    // Each tick before a robot's bike step: the robot's inputs.
    void (*drive)(Bike* bike);
    // Each tick after a rider's bike step: the gate passage test and line learning.
    void (*record_gates_and_lines)(Bike* bike);
};
extern RaceAiHooks race_ai_hooks;

// The engine sound (filled by sound/).
struct RaceSoundHooks {
    // A slot's bike was created: its engine sound by the bike's graphics picture.
    void (*load)(int32_t slot, Bike* bike, const char* bike_texture);
    // A slot's bike is freed: its voice stops.
    void (*free_stream)(int32_t slot);
    // The old demo reader's loudness factor of a slot (1 heard, 0 silent).
    void (*set_level)(int32_t slot, float level);
};
extern RaceSoundHooks race_sound_hooks;

// The track editor (filled by editor/), told in editor mode when a track is loaded or freed.
struct Heightfield;
struct RaceEditorHooks {
    void (*track_loaded)(KoblWindow* window, Heightfield* heightfield);
    void (*track_freed)(void);
};
extern RaceEditorHooks race_editor_hooks;

// What the race asks the multiplayer client to do (filled by net/).
struct RaceNetHooks {
    // An offline restart: the client's per-slot tables empty, no local rider, no server tick.
    void (*reset_race_tables)(void);
    // The server's description of a slot's rider; 0 when it has none.
    int (*slot_description)(int32_t slot, RiderDescription* out);
};
extern RaceNetHooks race_net_hooks;
