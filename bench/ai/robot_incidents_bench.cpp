// Where robots come to grief on the default track "rabbithill": 20 robots of each skill race
// three laps on the shipped lines, headless, and every crash and every start of a recovery is
// printed with the place, the section, the speed, the lean, the wheels on the ground and the
// nearest other rider (where it is, how fast, down or not); then a table of crashes,
// recoveries and recovery seconds per table entry. Counters: the race's figures (recovery share
// of racing time, crashes per robot-lap, first lap over the later laps' mean, that mean in
// seconds, robots that skipped a timing gate). Each skill races in four draws of the robots'
// chances; compare means over the draws, not single races. Print the events with
// VT_INCIDENTS=1 in the environment; with it come the long jumps (take-off, landing, pitch)
// and every crossing of a gate's plane outside its reach, and VT_TRACE_SLOT follows one robot.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "bench/bench_race_world.h"

namespace {

const int32_t robots = 20;
const int32_t laps = 3;

struct EntryTally {
    int32_t crashes = 0;
    int32_t recoveries = 0;
    int64_t recovery_ticks = 0;
};

// What one robot was doing on the tick before: to see what changed this tick.
struct RobotWatch {
    int32_t crashes = 0;
    int32_t recovery = 0;
    int32_t last_grounded = 0; // tick both wheels last touched the ground
    int32_t recovery_tick = 0; // tick the last recovery began
    int32_t gates = 0;         // gate count
    float gate_side = NAN;     // front wheel's side of the next gate's plane
    int airborne = 0;          // both wheels off the ground since the last tick on it
    float take_off[4] = {};    // x, z, speed and line speed where it left the ground
};

float speed_of(Bike* bike) {
    const dReal* v = dBodyGetLinearVel(bike_get_frame_body(bike));
    return (float)sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Seconds since the gate dropped.
float race_seconds(void) {
    return (float)((race_state.current_tick - race_state.start_tick) * RACE_TICK_LENGTH);
}

// The point of the robot's driven line where it is now (zeros off the line).
LinePoint line_point_here(Bike* bike) {
    LinePoint at = {};
    int32_t j = (int32_t)autopilot_line_index(bike);
    if (j >= 0 && j < bike->ai_line.count) at = ((const LinePoint*)bike->ai_line.data)[j];
    return at;
}

// A long jump: where the robot left the ground and how fast, against its line's speed there,
// and where it came down, how long after, with the frame's pitch (sine, nose up positive).
void watch_jump(int32_t slot, RobotWatch* w) {
    Bike* bike = slot_bike[slot];
    int touching = bike->front_contact.depth > 0 || bike->rear_contact.depth > 0;
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    if (!touching && !w->airborne) {
        w->airborne = 1;
        w->take_off[0] = (float)p[0], w->take_off[1] = (float)p[2];
        w->take_off[2] = speed_of(bike), w->take_off[3] = line_point_here(bike).speed;
    } else if (touching && w->airborne) {
        w->airborne = 0;
        float air = (float)(race_state.current_tick - w->last_grounded) * RACE_TICK_LENGTH;
        if (air > 0.75f)
            printf("jump     t %6.1f slot %2d from %6.0f %6.0f v %5.1f line %5.1f to %6.0f %6.0f "
                   "air %4.2f pitch %5.2f\n",
                   race_seconds(), slot, w->take_off[0], w->take_off[1], w->take_off[2],
                   w->take_off[3], p[0], p[2], air,
                   -dBodyGetRotation(bike_get_frame_body(bike))[6]);
    }
}

// Where a robot misses its next gate: it crosses the gate's plane outside the gate's reach.
// Printed with how far it is from the gate and from its driven line, and whether it recovers.
void watch_gate_plane(int32_t slot, RobotWatch* w) {
    Bike* bike = slot_bike[slot];
    const TimingGate* g = &timing_gates[gate_for_gate_count(bike->gate_count)];
    const dReal* wheel = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
    float dx = (float)wheel[0] - g->x, dz = (float)wheel[2] - g->z;
    float side = dx * g->direction[0] + dz * g->direction[2];
    float away = sqrtf(dx * dx + dz * dz);
    if (w->gate_side < 0 && side >= 0 && away > g->radius && away < 3 * g->radius) {
        const LinePoint* points = (const LinePoint*)bike->ai_line.data;
        float line = 1e30f, line_gate = 1e30f;
        for (int32_t i = 0; i < bike->ai_line.count; i++) {
            float lx = points[i].x - (float)wheel[0], lz = points[i].z - (float)wheel[2];
            float gx = points[i].x - g->x, gz = points[i].z - g->z;
            line = fminf(line, sqrtf(lx * lx + lz * lz));
            line_gate = fminf(line_gate, sqrtf(gx * gx + gz * gz));
        }
        printf("missed   t %6.1f slot %2d statue %d x %6.0f z %6.0f from gate %5.1f (reach %4.1f) "
               "from line %5.1f line from gate %5.1f recovery %d since %5.1f\n",
               race_seconds(), slot, gate_for_gate_count(bike->gate_count), wheel[0], wheel[2],
               away, g->radius, line, line_gate, bike->ai_recovery_state,
               (race_state.current_tick - w->recovery_tick) * RACE_TICK_LENGTH);
    }
    w->gate_side = side;
}

// One robot followed tick by tick (every 1/16 s) over 12 s of the race, to see what its
// controller did: VT_TRACE_SLOT=slot and VT_TRACE_FROM=seconds after the gate drop.
struct Trace {
    int32_t slot = -1;
    float from = 0;
};

void print_trace(Bike* bike, const Trace& trace) {
    float now = race_seconds();
    if (now < trace.from || now >= trace.from + 12 || race_state.current_tick % 8 != 0) return;
    dBodyID frame = bike_get_frame_body(bike);
    const dReal* p = dBodyGetPosition(frame);
    const dReal* r = dBodyGetRotation(frame);
    const dReal* w = dBodyGetAngularVel(frame);
    float jf = autopilot_line_index(bike);
    LinePoint at = line_point_here(bike);
    // Pitch as the sine of the nose's climb, and its rate about the frame's own x axis.
    printf("trace    t %6.2f x %7.1f y %6.1f z %7.1f v %5.1f vy %6.1f pitch %5.2f rate %5.2f "
           "lean %5.2f wheels %d%d line %5.1f (%7.1f %7.1f) speed %6.1f throttle %.2f brakes "
           "%.2f %.2f clutch %.2f recovery %d\n",
           now, p[0], p[1], p[2], speed_of(bike), dBodyGetLinearVel(frame)[1], -r[6],
           w[0] * r[0] + w[1] * r[4] + w[2] * r[8], body_lean_angle(frame),
           bike->front_contact.depth > 0, bike->rear_contact.depth > 0, jf, at.x, at.z, at.speed,
           bike->throttle, bike->front_brake, bike->rear_brake, bike->clutch,
           bike->ai_recovery_state);
}

// The horizontal distance to the nearest other robot and its slot.
float nearest_rider(int32_t slot, int32_t* other) {
    const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[slot]));
    float best = 1e30f;
    *other = -1;
    for (int32_t s = 0; s < robots; s++) {
        if (s == slot || slot_bike[s]->finished) continue;
        const dReal* q = dBodyGetPosition(bike_get_frame_body(slot_bike[s]));
        float d = (float)sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[2] - q[2]) * (p[2] - q[2]));
        if (d < best) best = d, *other = s;
    }
    return best;
}

void print_event(const char* what, int32_t slot, const RobotWatch& watch) {
    Bike* bike = slot_bike[slot];
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    int32_t section = count_timing_gates(bike->gate_count);
    int32_t other;
    float near = nearest_rider(slot, &other);
    float air = (float)(race_state.current_tick - watch.last_grounded) * RACE_TICK_LENGTH;
    printf("%-8s t %6.1f slot %2d lap %d entry %2d x %6.0f z %6.0f v %5.1f lean %5.2f "
           "wheels %d%d air %4.2f near %5.1f (%d) recovery %d\n",
           what, race_seconds(), slot, bike_get_lap(bike) + 1, autopilot_section_entry(section),
           p[0], p[2], speed_of(bike), body_lean_angle(bike_get_frame_body(bike)),
           bike->front_contact.depth > 0, bike->rear_contact.depth > 0, air, near, other,
           bike->ai_recovery_state);
    if (other >= 0) {
        DriveAxes axes;
        float v;
        autopilot_drive_axes(bike, &axes, &v);
        const dReal* q = dBodyGetPosition(bike_get_frame_body(slot_bike[other]));
        float dx = (float)(q[0] - p[0]), dz = (float)(q[2] - p[2]);
        printf("         other ahead %5.1f side %5.1f v %5.1f crashed %d recovery %d lean %5.2f\n",
               -(dx * axes.back[0] + dz * axes.back[2]), dx * axes.side[0] + dz * axes.side[2],
               speed_of(slot_bike[other]), slot_bike[other]->crash_timer > 0,
               slot_bike[other]->ai_recovery_state,
               body_lean_angle(bike_get_frame_body(slot_bike[other])));
    }
}

void BM_RobotIncidents(benchmark::State& state) {
    // The race drives its robots through the AI's hooks, as in the game; the track's load
    // makes the line tables through them.
    ai_install_race_hooks();
    if (!set_up_bench_race_world()) {
        state.SkipWithError("the generated track does not load");
        return;
    }
    const int print = getenv("VT_INCIDENTS") != NULL;
    Trace trace;
    if (getenv("VT_TRACE_SLOT")) trace.slot = atoi(getenv("VT_TRACE_SLOT"));
    if (getenv("VT_TRACE_FROM")) trace.from = (float)atof(getenv("VT_TRACE_FROM"));
    int32_t skill = (int32_t)state.range(0);
    double share = 0, crash_rate = 0, first_ratio = 0, skippers = 0, later_lap = 0;
    for (auto _ : state) {
        LineupEntry lineup[RIDER_SLOTS] = {};
        for (int32_t slot = 0; slot < robots; slot++) lineup[slot] = LINEUP_ROBOT;
        restart_race(lineup, 0, 0, 0, laps, skill);
        // The same race in another draw of the robots' chances (launch, revving, line
        // picks): one race's figures swing by a fifth and more with the draw.
        if (state.range(1) > 0) seed_random((uint32_t)state.range(1));
        std::vector<EntryTally> tally((size_t)autopilot_entry_count);
        std::vector<RobotWatch> watch((size_t)robots);
        int64_t racing = 0, recovering = 0;
        int32_t end = race_state.start_tick + laps * 300 * 128;
        int done = 0;
        while (race_state.current_tick < end && !done) {
            step_world();
            done = 1;
            for (int32_t slot = 0; slot < robots; slot++) {
                Bike* bike = slot_bike[slot];
                RobotWatch& w = watch[(size_t)slot];
                if (print && race_state.current_tick > race_state.start_tick) watch_jump(slot, &w);
                if (bike->front_contact.depth > 0 && bike->rear_contact.depth > 0)
                    w.last_grounded = race_state.current_tick;
                if (bike->finished) continue;
                done = 0;
                if (race_state.current_tick <= race_state.start_tick) continue;
                int32_t entry = autopilot_section_entry(count_timing_gates(bike->gate_count));
                EntryTally* t =
                    entry >= 0 && entry < autopilot_entry_count ? &tally[(size_t)entry] : NULL;
                racing++;
                if (bike->ai_recovery_state != 0) {
                    recovering++;
                    if (t) t->recovery_ticks++;
                }
                if (bike->crash_count != w.crashes) {
                    if (print) print_event("crash", slot, w);
                    if (t) t->crashes++;
                }
                if (bike->ai_recovery_state != 0 && w.recovery == 0) {
                    if (print) print_event("recovery", slot, w);
                    if (t) t->recoveries++;
                    w.recovery_tick = race_state.current_tick;
                }
                if (bike->ai_recovery_state == 0 && w.recovery != 0 && print)
                    printf("riding   t %6.1f slot %2d after %5.1f s of recovery\n", race_seconds(),
                           slot, (race_state.current_tick - w.recovery_tick) * RACE_TICK_LENGTH);
                for (int32_t g = w.gates; g < bike->gate_count && print; g++)
                    if (bike_get_gate_tick(bike, g) == -1)
                        printf("skipped  t %6.1f slot %2d gate %d (statue %d), passed %d, "
                               "recovery %d\n",
                               race_seconds(), slot, g, gate_for_gate_count(g), bike->gate_count,
                               bike->ai_recovery_state);
                if (w.gates != bike->gate_count) w.gate_side = NAN;
                w.gates = bike->gate_count;
                if (print) watch_gate_plane(slot, &w);
                if (slot == trace.slot) print_trace(bike, trace);
                w.crashes = bike->crash_count;
                w.recovery = bike->ai_recovery_state;
            }
        }
        double first = 0, later = 0;
        int64_t crashes = 0;
        int32_t skipped = 0;
        for (int32_t slot = 0; slot < robots; slot++) {
            Bike* bike = slot_bike[slot];
            crashes += bike->crash_count;
            int skip = 0;
            for (int32_t g = 0; g < bike->gate_count; g++)
                skip |= bike_get_gate_tick(bike, g) == -1;
            skipped += skip;
            first += bike_get_lap_time(bike, 1);
            for (int32_t lap = 2; lap <= laps; lap++) later += bike_get_lap_time(bike, lap);
        }
        printf("entry crashes recoveries recovery_s   (skill %d, draw %d)\n", skill,
               (int)state.range(1));
        for (int32_t e = 0; e < autopilot_entry_count; e++) {
            const EntryTally& t = tally[(size_t)e];
            if (t.crashes || t.recoveries || t.recovery_ticks)
                printf("%5d %7d %10d %10.1f\n", e, t.crashes, t.recoveries,
                       t.recovery_ticks * RACE_TICK_LENGTH);
        }
        share = racing ? (double)recovering / (double)racing : 1;
        crash_rate = (double)crashes / (double)(robots * laps);
        first_ratio = first / robots / (later / (robots * (laps - 1)));
        skippers = skipped;
        later_lap = later / (robots * (laps - 1));
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) free_rider(slot);
        standings_count = 0;
    }
    state.counters["recovery_share"] = share;
    state.counters["crashes_per_robot_lap"] = crash_rate;
    state.counters["first_lap_ratio"] = first_ratio;
    state.counters["gate_skippers"] = skippers;
    state.counters["later_lap_s"] = later_lap;
}
BENCHMARK(BM_RobotIncidents)
    ->ArgNames({"skill", "draw"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
