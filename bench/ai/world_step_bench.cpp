// World steps per second with 1, 20, 40 and 160 riders on the grid of the default track
// "rabbithill", loaded without a window, on 1, 2, 4, 8 and the default worker threads (0 in the
// arguments): from the restart through the gate drop and the run to the first turn (start tick
// + 6 s), and the racing after the drop alone (start tick + 2 s to + 8 s, the ticks before not
// timed). Counters: steps per second, and simulated seconds per second (above 1: faster than
// real time); the label is the start of the digest of every body at the end, the same on every
// thread count. Beside it the physics library's own step of the same bodies, without anything
// else of the race.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "bench/bench_race_world.h"

#include "ai/ai.h"
#include "platform/kobl.h"
#include "race/race_internal.h"
#include "terrain/terrain.h"

namespace {

// The data tree and the physics world, once for the program; 0 when the track won't load.
int set_up(void) {
    // The robots ride through the AI's hooks, as in the game.
    ai_install_race_hooks();
    return set_up_bench_race_world();
}

// A restart with one robot sets the race up; the other slots get roster robots on the grid
// (the roster holds 80, so a full grid rides some of them twice).
void line_up(int32_t riders) {
    // Every run starts alike: the same shuffle (seeded from the clock), no lines learnt before.
    race_state.current_tick = 0;
    loaded_lines_skill = -1;
    autopilot_clear_lines();
    LineupEntry lineup[RIDER_SLOTS] = {};
    lineup[0] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 3, 1);
    for (int32_t slot = 1; slot < riders; slot++) {
        const RobotRosterEntry* robot = robot_roster_entry(slot % ROBOT_ROSTER_SIZE);
        SlotRider rider = {};
        rider.kind = SLOT_ROBOT;
        rider.robot = robot;
        rider.rider = {
            robot->model_name,   robot->number,        robot->rider_texture, robot->helmet_texture,
            robot->bike_texture, robot->wheel_texture, "Roborider"};
        float x, z, heading;
        grid_place(slot, &x, &z, &heading);
        build_rider(slot, &rider, x, z, heading);
    }
    dJointGroupEmpty(contact_joint_group);
}

// Steps until the current tick reaches tick.
void step_to(int32_t tick, void (*step)(void)) {
    while (race_state.current_tick < tick) step();
}

std::string digest_label(void) {
    uint8_t digest[20];
    race_bodies_digest(digest);
    char hex[17];
    for (int i = 0; i < 8; i++) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Lines the riders up on the thread count of the second argument and runs the ticks from
// first to last seconds after the start tick through step, timing only those; first below 0
// counts from the restart instead.
void run_ticks(benchmark::State& state, void (*step)(void), int32_t first, int32_t last) {
    if (!set_up()) {
        state.SkipWithError("rabbithill does not load");
        return;
    }
    kobl_workers_start((int32_t)state.range(1));
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        line_up((int32_t)state.range(0));
        if (first >= 0) step_to(race_state.start_tick + first * 128, step_world);
        int32_t ticks = race_state.start_tick + last * 128 - race_state.current_tick;
        state.ResumeTiming();
        for (int32_t t = 0; t < ticks; t++) step();
        steps += ticks;
    }
    state.SetLabel(digest_label());
    state.counters["threads"] = kobl_workers_count();
    state.counters["steps/s"] = benchmark::Counter((double)steps, benchmark::Counter::kIsRate);
    state.counters["x real time"] =
        benchmark::Counter((double)steps / 128.0, benchmark::Counter::kIsRate);
}

void rider_and_thread_counts(benchmark::internal::Benchmark* b) {
    for (int64_t riders : {1, 20, 40, 160})
        for (int64_t threads : {1, 2, 4, 8, 0}) b->Args({riders, threads});
    b->ArgNames({"riders", "threads"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

void BM_WorldStepFromRestart(benchmark::State& state) {
    run_ticks(state, step_world, -1, 6);
}
BENCHMARK(BM_WorldStepFromRestart)->Apply(rider_and_thread_counts);

void BM_WorldStepRacing(benchmark::State& state) {
    run_ticks(state, step_world, 2, 8);
}
BENCHMARK(BM_WorldStepRacing)->Apply(rider_and_thread_counts);

// The same bodies stepped by the physics library alone, as many ticks.
void physics_step_only(void) {
    dWorldStep(physics_world, RACE_TICK_LENGTH);
    dJointGroupEmpty(contact_joint_group);
}

void BM_PhysicsStepOnly(benchmark::State& state) {
    run_ticks(state, physics_step_only, -1, 6);
}
BENCHMARK(BM_PhysicsStepOnly)->Apply(rider_and_thread_counts);

} // namespace
