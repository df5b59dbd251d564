// AI riders: riding lines learned per gate section, lap plans, the driving controller, rider
// personalities and the gate passage test. This is the whole public contract of ai/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"

// ---- What the bike asks of the AI -----------------------------------------------------------
// A world point (x, y, z) on a riding line ahead of the rider, for the foot-down support;
// always writes a point. depth is 0.
void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth);

// ---- What the race asks of the AI -----------------------------------------------------------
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
// A robot's personality by name ("tavron", "mezo", "roko", "tester").
void bike_set_autopilot_personality(Bike* bike, const char* name);
// Each tick before a robot's bike step: the robot's inputs.
void autopilot_update(Bike* bike);
// Each tick after a rider's bike step: the gate passage test (gate ticks, laps, finish,
// standings) and the line bookkeeping.
void autopilot_record_gates_and_lines(Bike* bike);
