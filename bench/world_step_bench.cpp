// World steps per second with 1, 20 and 160 riders on the grid of the default track
// "rabbithill", loaded without a window: from the restart through the gate drop and the run to
// the first turn (start tick + 6 s). Counters: steps per second, and simulated seconds per
// second (above 1: faster than real time). Beside it the physics library's own step of the
// same bodies, without anything else of the race.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "bench/bench_game_folder.h"

#include "race/race_internal.h"
#include "terrain/terrain.h"

namespace {

std::string user_folder;

void remove_user_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(user_folder, ignored);
}

// The data tree and the physics world, once for the program; 0 when the track won't load.
int set_up(void) {
    static int ready = -1;
    if (ready >= 0) return ready;
    char pattern[] = "/tmp/vt_world_bench_XXXXXX";
    if (!mkdtemp(pattern)) return ready = 0;
    user_folder = pattern;
    atexit(remove_user_folder);
    setenv("XDG_DATA_HOME", user_folder.c_str(), 1);
    setenv("VT_HOME", game_folder().c_str(), 1);
    dInitODE2(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
    current_terrain = (Heightfield*)calloc(1, sizeof(Heightfield));
    track_folder = "rabbithill";
    return ready = load_track();
}

// A restart with one robot sets the race up; the other slots get roster robots on the grid
// (the roster holds 80, so a full grid rides some of them twice).
void line_up(int32_t riders) {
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

// Lines the riders up (not timed) and runs the ticks from the restart to start tick + 6 s
// through step, counting them.
void run_to_first_turn(benchmark::State& state, void (*step)(void)) {
    if (!set_up()) {
        state.SkipWithError("rabbithill does not load");
        return;
    }
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        line_up((int32_t)state.range(0));
        int32_t ticks = race_state.start_tick + 6 * 128 - race_state.current_tick;
        state.ResumeTiming();
        for (int32_t t = 0; t < ticks; t++) step();
        steps += ticks;
    }
    state.counters["steps/s"] = benchmark::Counter((double)steps, benchmark::Counter::kIsRate);
    state.counters["x real time"] =
        benchmark::Counter((double)steps / 128.0, benchmark::Counter::kIsRate);
}

void BM_WorldStep(benchmark::State& state) {
    run_to_first_turn(state, step_world);
}
BENCHMARK(BM_WorldStep)->Arg(1)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);

// The same bodies stepped by the physics library alone, as many ticks.
void physics_step_only(void) {
    dWorldStep(physics_world, RACE_TICK_LENGTH);
    dJointGroupEmpty(contact_joint_group);
}

void BM_PhysicsStepOnly(benchmark::State& state) {
    run_to_first_turn(state, physics_step_only);
}
BENCHMARK(BM_PhysicsStepOnly)->Arg(1)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);

} // namespace
