// The riding-line table: one entry of LINE_SLOTS learned lines per gate section, made when a
// track's timing gates load and emptied at every restart; and the thinning of crowded
// first-lap sections before a race.
#include <string.h>

#include "ai/ai_internal.h"

// Holds the learned lines in one flat array, LINE_SLOTS neighbouring slots for each entry, beside
// a lap plan table of three integers per entry. Creating the tables sets the entry count that
// every walk over the array relies on, and the table-wide functions do nothing while there is no
// array. A section number is first folded to an entry, which gives its block of slots, and a line
// is then found in the block by id. Each slot owns its points, so emptying a slot frees them.
AutopilotLine* autopilot_lines;
int32_t autopilot_entry_count;
int32_t* autopilot_lap_plans;
int32_t autopilot_line_id_counter;
int32_t autopilot_learning;

// Counting up before returning makes the first id 1, which leaves 0 to mean no line.
int32_t autopilot_next_line_id(void) {
    return ++autopilot_line_id_counter;
}

// Frees the points, so the pointer must be NULL or the slot's own. last_picked is left alone and
// outlives the line.
void autopilot_clear_slot(AutopilotLine* slot) {
    mem_free(slot->points);
    slot->points = NULL;
    slot->count = 0;
    slot->time_a = LINE_TIME_NONE;
    slot->time_b = LINE_TIME_NONE;
    slot->tests = 0;
    slot->min_a = LINE_TIME_NONE;
    slot->min_b = LINE_TIME_NONE;
    slot->sum_a = 0;
    slot->sum_b = 0;
    slot->failures = 0;
    slot->id = 0;
}

void autopilot_create_tables(int32_t sections) {
    autopilot_install_bike_hooks();
    // The old tables go first, while autopilot_entry_count still gives their size.
    autopilot_free_tables();
    autopilot_line_id_counter = 0;
    if (sections <= 0) return;
    uint32_t slots = (uint32_t)sections * LINE_SLOTS;
    autopilot_lines = (AutopilotLine*)xmalloc(slots * (uint32_t)sizeof(AutopilotLine));
    // Zeroing has to precede the clearing below, which would otherwise free whatever pointer the
    // raw memory held.
    memset(autopilot_lines, 0, slots * sizeof(AutopilotLine));
    for (uint32_t k = 0; k < slots; k++) {
        autopilot_clear_slot(&autopilot_lines[k]);
        autopilot_lines[k].last_picked = LINE_NEVER_PICKED;
    }
    autopilot_lap_plans = (int32_t*)xmalloc((uint32_t)sections * 3 * (uint32_t)sizeof(int32_t));
    memset(autopilot_lap_plans, 0, (size_t)sections * 3 * sizeof(int32_t));
    autopilot_entry_count = sections;
}

void autopilot_free_tables(void) {
    if (autopilot_lines) {
        for (int32_t k = 0; k < autopilot_entry_count * LINE_SLOTS; k++)
            mem_free(autopilot_lines[k].points);
    }
    mem_free(autopilot_lines);
    mem_free(autopilot_lap_plans);
    autopilot_lines = NULL;
    autopilot_lap_plans = NULL;
    autopilot_entry_count = 0;
}

// The array, the lap plans and the id counter stay, so an id from before the clearing does not
// match a line learned after it.
void autopilot_clear_lines(void) {
    if (!autopilot_lines) return;
    for (int32_t k = 0; k < autopilot_entry_count * LINE_SLOTS; k++)
        autopilot_clear_slot(&autopilot_lines[k]);
}

void autopilot_forget_line_picks(void) {
    if (!autopilot_lines) return;
    for (int32_t k = 0; k < autopilot_entry_count * LINE_SLOTS; k++)
        autopilot_lines[k].last_picked = LINE_NEVER_PICKED;
}

int32_t autopilot_section_entry(int32_t section) {
    if (!autopilot_lines || section < 0) return -1;
    int32_t first = first_lap_timing_gates;
    int32_t lap = normal_lap_timing_gates;
    int32_t entry = section;
    // Later laps share the normal-lap entries: with first 5 and lap 4, sections 6, 10 and 14 all
    // give entry 6. Without normal-lap gates there is no such entry, and the test also avoids
    // dividing by zero.
    if (section >= first) entry = lap > 0 ? first + (section - first) % lap : -1;
    if (entry < 0 || entry >= autopilot_entry_count) return -1;
    return entry;
}

AutopilotLine* autopilot_section_lines(int32_t section) {
    int32_t entry = autopilot_section_entry(section);
    return entry < 0 ? NULL : &autopilot_lines[entry * LINE_SLOTS];
}

AutopilotLine* autopilot_find_line(AutopilotLine* lines, int32_t id) {
    // Empty slots carry id 0, so looking for 0 would return one of them as a line.
    if (!lines || id == 0) return NULL;
    for (int32_t k = 0; k < LINE_SLOTS; k++)
        if (lines[k].id == id) return &lines[k];
    return NULL;
}

// 1 when some segment of line m crosses some segment of line k (both ways round).
static int lines_cross(const AutopilotLine* m, const AutopilotLine* k) {
    for (int32_t a = 0; a + 1 < m->count; a++) {
        const float* m0 = &m->points[a].x;
        const float* m1 = &m->points[a + 1].x;
        for (int32_t b = 0; b + 1 < k->count; b++) {
            const float* k0 = &k->points[b].x;
            const float* k1 = &k->points[b + 1].x;
            // One call only tells whether a segment's ends lie on different sides of the other's
            // endless line, so both directions are needed for a real crossing. Height is ignored.
            if (segments_cross_xz(m0, m1, k0, k1) && segments_cross_xz(k0, k1, m0, m1)) return 1;
        }
    }
    return 0;
}

static int32_t count_lines(const AutopilotLine* lines) {
    int32_t n = 0;
    for (int32_t k = 0; k < LINE_SLOTS; k++) n += lines[k].count > 0;
    return n;
}

// Of two slots with as many crossings, whether candidate has the better record than victim.
static int better_record(const AutopilotLine* candidate, const AutopilotLine* victim) {
    if (candidate->tests > 0 && victim->tests <= 0) return 1;
    if (candidate->tests > 0 && victim->tests > 0)
        return candidate->sum_b / candidate->tests < victim->sum_b / victim->tests;
    if (candidate->tests <= 0 && victim->tests <= 0) return candidate->time_b < victim->time_b;
    return 0;
}

// One thinning pass over an entry: the line crossing the most others goes, then the one the
// eviction rule gives up. 1 when a slot was cleared.
static int prune_pass(AutopilotLine* lines) {
    int32_t crossings[LINE_SLOTS];
    for (int32_t k = 0; k < LINE_SLOTS; k++) {
        crossings[k] = 0;
        if (lines[k].count < 2) continue;
        for (int32_t m = 0; m < LINE_SLOTS; m++)
            if (m != k && lines[m].count >= 2 && lines_cross(&lines[m], &lines[k])) crossings[k]++;
    }
    int32_t victim = -1;
    for (int32_t k = 0; k < LINE_SLOTS; k++) {
        if (crossings[k] == 0) continue;
        if (victim < 0 || crossings[k] > crossings[victim] ||
            (crossings[k] == crossings[victim] && better_record(&lines[k], &lines[victim])))
            victim = k;
    }
    int cleared = 0;
    if (victim >= 0) {
        autopilot_clear_slot(&lines[victim]);
        cleared = 1;
    }
    // This runs after the first clearing, so the removed line no longer counts as a neighbour or
    // as reliable.
    int32_t evicted = autopilot_pick_evict_slot(lines);
    if (evicted >= 0) {
        autopilot_clear_slot(&lines[evicted]);
        cleared = 1;
    }
    return cleared;
}

void autopilot_prune_lines(void) {
    if (!autopilot_lines) return;
    // The normal-lap sections are shared by every later lap and keep all they learned.
    int32_t first = first_lap_timing_gates < autopilot_entry_count ? first_lap_timing_gates
                                                                   : autopilot_entry_count;
    for (int32_t e = 0; e < first; e++) {
        AutopilotLine* lines = &autopilot_lines[e * LINE_SLOTS];
        // From 45 lines, a pass that clears two leaves 43 and ends the loop. The break stops it
        // from running forever when a pass clears nothing.
        while (count_lines(lines) >= 44)
            if (!prune_pass(lines)) break;
    }
}

// Calls strip for each filled slot in table order. The stride is in floats, 20 / 4 = 5 from one x
// to the next, and the pointer leads into the slot's own memory, so it holds only until that slot
// is cleared.
void autopilot_visit_line_strips(void (*strip)(const float* points, int32_t count, int32_t stride,
                                               void* context),
                                 void* context) {
    if (!autopilot_lines) return;
    for (int32_t k = 0; k < autopilot_entry_count * LINE_SLOTS; k++) {
        const AutopilotLine* line = &autopilot_lines[k];
        if (line->count > 0 && line->points)
            strip(&line->points[0].x, line->count, (int32_t)(sizeof(LinePoint) / sizeof(float)),
                  context);
    }
}
