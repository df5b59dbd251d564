// The AI's private calls and tables, shared by the files of ai/ only.
#pragma once

#include "ai/ai.h"
#include "core/core.h"
#include "race/race.h"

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

// ---- Line choice ------------------------------------------------------------------------------
// The rider's position along its driven line as a point index (fractional).
float autopilot_line_index(const Bike* bike);
