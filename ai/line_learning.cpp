// Learning riding lines from the sections human riders ride, scoring the lines computer riders
// follow, and the rule that decides which line of a full section gives way to a new one.
#include <math.h>
#include <string.h>

#include "ai/ai_internal.h"

// Turns the points sampled from a rider between timing gates into stored riding lines, and keeps
// the record by which those lines are judged. Learning times the stretch that ends at a gate,
// drops cancelled and duplicate samples, and fills an empty slot or challenges the costliest line
// that may go. Scoring finds the line a rider followed by its id and adds a timed test or a
// failure. The two meet in the cost function: tests and failures scored here decide which line a
// full section gives up.
static_assert(sizeof(LinePoint) == 20, "the bike keeps line points as 20-byte elements");

// A new line replaces an old one only when its time B with a quarter added still beats the
// old line's cost.
static int64_t with_margin(int64_t ticks) {
    // Multiplying first keeps the quarter in integer arithmetic: 402 ticks give 2010 / 4 = 502.
    return ticks * 5 / 4;
}

static int32_t saturate(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int32_t)value;
}

// Lower is better, in ticks. A tested line costs its mean time B plus five seconds scaled by the
// share of runs that failed: sum_b 1200 with 3 tests and 1 failure gives 400 plus a quarter of
// AUTOPILOT_FIVE_SECONDS.
int32_t autopilot_line_cost(const AutopilotLine* slot) {
    int64_t cost;
    if (slot->tests > 0) {
        cost = (int64_t)slot->sum_b / slot->tests +
               (int64_t)slot->failures * AUTOPILOT_FIVE_SECONDS / (slot->tests + slot->failures);
    } else {
        // With no test the failed share is the whole, so one failure or ten add the same full five
        // seconds.
        cost = with_margin(slot->time_b);
        if (slot->failures > 0) cost += AUTOPILOT_FIVE_SECONDS;
    }
    return saturate(cost);
}

static float squared_distance(const LinePoint* a, const LinePoint* b) {
    float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return dx * dx + dy * dy + dz * dz;
}

// Returns the filled slot with the highest cost, the lowest index on a tie, or -1 when no slot may
// go.
int32_t autopilot_pick_evict_slot(const AutopilotLine* lines) {
    int64_t cost[LINE_SLOTS];
    int32_t reliable = 0;
    for (int32_t k = 0; k < LINE_SLOTS; k++) {
        cost[k] = autopilot_line_cost(&lines[k]);
        reliable += lines[k].tests > lines[k].failures;
        if (lines[k].count <= 0) continue;
        // Lines that start where others start are given up first; a lone one is cheaper to keep.
        int alone = 1;
        for (int32_t m = 0; m < LINE_SLOTS && alone; m++)
            if (m != k && lines[m].count > 0 &&
                squared_distance(&lines[m].points[0], &lines[k].points[0]) < 4.0f)
                alone = 0;
        // A cost of 400 counts as 300 for a lone line, so a crowded line costing 301 goes before
        // it.
        if (alone) cost[k] = cost[k] * 3 / 4;
    }
    int32_t pick = -1;
    for (int32_t k = 0; k < LINE_SLOTS; k++) {
        if (lines[k].count <= 0) continue;
        // While at most 22 slots have more tests than failures, those slots cannot be picked
        // whatever they cost; from 23 on they compete with the rest.
        if (reliable <= 22 && lines[k].tests > lines[k].failures) continue;
        if (pick < 0 || cost[k] > cost[pick]) pick = k;
    }
    return pick;
}

static int is_timing_gate(int32_t gate) {
    int32_t position = lap_sequence_position(gate);
    return position >= 0 && gate_sequence[position] < PASS_THROUGH_ENTRY;
}

static int32_t previous_timing_gate(int32_t gate) {
    if (gate < 0) return -1;
    int32_t g = gate - 1;
    while (g >= 0 && !is_timing_gate(g)) g--;
    return g;
}

// Early in a race there may be no earlier timing gate: the entry is then -1, which tick_or_zero
// turns into tick 0.
void autopilot_last_timing_gates(int32_t gate, int32_t out[3]) {
    out[0] = gate;
    out[1] = previous_timing_gate(gate);
    out[2] = previous_timing_gate(out[1]);
}

void autopilot_empty_samples(Bike* bike, int32_t buffer) {
    bike->ai_samples[buffer & 1].count = 0;
}

void autopilot_charge_failure(Bike* bike, int32_t section) {
    if (section < 0) return;
    int32_t* followed = &bike->ai_section_lines[section % AI_FOLLOWED_SECTIONS];
    // Zeroing the pick means it is charged at most once, since id 0 finds no line.
    int32_t id = *followed;
    *followed = 0;
    AutopilotLine* line = autopilot_find_line(autopilot_section_lines(section), id);
    if (line) line->failures++;
}

// The first gate from first through last without a recorded tick, or -1.
static int32_t first_unrecorded(const Bike* bike, int32_t first, int32_t last) {
    for (int32_t g = first < 0 ? 0 : first; g <= last; g++)
        if (bike_get_gate_tick(bike, g) == -1) return g;
    return -1;
}

static int32_t tick_or_zero(const Bike* bike, int32_t gate) {
    return gate < 0 ? 0 : bike_get_gate_tick(bike, gate);
}

static double seconds(int64_t ticks) {
    return (double)ticks * RACE_TICK_LENGTH;
}

static double average_seconds(int32_t sum, int32_t tests) {
    return tests > 0 ? seconds(sum / tests) : 0.0;
}

// Points are compared index by index, so the same path sampled at other places counts as new.
// Speed and position may each differ by 1/16; 0.00390625 is that distance squared.
static int is_duplicate(const AutopilotLine* slot, const GrowableArray* samples) {
    if (slot->count != samples->count) return 0;
    const LinePoint* points = (const LinePoint*)samples->data;
    for (int32_t i = 0; i < slot->count; i++) {
        if (fabsf(slot->points[i].speed - points[i].speed) > 0.0625f) return 0;
        if (squared_distance(&slot->points[i], &points[i]) > 0.00390625f) return 0;
    }
    return 1;
}

// Stores the samples as the slot's new line, or refuses them when they are too slow to keep.
static void store_line(AutopilotLine* slot, int32_t entry, const GrowableArray* samples,
                       int32_t time_a, int32_t time_b) {
    // Against an old cost of 500, a time B of 400 is kept (400 * 5 / 4 = 500), while 401 gives 501
    // and is refused.
    if (with_margin(time_b) > autopilot_line_cost(slot)) {
        if (debug_level != 0) kobl_log("auto pilot: %d rejected (too slow)\n", entry);
        return;
    }
    if (debug_level != 0)
        kobl_log("auto pilot: evicting %d (times: %.2f %.2f tested (%d %d): %.2f %.2f repl: %f "
                 "%f)\n",
                 entry, seconds(slot->time_a), seconds(slot->time_b), slot->tests, slot->failures,
                 average_seconds(slot->sum_a, slot->tests),
                 average_seconds(slot->sum_b, slot->tests), seconds(time_a), seconds(time_b));
    uint32_t bytes = (uint32_t)samples->count * (uint32_t)sizeof(LinePoint);
    // The slot owns its own copy, because the sample buffer stays with the bike and is refilled.
    LinePoint* points = (LinePoint*)xmalloc(bytes);
    memcpy(points, samples->data, bytes);
    autopilot_clear_slot(slot);
    slot->points = points;
    slot->count = samples->count;
    slot->time_a = time_a;
    slot->time_b = time_b;
    // A fresh id keeps riders still holding the old one from scoring this line by mistake.
    slot->id = autopilot_next_line_id();
}

static void learn(Bike* bike, int32_t gate, int32_t t) {
    if (t <= 0 || !autopilot_lines) return;
    int32_t gates[3];
    autopilot_last_timing_gates(gate, gates);
    // An unrecorded gate reads -1, which would spoil the differences below, so one gap in the
    // stretch ends the learning.
    if (first_unrecorded(bike, gates[2], gate) >= 0) return;
    int32_t time_a = tick_or_zero(bike, gates[1]) - tick_or_zero(bike, gates[2]);
    // Gates passed at ticks 1000, 1400 and 1900 give a time A of 400 and a time B of 900.
    int32_t time_b = tick_or_zero(bike, gates[0]) - tick_or_zero(bike, gates[2]);
    int32_t section = t - 1;
    int32_t entry = autopilot_section_entry(section);
    AutopilotLine* lines = autopilot_section_lines(section);
    if (!lines) return;
    // Sections alternate between two buffers by odd and even number, and a set bit in
    // ai_sample_parity cancels the buffer of that number.
    const GrowableArray* samples = &bike->ai_samples[section % 2];
    if (samples->count <= 0 || (bike->ai_sample_parity >> (section % 2) & 1)) {
        if (debug_level != 0) kobl_log("auto pilot: %d canceled\n", entry);
        return;
    }
    int32_t empty = -1;
    // The search goes on after an empty slot is found, as a duplicate may sit behind it.
    for (int32_t k = 0; k < LINE_SLOTS; k++) {
        if (lines[k].count > 0 && is_duplicate(&lines[k], samples)) {
            if (debug_level != 0) kobl_log("auto pilot: %d rejected (duplicate)\n", entry);
            return;
        }
        if (empty < 0 && lines[k].count <= 0) empty = k;
    }
    int32_t slot = empty >= 0 ? empty : autopilot_pick_evict_slot(lines);
    if (slot >= 0) store_line(&lines[slot], entry, samples, time_a, time_b);
}

void autopilot_learn_section(Bike* bike, int32_t gate) {
    learn(bike, gate, count_timing_gates(gate));
    // The buffer the next section fills starts empty and clean, learned from or not.
    int32_t next = count_timing_gates(gate + 1) % 2;
    autopilot_empty_samples(bike, next);
    bike->ai_sample_parity &= ~(1 << next);
}

// A failure found by the success test: the line of section goes, and so do the statistics of
// every other line the rider was following.
static void fail_run(Bike* bike, int32_t section) {
    // This must come before the memset, which wipes the id it looks up.
    autopilot_charge_failure(bike, section);
    memset(bike->ai_section_lines, 0, sizeof bike->ai_section_lines);
}

// 1 when the frame is on the driven line near index j, as fast as it wants to be there.
static int on_driven_line(const Bike* bike) {
    const GrowableArray* line = &bike->ai_line;
    if (line->count <= 0) return 0;
    const LinePoint* points = (const LinePoint*)line->data;
    int32_t j = (int32_t)autopilot_line_index(bike);
    // Both indexes are clamped, so at the ends p and q can be one point; dd is then 0 and the
    // plain distance to it is tested.
    int32_t jp = j - 1 < 0 ? 0 : j - 1 >= line->count ? line->count - 1 : j - 1;
    int32_t jq = j < 0 ? 0 : j >= line->count ? line->count - 1 : j;
    const LinePoint* p = &points[jp];
    const LinePoint* q = &points[jq];
    dBodyID frame = bike_get_frame_body(bike);
    const dReal* position = dBodyGetPosition(frame);
    float w[3] = {(float)position[0] - p->x, (float)position[1] - p->y, (float)position[2] - p->z};
    float d[3] = {q->x - p->x, q->y - p->y, q->z - p->z};
    float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (dd > 0) {
        // Taking away the part along the segment leaves the sideways offset, which may be at most
        // 4 (16 squared).
        float along = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd;
        for (int axis = 0; axis < 3; axis++) w[axis] -= along * d[axis];
    }
    if (w[0] * w[0] + w[1] * w[1] + w[2] * w[2] > 16.0f) return 0;
    const dReal* velocity = dBodyGetLinearVel(frame);
    float v = (float)sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] +
                          velocity[2] * velocity[2]);
    // At a speed of 64, one of the two points must ask for at least 60; riding slower than the
    // line passes. Airborne points carry a negative speed, hence fabsf.
    float wanted = 0.9375f * v;
    return fabsf(p->speed) >= wanted || fabsf(q->speed) >= wanted;
}

void autopilot_score_section(Bike* bike, int32_t gate) {
    int32_t t = count_timing_gates(gate);
    if (t <= 0 || !autopilot_lines) return;
    if (!on_driven_line(bike)) {
        fail_run(bike, t);
        return;
    }
    int32_t gates[3];
    autopilot_last_timing_gates(gate, gates);
    // Only a gap after gates[2] and up to gates[1] is charged as a failure. One at gates[2] itself
    // or after gates[1] ends the scoring below without blame.
    int32_t missed = first_unrecorded(bike, gates[2] + 1, gates[1]);
    if (missed >= 0) {
        fail_run(bike, count_timing_gates(missed));
        return;
    }
    if (first_unrecorded(bike, gates[2], gate) >= 0) return;
    int32_t time_a = tick_or_zero(bike, gates[1]) - tick_or_zero(bike, gates[2]);
    int32_t time_b = tick_or_zero(bike, gates[0]) - tick_or_zero(bike, gates[2]);
    int32_t section = t - 1;
    AutopilotLine* line = autopilot_find_line(
        autopilot_section_lines(section), bike->ai_section_lines[section % AI_FOLLOWED_SECTIONS]);
    // No line is found when the pick was zeroed or its slot has since been given a new line; the
    // run then counts for nothing.
    if (!line) return;
    line->tests++;
    if (time_a < line->min_a) line->min_a = time_a;
    if (time_b < line->min_b) line->min_b = time_b;
    line->sum_a += time_a;
    line->sum_b += time_b;
}
