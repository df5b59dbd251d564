// Track and race: loading a track folder with its objects, the race restart and line-up, the
// world step, standings, results, the points series, the rider history and demos. This is the
// whole public contract of race/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"
#include "core/core.h"

struct Bike;

// ---- Race state and rider slots ---------------------------------------------------------------
// Rider slots are 0..159; 160 stands for no slot (a spectator has no rider of his own).
enum { RIDER_SLOTS = 160, NO_RIDER_SLOT = 160 };

// The race clock and race length, in ticks of 1/128 s.
struct RaceState {
    int32_t current_tick;  // the physics tick being stepped; +1 at the end of every world step
    int32_t five_seconds;  // 640
    int32_t start_tick;    // the race clock starts and the starting gates drop
    int32_t race_length;   // of a timed race; 0 for a race by laps
    int32_t laps;          // of a race by laps, or ridden after a timed race's time is up
    int32_t halfway_lap;   // 1000000 in a timed race until half its time has passed
    int32_t finishing_lap; // laps; 1000000 while a timed race runs; 0 without laps or time
};
extern RaceState race_state;
// The halfway and finishing lap of a timed race until the standings set them.
enum { RACE_LAP_UNSET = 1000000 };
// The physics tick, 1/128 s.
#define RACE_TICK_LENGTH (1.0 / 128.0)

// Who drives a slot's bike (RiderSlotKind).
enum RiderSlotKind { SLOT_PLAYER = 0, SLOT_PLAYED_BACK = 1, SLOT_ROBOT = 2 };
// The bike of each rider slot (NULL for an empty slot; the race owns them) and who drives it;
// every empty slot is of kind SLOT_PLAYED_BACK.
extern Bike* slot_bike[RIDER_SLOTS];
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
enum {
    MAX_TIMING_GATES = 256,
    MAX_STARTING_SPOTS = 160,
    MAX_LAP_ENTRIES = 256,
    // A sequence entry of 100000 + g names gate g as a pass-through: passed and timed like any
    // gate, but it starts no riding-line section.
    PASS_THROUGH_ENTRY = 100000,
};

// An invisible checkpoint of the course.
struct TimingGate {
    float x, y, z;
    float direction[3]; // the way it is passed; its horizontal part counts
    float radius;       // reach around the centre, ft
    int32_t flag;       // set by the renderer for the flaggers when a rider in trouble nears it
};
// The track's gates, NULL and 0 when it has none.
extern TimingGate* timing_gates;
extern int32_t timing_gate_count;

// One place of the starting gate: where a rider of the first row stands, the way he faces
// (radians, -pi..pi) and the statue index of the gate that drops in front of him.
struct StartingSpot {
    float x, y, z;
    float heading;
    int32_t gate_statue;
};
extern StartingSpot starting_spots[MAX_STARTING_SPOTS];
extern int32_t starting_spot_count;

// The lap sequence: the first-lap entries, then the normal-lap entries that repeat for every
// further lap; NULL with all counts 0 when the track has no timing gates.
extern int32_t* gate_sequence;
extern int32_t first_lap_entries; // F
extern int32_t lap_entries;       // N
// Timing entries (below 100000) among the first-lap and among the normal-lap entries: the
// riding lines have one section per timing entry.
extern int32_t first_lap_timing_gates; // A
extern int32_t lap_timing_gates;       // B

// Sequence position a rider with gate_count gates passed must pass next; -1 without gates.
int32_t lap_sequence_position(int32_t gate_count);
// The gate a rider with gate_count gates passed must pass next; -1 without gates.
int32_t gate_for_gate_count(int32_t gate_count);
// Laps completed at a gate count: 0 below F, else (c - F) / N + 1.
int32_t laps_for_gate_count(int32_t gate_count);
// Reads a "timing_gates" file (the track load, with "@" + folder + "/timing_gates"); the
// starting-gate statues are added to the statue list.
void load_timing_gates(const char* path);
// The editor's save of the gates, spots and sequence into the track folder; 1, or 0 with
// "Can't open 'timing_gates'" on the console.
int save_timing_gates(void);

// ---- Statues and billboards -------------------------------------------------------------------
// A placed model with an optional collision shape (fences, hay bales, the starting gate).
struct Statue {
    Model* model;          // NULL when none (or without a window)
    CollisionShape* shape; // this statue's own instance, freed with the track; NULL when none
    TextureId texture;
    TextureId normal_map; // searched only with shaders on
    TextureId spec_map;
    float x, y, z;        // y = ground height + offset
    float offset;         // height above the ground
    float heading;        // radians; 3.25 or more is a scale value instead
    float rotation[9];    // row-major; the starting gates and the renderer overwrite it
    float scale_code;     // 2^heading for a scale value (upright, identity collision), else 0
    int32_t last_touched; // tick at which a bike last hit the shape; 0 at creation
    // The names as the track file gives them (interned, NULL for none): the save writes them
    // back whether or not their files load on this machine.
    const char* model_name;
    const char* texture_name;
    const char* shape_name;
};

// A camera-facing quad (trees, crowds, flags, flaggers, roost particles).
struct Billboard {
    float x, y, z;      // foot point; y = ground height + offset
    float height;       // ft; roost particles write their size here (width factor 1)
    float offset;       // foot point above the ground
    float width_factor; // the quad is width_factor x height wide
    int32_t sort_key;   // the renderer's, written every frame
    TextureId texture;  // 0: not drawn
    uint8_t tint[4];    // r, g, b, a; 255s unless the name carried "#rrggbb#"
    const char* name;   // texture name without the tint (interned), NULL for none
};

// The track's statues and billboards (GrowableArray of Statue and of Billboard), and the
// billboards' companion list of two 4-byte words each (the renderer's sort buffer).
extern GrowableArray statue_list;
extern GrowableArray billboard_list;
extern GrowableArray billboard_sort_words;
// The first statue and billboard the editor and the save functions may touch: the starting
// gates, the particles and the flaggers come before them.
extern int32_t first_editable_statue;
extern int32_t first_editable_billboard;

static inline Statue* statue_at(int32_t index) {
    return (Statue*)statue_list.data + index;
}
static inline Billboard* billboard_at(int32_t index) {
    return (Billboard*)billboard_list.data + index;
}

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
// One row of the standings: the rider's slot, gates passed and the tick of his last gate.
struct StandingsEntry {
    int32_t slot; // 0..159
    int32_t gates_passed;
    int32_t last_gate_tick;
};
// The live standings, leader first, and their row count.
extern StandingsEntry standings[RIDER_SLOTS];
extern int32_t standings_count;
// Sorts the riders into the standings (after every gate passage and at the restart).
void update_standings(void);
