// A robot that rides past its next gate outside the gate's reach turns back for it, as a rider
// who left the course must: thrown wide out of a turn or off a landing, the look-ahead point
// runs on along the line up to 60 ft from it, and without this it rejoins the line beyond the
// gate and skips it.
#include <math.h>

#include "ai/ai_internal.h"

// Beyond this many reaches from its centre, crossing a gate's plane is riding elsewhere on the
// track, not missing the gate.
static const float MISS_REACHES = 4;
// The point fetched lies well inside the reach, so riding to it passes the gate.
static const float FETCH_REACH_SHARE = 0.7f;
// After this long without reaching it, the gate is given up: the recovery's own rule then
// looks for somewhere else on the line.
static const float FETCH_SECONDS = 39;

static const TimingGate* next_gate(const Bike* bike) {
    return &timing_gates[gate_for_gate_count(bike->gate_count)];
}

// The first point of the driven line, up to the look-ahead point, that lies past the gate's
// plane within share of its reach; -1 when none.
static int32_t point_past_gate(const Bike* bike, const TimingGate* g, float share) {
    const LinePoint* points = (const LinePoint*)bike->ai_line.data;
    int32_t end = bike->ai_line_point < bike->ai_line.count ? bike->ai_line_point + 1 : 0;
    float reach = share * g->radius;
    for (int32_t j = 0; j < end; j++) {
        float dx = points[j].x - g->x, dz = points[j].z - g->z;
        if (dx * g->direction[0] + dz * g->direction[2] >= 0 && dx * dx + dz * dz < reach * reach)
            return j;
    }
    return -1;
}

// The point to fetch the gate by: one well inside the reach, or at speed, where the line's
// points lie a quarter second apart, the first one past the plane inside it at all.
static int32_t fetch_point(const Bike* bike, const TimingGate* g) {
    int32_t j = point_past_gate(bike, g, FETCH_REACH_SHARE);
    return j >= 0 ? j : point_past_gate(bike, g, 1);
}

void autopilot_watch_gate_plane(Bike* bike) {
    // Called by the gate passage test, which runs only on a track with gates.
    if (bike->autopilot_personality == 0) return;
    const TimingGate* g = next_gate(bike);
    const dReal* wheel = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
    float dx = (float)wheel[0] - g->x, dz = (float)wheel[2] - g->z;
    int32_t side = dx * g->direction[0] + dz * g->direction[2] >= 0 ? 1 : -1;
    int crossed = bike->ai_plane_gate == bike->gate_count && bike->ai_plane_side < 0 && side > 0;
    bike->ai_plane_gate = bike->gate_count;
    bike->ai_plane_side = side;
    float d2 = dx * dx + dz * dz;
    float far = MISS_REACHES * g->radius;
    if (!crossed || d2 <= g->radius * g->radius || d2 >= far * far) return;
    // Only a gate the look-ahead point has already left behind is missed; a rider still
    // heading for a point before it comes back across the plane on its own.
    if (fetch_point(bike, g) < 0) return;
    bike->ai_missed_gate = bike->gate_count;
    bike->ai_recovery_state = 3;
}

int autopilot_fetch_missed_gate(Bike* bike) {
    if (bike->ai_missed_gate < 0) return 0;
    int32_t now = race_state.current_tick;
    int32_t j = -1;
    if (bike->ai_missed_gate == bike->gate_count &&
        (now - bike->ai_progress_tick) * RACE_TICK_LENGTH <= FETCH_SECONDS)
        j = fetch_point(bike, next_gate(bike));
    if (j < 0) {
        bike->ai_missed_gate = -1;
        return 0;
    }
    bike->ai_line_point = j;
    return 1;
}
