// The race's private calls, shared by the files of race/ only.
#pragma once

#include "race/race.h"

// ---- Track files --------------------------------------------------------------------------------
// 1 once the shell has a GL context: without one no texture or model is loaded, so a race
// loads and steps headless (tests, benchmarks, a dedicated simulation).
int race_has_gl(void);
// texture_load, or 0 without a GL context or a name.
TextureId race_texture_load(const char* name);
// The interned name a track file gives, NULL for "null" (no name).
const char* race_file_name(const char* word);
// "@" + track folder + "/" + file as a new block for mem_free (fatal when out of memory).
char* track_file_path(const char* file);
// Opens a temporary file beside the track file for writing; NULL with "Can't open 'file'" on
// the console. Finish with finish_track_file, which renames it over the old one.
FileStream* begin_track_file(const char* file);
int finish_track_file(FileStream* stream, const char* file);
// Ground height under (x, z); 0 while no terrain is loaded.
float race_ground_height(float x, float z);
// terrain_ground_frame, or a level frame turned by heading while no terrain is loaded.
void race_ground_frame(float m[9], float x, float z, float heading);
// console_print of a formatted message (cut to 1023 characters).
void race_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Track hash ---------------------------------------------------------------------------------
// The digest is built across the track load: started, fed with files of the folder (in 1 KiB
// chunks, as the file layer delivers them, gzip copies decoded), then with the distinct statue
// shape files, and finished into track_hash.
void track_hash_begin(void);
void track_hash_add_file(const char* file);
void track_hash_add_statue_shapes(void);
void track_hash_finish(void);

// ---- Object lists -------------------------------------------------------------------------------
// The empty lists a track load starts from: billboards with their companion words, statues, the
// section flaggers, and the 64 statue grid cells.
void create_track_object_lists(void);
// Frees every statue's shape, then the lists, leaving them empty without storage.
void free_track_object_lists(void);
// The "billboards" and "statues" files, record by record until one does not convert; a step
// name keeps its progress message turning while they read.
void read_billboards_file(FileStream* stream, const char* step);
void read_statues_file(FileStream* stream, const char* step);

// ---- Timing gates -------------------------------------------------------------------------------
// Frees the gates, the sequence and the AI's tables; every count back to 0.
void free_timing_gates(void);
// Publishes a new gate list and sequence (both mem_alloc blocks, taken over).
void set_timing_gates(TimingGate* gates, int32_t gate_count, int32_t* sequence, int32_t first,
                      int32_t normal, int32_t first_timing, int32_t normal_timing);

// ---- Lighting -----------------------------------------------------------------------------------
// Frees the lens-flare list (the track is going).
void free_lens_flares(void);

// ---- Line-up ------------------------------------------------------------------------------------
// The roster order of a restart and its cursor: robots are taken from the cursor on.
struct RosterOrder {
    int32_t index[ROBOT_ROSTER_SIZE];
    int32_t cursor;
};
// Who rides a slot, as the line-up decides it.
struct SlotRider {
    int32_t kind; // RiderSlotKind
    RiderDescription rider;
    const RobotRosterEntry* robot; // a robot's roster entry, else NULL
};
// The order 0..79 shuffled with the random generator (seeded by the restart).
void shuffle_roster(RosterOrder* order);
// The rider of slot from the line-up copy's value; 0 when the slot stays empty. placed_riders
// counts the remote and playback riders placed so far (it grows here).
int choose_slot_rider(const LineupEntry* copy, int32_t slot, RosterOrder* order,
                      int32_t* placed_riders, SlotRider* out);
// Where grid place p stands: rows of the starting spots 10 ft apart behind the gate, or 5 ft
// apart from the middle of the field without a starting gate.
void grid_place(int32_t place, float* x, float* z, float* heading);
// Stands a bike at (x, z) turned by heading, raised until the terrain no longer touches it.
void place_bike_on_ground(Bike* bike, float x, float z, float heading);
// Frees a slot's bike and sound; the slot is empty (kind played back) afterwards.
void free_rider(int32_t slot);
// Creates, places and sets up the rider of a slot (the slot tables are filled).
Bike* build_rider(int32_t slot, const SlotRider* rider, float x, float z, float heading);

// ---- World step ---------------------------------------------------------------------------------
// 1 while the starting gates still matter: up to 10 s after start_tick.
int gates_still_moving(int32_t start_tick);
// A played-back rider against every starting-gate statue (a touched gate is stamped).
void collide_with_starting_gates(Bike* bike);
// The gates' fall for this tick (before the clock moves on).
void update_starting_gates(void);
// The time trial's laps of the player (slot 0) and the ghost (slot 1) before a step, -1 for
// a slot without a bike; after the step a changed count ends that rider's lap.
struct TimeTrialLaps {
    int32_t player;
    int32_t ghost;
};
void note_time_trial_laps(TimeTrialLaps* laps);
void end_time_trial_lap(const TimeTrialLaps* before);

// ---- What the race reads of the shell, the menus and the editor --------------------------------
// The client's description of a slot's rider through the race's net hooks; 0 offline or none.
int race_slot_description(int32_t slot, RiderDescription* out);
// The track list of the start-up (folders and display names, parallel).
int32_t shell_track_count(void);
const char* shell_track_folder(int32_t index);
const char* shell_track_display_name(int32_t index);
// The "Terrain Rendering Method" choice (0 "Software" .. 4 "Shaders/Direct").
int32_t shell_render_texture_choice(void);
// The menus' selected track (an index into the track list).
int32_t shell_selected_track(void);
// The bike setup's "Reversed Steering" and "Sticky Sit/Dab" choices (1 "Yes").
int shell_reverse_steering(void);
int shell_sticky_dab(void);
// 1 with "--practice": every robot rides as the "tester".
int shell_practice_mode(void);
// The rut depth setting ("--erode", 0..100).
float shell_erosion(void);
// 1 when the program runs as the track editor ("--editor").
int shell_editor_mode(void);
// The editor takes up a loaded track and lets go of it before it is freed.
void shell_editor_track_loaded(void);
void shell_editor_track_freed(void);

// ---- Standings and results ----------------------------------------------------------------------
// The tick at which bike completed lap (1-based), -1 when not recorded.
int32_t lap_closing_tick(const Bike* bike, int32_t lap);
// Charges the row's rider his cut penalty: whole laps first, while a penalty is worth more than
// his best lap, then the rest onto his last gate tick.
void apply_cut_penalty(StandingsEntry* row, Bike* bike);
// Writes "@results.txt" from the final standings (through a temporary file, so the old results
// stay when the new cannot be written); 1 on success.
int write_results_file(void);

// ---- Rider history ------------------------------------------------------------------------------
// A ring of the last 128 packed states of every slot with their ticks (-1 marks an empty entry);
// head is the newest entry, walking back from it the ticks fall. unsaved counts the newest
// entries the demo recorder has not yet written.
enum { HISTORY_LENGTH = 128, HISTORY_EXTRAPOLATION_TICKS = 64, GHOST_WINDOW_TICKS = 128 };
struct RiderHistory {
    PackedRiderState states[RIDER_SLOTS][HISTORY_LENGTH];
    int32_t ticks[RIDER_SLOTS][HISTORY_LENGTH];
    int32_t unsaved[RIDER_SLOTS];
    int32_t head[RIDER_SLOTS];
};
extern RiderHistory rider_history;
// What the standings read of the rider history: the tick of a slot's newest recorded state,
// -1 when it holds none.
int32_t rider_history_newest_tick(int32_t slot);
// The demo recorder's packing (forced, or every 4th tick): every local and computer-driven
// rider's state goes into its history at the current tick.
void add_simulated_riders_to_history(int32_t forced);
// The ring indices of the entries before and after tick (negative counts as 0); 0 when the
// slot holds nothing.
int find_history_bracket(int32_t slot, int32_t tick, int32_t* earlier, int32_t* later);
// A rider who has finished, has passed no gate or is stalled at one of his last gates.
int rider_is_out_of_running(int32_t slot);
// The version of the demo being played back, 0 when none plays.
int32_t demo_playback_version(void);

// ---- Demo files ---------------------------------------------------------------------------------
// A state block's header: the length word, the tick and the type byte; a state entry: the
// rider's ordinal, the tick and the packed state.
enum {
    DEMO_BLOCK_HEADER_BYTES = 9,
    DEMO_STATE_ENTRY_BYTES = 44,
    DEMO_BLOCK_STATES = 1,
    DEMO_BLOCK_TEXT = 2,
    // The history is kept filled this far ahead of the current tick.
    DEMO_READ_AHEAD_TICKS = 64,
    DEMO_BLOCKS_PER_CALL = 128,
    // A start tick the older magic lines leave out: 14 s.
    DEMO_DEFAULT_START_TICK = 1792,
};
// The demo being played back: where the reader stands in it and how its blocks chain.
struct DemoPlayback {
    FileStream* stream; // NULL when no demo plays
    int32_t version;    // 4, 5 or 6
    int32_t rider_count;
    int32_t first_state_tick; // -1 until the first state block is read
    int32_t tick_offset;      // added to every tick read (a time-trial ghost's shift)
    int32_t read_ahead_tick;  // of the last block read
    uint32_t previous_length; // payload length of the last block read
    uint32_t next_block;      // file offset of the next block
    uint32_t first_block;     // the length of the text header
    int32_t damaged;          // 1 once a block proved unreadable: reading stops
};
extern DemoPlayback demo_playback;
// The "--accurate-skip" flag: forward seeks simulate in old demos too.
int shell_accurate_skip(void);
// The "demo_backups" setting: older recordings kept.
int32_t shell_demo_backups(void);
// Little-endian 32-bit words of the demo blocks, byte by byte.
static inline void demo_put_u32(uint8_t* at, uint32_t value) {
    for (int k = 0; k < 4; k++) at[k] = (uint8_t)(value >> (8 * k));
}
static inline uint32_t demo_get_u32(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

// ---- Worker threads -------------------------------------------------------------------------
// The RIPEMD-160 of every present rider's bodies (place, turn, speeds, pending forces) in slot
// order: equal digests mean bit-identical rides.
void race_bodies_digest(uint8_t digest[20]);
