// The world a bike rides in: the race clock, the track's gates and lap sequence, the
// standings' leader, the statues and billboards, the server's rules, and the AI's line. The
// bike reads these and the race fills them (the track load, the restart, the standings, the
// world step), the client writes the server's rules and the AI fills its hook when it starts.
// They live here, below the race, so the bike never reaches up for them. They belong to the
// public contract of bike/ (bike/bike.h includes this header).
#pragma once

#include <stdint.h>

#include "core/core.h"

struct Bike;
struct CollisionShape;

// ---- Race clock and rider slots -------------------------------------------------------------
// Rider slots are 0..159; 160 stands for no slot (a spectator has no rider of his own).
enum { RIDER_SLOTS = 160, NO_RIDER_SLOT = 160 };

// The race clock and race length, in ticks of 1/128 s.
struct RaceState {
    int32_t current_tick;  // the physics tick being stepped; +1 at the end of every world step
    int32_t five_seconds;  // 640
    int32_t start_tick;    // the race clock starts and the starting gates drop
    int32_t race_ticks;    // of a timed race; 0 for a race by laps
    int32_t laps;          // of a race by laps, or ridden after a timed race's time is up
    int32_t halfway_lap;   // 1000000 in a timed race until half its time has passed
    int32_t finishing_lap; // laps; 1000000 while a timed race runs; 0 without laps or time
};
extern RaceState race_state;
// The halfway and finishing lap of a timed race until the standings set them.
enum { RACE_LAP_UNSET = 1000000 };

// The bike of each rider slot (NULL for an empty slot; the race owns them).
extern Bike* slot_bike[RIDER_SLOTS];

// ---- Timing gates and the lap sequence ------------------------------------------------------
// A sequence entry of 100000 + g names gate g as a pass-through: passed and timed like any
// gate, but it starts no riding-line section.
enum { PASS_THROUGH_ENTRY = 100000 };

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

// The lap sequence: the first-lap entries, then the normal-lap entries that repeat for every
// further lap; NULL with all counts 0 when the track has no timing gates.
extern int32_t* gate_sequence;
extern int32_t first_lap_entry_count;  // F
extern int32_t normal_lap_entry_count; // N
// Timing entries (below 100000) among the first-lap and among the normal-lap entries: the
// riding lines have one section per timing entry.
extern int32_t first_lap_timing_gates;  // A
extern int32_t normal_lap_timing_gates; // B

// Sequence position a rider with gate_count gates passed must pass next; -1 without gates.
int32_t lap_sequence_position(int32_t gate_count);
// The gate a rider with gate_count gates passed must pass next; -1 without gates.
int32_t gate_for_gate_count(int32_t gate_count);
// Laps completed at a gate count: 0 below F, else (c - F) / N + 1.
int32_t laps_for_gate_count(int32_t gate_count);

// ---- Standings ------------------------------------------------------------------------------
// One row of the standings: the rider's slot, gates passed and the tick of his last gate.
struct StandingsEntry {
    int32_t slot; // 0..159
    int32_t gates_passed;
    int32_t last_gate_tick;
};
// The live standings, leader first, and their row count (the race sorts them).
extern StandingsEntry standings[RIDER_SLOTS];
extern int32_t standings_count;

// ---- Statues and billboards -----------------------------------------------------------------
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

static inline Statue* statue_at(int32_t index) {
    return (Statue*)statue_list.data + index;
}
static inline Billboard* billboard_at(int32_t index) {
    return (Billboard*)billboard_list.data + index;
}

// Appends a finished billboard record with its two sort words (the race's add_billboard, the
// roost pool's particles). The new index (the last one when the lists cannot grow).
int32_t append_billboard(const Billboard* billboard);

// ---- The server's rules ---------------------------------------------------------------------
// Written by the multiplayer client. Extra crash delays in ticks set by the server: entry n is
// added to the timer of a rider's (n+1)-th crash, entry 15 from the 16th on. Zeros at start-up
// and offline.
extern int32_t crash_delay_table[16];
// Non-zero after the server forbade arcade physics; cleared with the connection state.
extern int32_t no_arcade_flag;

// ---- What the bike asks of the AI -----------------------------------------------------------
// Filled by the AI when it starts; an empty entry means no AI is present and the bike rides as
// if no riding line exists.
struct BikeAiHooks {
    // A world point (x, y, z) on a riding line ahead of the rider, for the foot-down realign;
    // always writes a point.
    void (*line_target)(Bike* bike, float out_point[3]);
};
extern BikeAiHooks bike_ai_hooks;
