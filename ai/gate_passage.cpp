// The race's gate passage test, run for each rider after its bike step: the next gate of the
// sequence passed (or one skipped, or a missed one ridden back through), laps ended, riders
// finished; around it the path sampling of human riders and the line bookkeeping.
#include <math.h>
#include <string.h>

#include "ai/ai_internal.h"

// Gates tried each tick, relative to the gate count: going back through one of the last three
// (never the one just passed), the next one, or one or two skipped.
static const int32_t gate_offsets[] = {-3, -2, 0, 1, 2};

static int is_human(const Bike* bike) {
    return bike->autopilot_personality == 0;
}

static int is_timing_gate(int32_t gate) {
    int32_t position = lap_sequence_position(gate);
    return position >= 0 && gate_sequence[position] < PASS_THROUGH_ENTRY;
}

// 1 when gate index gate (from 0) ends a lap of the sequence.
static int closes_lap(int32_t gate) {
    int32_t past = gate + 1 - first_lap_entry_count;
    return past == 0 || (past > 0 && past % normal_lap_entry_count == 0);
}

// The front wheel is within the gate's reach and on its far side; heights do not matter.
static int front_wheel_passes(const Bike* bike, int32_t gate) {
    const TimingGate* g = &timing_gates[gate_for_gate_count(gate)];
    const dReal* wheel = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
    float dx = (float)wheel[0] - g->x;
    float dz = (float)wheel[2] - g->z;
    if (dx * dx + dz * dz > g->radius * g->radius) return 0;
    return dx * g->direction[0] + dz * g->direction[2] >= 0;
}

// A human rider's path, four samples a second, into the buffer of the section being ridden.
static void sample_path(Bike* bike) {
    dBodyID frame = bike_get_frame_body(bike);
    const dReal* position = dBodyGetPosition(frame);
    const dReal* velocity = dBodyGetLinearVel(frame);
    LinePoint point;
    point.x = (float)position[0];
    point.y = (float)position[1];
    point.z = (float)position[2];
    point.speed = (float)sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] +
                              velocity[2] * velocity[2]);
    if (!(bike->front_contact.depth > 0) && !(bike->rear_contact.depth > 0))
        point.speed = -point.speed;
    point.lean = body_lean_angle(frame);
    int32_t section = count_timing_gates(bike->gate_count);
    // Out of memory only loses this sample.
    array_append(&bike->ai_samples[section % 2], &point);
}

// Trouble is taken note of once; a robot's lines of this section (and of the one before, when
// the trouble came right after its gate) are charged with a failure.
static void note_trouble(Bike* bike) {
    bike->trouble = 2;
    if (is_human(bike)) return;
    int32_t count = bike->gate_count;
    autopilot_charge_failure(bike, count_timing_gates(count));
    int32_t previous = bike_get_gate_tick(bike, count - 1);
    if (previous != -1 && (race_state.current_tick - previous) * RACE_TICK_LENGTH < 1.0)
        autopilot_charge_failure(bike, count_timing_gates(count - 1));
    memset(bike->ai_section_lines, 0, sizeof bike->ai_section_lines);
}

// The gate passed this tick, with its offset from the gate count; 0 when none counts.
static int find_passage(const Bike* bike, int32_t* gate, int32_t* offset) {
    int missing_behind = 0;
    // A robot turning back for a gate it rode past must ride through it: where the course
    // doubles back near that gate, its way back would otherwise skip it through a later one.
    int fetching = bike->ai_missed_gate >= 0 && bike->ai_missed_gate == bike->gate_count;
    for (int32_t i : gate_offsets) {
        int32_t g = bike->gate_count + i;
        if (g < 0 || (fetching && i > 0)) continue;
        int recorded = bike_get_gate_tick(bike, g) != -1;
        if (!recorded) missing_behind = 1;
        if (front_wheel_passes(bike, g)) {
            // Going back counts only to fetch a gate that lacks its tick, at or before g.
            if (i >= 0 || missing_behind) {
                *gate = g;
                *offset = i;
                return 1;
            }
        } else if (!recorded && closes_lap(g)) {
            // A lap-closing gate cannot be skipped: nothing behind it is tried.
            return 0;
        }
    }
    return 0;
}

// Slows a finished robot down along the rest of its driven line.
static void coast_to_a_stop(Bike* bike) {
    int32_t n = bike->ai_line.count;
    int32_t j0 = (int32_t)autopilot_line_index(bike);
    if (j0 < 0) j0 = 0;
    if (n - j0 <= 0) return;
    LinePoint* points = (LinePoint*)bike->ai_line.data;
    for (int32_t j = j0; j < n; j++)
        points[j].speed *= 0.25f + 0.75f * (float)(n - j) / (float)(n - j0);
}

// A rider ends a lap: it finishes on reaching the finishing lap, or at the first lap end after
// the leader has finished.
static void end_lap(Bike* bike) {
    int32_t count = bike->gate_count;
    int32_t past = count - first_lap_entry_count;
    if (past < 0 || past % normal_lap_entry_count != 0 || bike->finished) return;
    int64_t laps = past / normal_lap_entry_count + 1;
    int64_t finishing = race_state.finishing_lap;
    int64_t closing =
        finishing == 0 ? 0 : first_lap_entry_count + normal_lap_entry_count * (finishing - 1) - 1;
    int leader_done = standings_count > 0 && standings[0].gates_passed > closing;
    if (laps < finishing && !leader_done) return;
    bike->finished = 1;
    if (!is_human(bike)) coast_to_a_stop(bike);
}

void autopilot_record_gates_and_lines(Bike* bike) {
    if (timing_gate_count <= 0 || !gate_sequence || normal_lap_entry_count <= 0 || bike->finished)
        return;
    if (race_state.current_tick % 32 == 0 && is_human(bike)) sample_path(bike);
    if (bike->trouble == 1) note_trouble(bike);
    int32_t g = 0, offset = 0;
    if (!find_passage(bike, &g, &offset)) {
        autopilot_watch_gate_plane(bike);
        return;
    }
    if (bike->trouble != 0)
        bike->ai_sample_parity |= 1 << (count_timing_gates(bike->gate_count) % 2);
    // Going back keeps the ticks of the gates beyond: only the gate count moves back.
    bike->gate_count = g;
    bike_set_gate_tick(bike, g, race_state.current_tick);
    if (is_timing_gate(g)) {
        if (is_human(bike) && offset == 0) {
            autopilot_learn_section(bike, g);
        } else {
            if (!is_human(bike)) autopilot_score_section(bike, g);
            autopilot_empty_samples(bike, 0);
            autopilot_empty_samples(bike, 1);
        }
    }
    bike->gate_count = g + 1;
    end_lap(bike);
    update_standings();
    bike->trouble = 0;
}
