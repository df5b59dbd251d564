// Track and race: loading a track folder with its objects, the race restart and line-up, the
// world step, standings, results, the points series, the rider history and demos. This is the
// whole public contract of race/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"

// ---- What the bike reads of the race --------------------------------------------------------
// The race clock, the lap sequence, the standings and the slot tables as the bike code reads
// them: the step, the timing and the contacts of every bike.

enum { RACE_SLOTS = 160 };

// The race clock and race length, in ticks of 1/128 s.
struct RaceState {
    int32_t current_tick;  // the physics tick being stepped
    int32_t five_seconds;  // 640
    int32_t start_tick;    // the race clock starts and the starting gates drop
    int32_t race_length;   // of a timed race; 0 for a race by laps
    int32_t laps;          // of a race by laps, or ridden after a timed race's time is up
    int32_t halfway_lap;   // 1000000 in a timed race until half its time has passed
    int32_t finishing_lap; // laps; 1000000 while a timed race runs; 0 without laps or time
};
extern RaceState race_state;

// The finishing lap of a timed race until its time has run out.
enum { RACE_LAP_UNSET = 1000000 };

// Timing gates on the track; 0 when it has none (then every timing answer is 0).
extern int32_t timing_gate_count;
// The lap sequence: the first-lap entries, then the lap entries that repeat for every further
// lap. An entry of 100000 or more names gate (entry - 100000) but is no timing gate.
extern int32_t* gate_sequence;
extern int32_t first_lap_entries; // n
extern int32_t lap_entries;       // p
// Real timing gates among the first-lap entries and among one lap's entries.
extern int32_t first_lap_timing_gates;
extern int32_t lap_timing_gates;

// One row of the standings.
struct StandingsEntry {
    int32_t slot; // 0..159
    int32_t gates_passed;
    int32_t last_gate_tick;
};
// The live standings, leader first, and their row count.
extern StandingsEntry standings[RACE_SLOTS];
extern int32_t standings_count;

// Who drives a slot's bike.
enum RiderSlotKind { SLOT_LOCAL = 0, SLOT_PLAYED_BACK = 1, SLOT_ROBOT = 2 };
// The bike of each rider slot (NULL for an empty slot) and who drives it.
extern Bike* slot_bike[RACE_SLOTS];
extern int32_t slot_kind[RACE_SLOTS];

// ---- Statues, as the bike's contacts read them ----------------------------------------------
// A placed object with an optional collision shape (fences, hay bales, the starting gate).
struct Statue {
    CollisionShape* shape; // this statue's own instance; NULL when none
    float x, y, z;
    float rotation[9];    // row-major
    float scale_code;     // non-zero: placed with a scale, collides unrotated
    int32_t last_touched; // tick at which a bike last hit the shape
};
// The track's statues (GrowableArray of Statue).
extern GrowableArray statue_list;
static inline Statue* statue_at(int32_t index) {
    return (Statue*)statue_list.data + index;
}
