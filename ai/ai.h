// AI riders: riding lines learned per gate section, lap plans, the driving controller, rider
// personalities and the gate passage test. This is the whole public contract of ai/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"

// ---- What the bike asks of the AI -----------------------------------------------------------
// The bike asks through bike_ai_hooks (bike/world.h); this fills them. The riding-line tables
// call it when they are made, so the AI is present for the bike from the first track with
// timing gates on.
void autopilot_install_bike_hooks(void);
// A world point (x, y, z) on a riding line ahead of the rider (depth sections past the one he
// is in; the bike asks with 0); always writes a point.
void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth);

// ---- Riding lines ---------------------------------------------------------------------------
// One sample of a ridden path: the frame body's position (ft), its speed (ft/s; negative, sign
// bit set, when neither wheel touched the ground) and its lean (radians, positive left).
struct LinePoint {
    float x, y, z;
    float speed;
    float lean;
};

// One learned line of a gate section, with how it fared. Times in ticks; 1000000 means none.
struct AutopilotLine {
    LinePoint* points; // owned by the slot; NULL when the slot is empty
    int32_t count;     // points; 0 marks an empty slot
    int32_t time_a;    // ride it was learned from: opening gate to closing gate
    int32_t time_b;    // opening gate to the end of the following section
    int32_t tests;     // measured runs by computer riders
    int32_t min_a, min_b;
    int32_t sum_a, sum_b;
    int32_t failures;
    int32_t last_picked; // tick a computer rider last picked it; -1000000 after each restart
    int32_t id;          // unique from one gate load to the next; 0 none
};

enum {
    LINE_SLOTS = 45,          // lines kept per section
    LINE_TIME_NONE = 1000000, // no time measured yet
    LINE_NEVER_PICKED = -1000000,
};

// The learn setting (--learn on, --nolearn off; off by default): lines files are written only
// while it is on. Lines are learned in memory either way.
extern int32_t autopilot_learning;

// ---- Gate passage ---------------------------------------------------------------------------
// AutopilotState, the AI's record of each rider, lives in the Bike's ai_ fields (reset with the
// bike's pose). Each of its fields is one Bike field, in the same order:
//   sample_buffers     ai_samples[2]          the section being ridden goes into buffer k % 2
//   spoiled            ai_sample_parity       bit b: buffer b holds a section ridden in trouble
//   driven_line        ai_line                the points a computer rider drives
//   next_section       ai_line_state          the section whose line is picked next
//   target_index       ai_line_point          the look-ahead point in ai_line
//   last_progress_tick ai_progress_tick       tick target_index last advanced
//   recovery           ai_recovery_state      0 driving, 1..3 recovering
//   personality        autopilot_personality  0: a human rider
//   launch_time        ai_random_factor       race-clock time of the launch; 0 not yet drawn
//   throttle_memory    ai_drive_level         the driving controller's last throttle
//   lean_limit_tick    ai_drive_tick          tick the ground last limited the lean
//   followed_ids       ai_section_lines[8]    id of the line picked for section k at k % 8
// Every tick after a rider's bike step (every rider offline, the own rider online): the race's
// gate passage test. Stamps gate ticks, ends laps, finishes riders and updates the standings;
// learns the sections human riders ride cleanly and scores the lines robots follow.
void autopilot_record_gates_and_lines(Bike* bike);

// ---- What the race asks of the AI -----------------------------------------------------------
// Once at start: fills the race's AI hook table with the calls below, so the race has robots.
void ai_install_race_hooks(void);
// The timing-gate reader makes the riding-line table (45 empty line slots per section), the
// lap-plan table (3 per section) and resets the line id counter, for one section per timing
// entry of the first and the normal lap.
void autopilot_create_tables(int32_t sections);
// The track is freed: both tables go.
void autopilot_free_tables(void);
// The restart writes what the robots learned (only while learning is on) and empties the table.
void autopilot_write_lines(const char* path);
void autopilot_clear_lines(void);
// Reads a riding-lines file into the empty table (a missing or mismatched file: no lines).
void autopilot_load_lines(const char* path);
// Thins out crowded first-lap sections, then builds the three lap plans.
void autopilot_prune_lines(void);
void autopilot_make_plans(void);
// Every line slot counts as never picked (each restart).
void autopilot_forget_line_picks(void);
// Every line slot holding points, in table order, as strips of LinePoint records (5 floats
// each, x, y, z first): what the renderer's riding-line debug view draws.
void autopilot_visit_line_strips(void (*strip)(const float* points, int32_t count, int32_t stride,
                                               void* context),
                                 void* context);
// A robot's personality by name ("tavron", "mezo", "roko", "tester").
void bike_set_autopilot_personality(Bike* bike, const char* name);
// Each tick before a robot's bike step: the robot's inputs.
void autopilot_update(Bike* bike);
