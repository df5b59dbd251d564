// The AI's private calls and tables, shared by the files of ai/ only.
#pragma once

#include "ai/ai.h"
#include "core/core.h"
#include "race/race.h"

// v held to lo..hi.
static inline float clampf(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// ---- Riding lines -----------------------------------------------------------------------------
// Sections: a rider who has passed k timing gates rides section k (section 0 runs from the start
// to the first timing gate). With F first-lap and N normal-lap timing entries, section k uses
// table entry k below F and F + (k - F) mod N after, so the table has F + N entries: the
// first-lap sections, then the normal-lap sections every later lap shares.

// The riding-line table, entry e holding slots e * LINE_SLOTS .. e * LINE_SLOTS + 44; NULL while
// the track has no timing gates. Made by the timing-gate load, freed with the track.
extern AutopilotLine* autopilot_lines;
extern int32_t autopilot_entry_count;
// Lap planning's table, three int32 per entry, made and freed with the line table.
extern int32_t* autopilot_lap_plans;
// The last line id handed out; 0 after each gate load, so ids never repeat within a track.
extern int32_t autopilot_line_id_counter;

// A file's point and record counts beyond these are damage, not lines: a section ridden for an
// hour holds about 15000 points at four samples a second.
enum { LINE_MAX_POINTS = 65536, LINE_MAX_RECORDS = 65536 };

// The next line id (counter + 1).
int32_t autopilot_next_line_id(void);
// The table entry of section k (k >= 0); -1 without a table.
int32_t autopilot_section_entry(int32_t section);
// The LINE_SLOTS slots of section k's entry; NULL without a table.
AutopilotLine* autopilot_section_lines(int32_t section);
// Empties a slot: points freed, times and minima to LINE_TIME_NONE, statistics and id to 0;
// last_picked stays.
void autopilot_clear_slot(AutopilotLine* slot);
// The slot of lines (LINE_SLOTS of them) carrying id, or NULL (also for id 0).
AutopilotLine* autopilot_find_line(AutopilotLine* lines, int32_t id);
// Reads one record of a lines file into slot, or drops it with slot NULL; a record that does
// not parse leaves the slot as it was (empty when it was).
void autopilot_read_line(FileStream* stream, AutopilotLine* slot);
// Positive on one side of the line through a and b, negative on the other, 0 on it (x/z plane;
// positions of three floats).
float side_of_line_xz(const float* a, const float* b, const float* p);
// 1 when c and d, positions of three floats, lie on different sides of the line through a and
// b in the x/z plane (a point on the line counts with the non-negative side).
int segments_cross_xz(const float* a, const float* b, const float* c, const float* d);

// ---- Gate passage and line learning -------------------------------------------------------------
// Ticks in five seconds: (int)(5.0 / tick length).
enum { AUTOPILOT_FIVE_SECONDS = 640 };
// What keeping a line costs, in ticks: its measured average with failures weighed in, or its
// learned time with a margin while untested.
int32_t autopilot_line_cost(const AutopilotLine* slot);
// The slot of a full section (lines: its LINE_SLOTS slots) that gives way to a new line: the
// costliest, sparing reliable lines while few are; -1 when every slot is empty.
int32_t autopilot_pick_evict_slot(const AutopilotLine* lines);
// The gate indexes of the last three timing gates at or before gate (gate itself first), each
// -1 once the walk back runs below 0.
void autopilot_last_timing_gates(int32_t gate, int32_t out[3]);
// A failure to the line the rider followed in section (its followed id is cleared).
void autopilot_charge_failure(Bike* bike, int32_t section);
// A human rider passed timing gate gate as the next gate: learns the section before the one it
// ends, when that was ridden cleanly and is quick enough to keep.
void autopilot_learn_section(Bike* bike, int32_t gate);
// A computer rider passed timing gate gate: scores the line it followed.
void autopilot_score_section(Bike* bike, int32_t gate);
// Empties a rider's sample buffer (0 or 1).
void autopilot_empty_samples(Bike* bike, int32_t buffer);

// ---- Lap planning ------------------------------------------------------------------------------
// Plan kinds: 0 to 2 weigh measured times and failures ever harder, 3 explores untried lines.
enum {
    PLAN_KINDS_STORED = 3,
    PLAN_KIND_EXPLORE = 3,
    PLAN_NO_CHAIN = 100000000, // cost of a chain that does not exist
    PLAN_NO_LINE = LINE_SLOTS, // back-pointer: no line
    PLAN_PICK_SECTIONS = 8,    // sections a line pick looks ahead over
};
// A line of one section to a line of the next: 255 when the second can follow the first.
typedef uint8_t PlanJoinTable[LINE_SLOTS][LINE_SLOTS];
typedef int32_t PlanCostTable[LINE_SLOTS][LINE_SLOTS];
typedef uint8_t PlanBackTable[LINE_SLOTS][LINE_SLOTS];
// Centre of the circle through three points in the x/z plane (y taken from p1); nearly straight
// points give a centre far away.
void circle_center_xz(float out[3], const float* p1, const float* p2, const float* p3);
// 1 when line `next` can follow line `line` (it starts on the circle line ends on, not much
// slower, and keeps along it).
int autopilot_lines_join(const AutopilotLine* line, const AutopilotLine* next);
// What a line costs under a plan kind, in ticks.
int32_t autopilot_plan_line_cost(const AutopilotLine* line, int32_t kind);
// The table entry after entry e: the first lap runs into the normal lap, which repeats.
int32_t autopilot_next_entry(int32_t entry);
// The cheapest chains of joinable lines over sections (entries) first .. first + count - 1:
// cost (k, m) from line k of the first section to a line m of the section after the run; back
// holds count - 1 tables, one per section after the first.
void autopilot_plan_gates(PlanBackTable* back, PlanCostTable* cost, int32_t first, int32_t count,
                          int32_t kind);
// Builds the normal lap and then the first lap of one kind into plan (one id per entry).
void autopilot_make_plan(int32_t* plan, int32_t kind);

// ---- Personalities ------------------------------------------------------------------------------
struct AutopilotPersonality {
    const char* name;
    int32_t near_kind;                 // plan kind while not leading by more than the threshold
    int32_t far_kind;                  // plan kind while leading by more than it
    float gap_threshold;               // seconds
    float reaction_low, reaction_high; // launch after the gate drop, seconds
};
enum { AUTOPILOT_PERSONALITIES = 5 };
// Entry index of the table (0 for an index outside it).
const AutopilotPersonality* autopilot_personality_record(int32_t index);

// ---- Line choice ------------------------------------------------------------------------------
// The rider's position along its driven line as a point index (fractional).
float autopilot_line_index(const Bike* bike);
// A fresh uniform number in [0, 1) from the program's generator.
float autopilot_uniform(void);
// Moves the look-ahead point on when the rider has come near it.
void autopilot_advance_target(Bike* bike);
// Picks the line of the next section and appends it to the driven line, when the driven line
// runs short.
void autopilot_pick_next_line(Bike* bike);
// The plan kind the rider uses now: far ahead of the second rider, its far kind.
int32_t autopilot_current_plan_kind(const Bike* bike);
// Appends a picked line to the driven line, blending the join into a smooth curve.
void autopilot_append_line(Bike* bike, const AutopilotLine* line, int first_pick);

// ---- Start and recovery -------------------------------------------------------------------------
// The inputs for x seconds after the launch: the clutch let out over a quarter second.
void autopilot_launch_inputs(Bike* bike, float x);
// Rides slowly back to the line, or is dragged there when stuck for long.
void autopilot_recover(Bike* bike);

// ---- Missed gates -------------------------------------------------------------------------------
// After a tick without a gate passed: a robot's front wheel that crosses its next gate's plane
// outside the reach, with the look-ahead point already past the gate, misses the gate, and the
// robot goes into recovery to fetch it.
void autopilot_watch_gate_plane(Bike* bike);
// While a missed gate is being fetched, holds the look-ahead point on the driven line's point
// through it; 1 while holding (the point must not advance), 0 once passed or given up.
int autopilot_fetch_missed_gate(Bike* bike);

// ---- Driving ------------------------------------------------------------------------------------
// Frame axes from the frame's velocity: back b (against the travel) and side s; with no speed,
// s = (1, 0, 0) and b = (0, 0, 1).
struct DriveAxes {
    float back[3];
    float side[3];
};
void autopilot_drive_axes(const Bike* bike, DriveAxes* axes, float* speed);
// One tick of driving along the driven line.
void autopilot_drive(Bike* bike);
// Throttle, brakes and clutch toward a target speed.
void autopilot_speed_control(Bike* bike, float speed, float target);
// The signed radius of the turn from the rider's position and heading through the aim point,
// the current turn's radius being current.
float autopilot_aim_radius(const Bike* bike, const float aim[3], float current,
                           const DriveAxes* axes);
// The corners of a rectangle around centre: (a, b), (a, d), (c, d), (c, b), the first
// coordinate along the side axis, the second along the back axis; y 0.
void autopilot_box_corners(float out[4][3], const float centre[3], const DriveAxes* axes, float a,
                           float b, float c, float d);
// 1 when the two boxes overlap in x/z.
int autopilot_boxes_conflict(const float one[4][3], const float other[4][3]);
// The traffic rider ahead of bike (boxes in conflict, ahead, nearest), or NULL.
Bike* autopilot_traffic_rider(const Bike* bike, const DriveAxes* axes, float speed);
// 1 when bike, below walking pace, has a traffic rider ahead: it waits behind that rider.
int autopilot_held_up_by_traffic(const Bike* bike);
// The target speed behind another rider.
float autopilot_traffic_speed(Bike* bike, float current, const DriveAxes* axes, float speed,
                              float target, const Bike* other);
