// Robots racing on the default track "rabbithill", loaded without a window: 20 robots of each
// skill on the shipped lines over one lap, the whole world step with their AI. Counters: robot
// laps per second of wall time, and simulated seconds of racing per second (above 1: faster
// than real time), so the cost of the AI shows beside the world step's own benchmark.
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
    char pattern[] = "/tmp/vt_robot_bench_XXXXXX";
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

const int32_t robots = 20;

int all_finished(void) {
    for (int32_t slot = 0; slot < robots; slot++)
        if (!slot_bike[slot] || !slot_bike[slot]->finished) return 0;
    return 1;
}

void BM_RobotLaps(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("the generated track does not load");
        return;
    }
    int32_t skill = (int32_t)state.range(0);
    double laps = 0, simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LineupEntry lineup[RIDER_SLOTS] = {};
        for (int32_t slot = 0; slot < robots; slot++) lineup[slot] = LINEUP_ROBOT;
        restart_race(lineup, 0, 0, 0, 1, skill);
        while (race_state.current_tick < race_state.start_tick) step_world();
        state.ResumeTiming();
        int32_t end = race_state.start_tick + 600 * 128;
        while (race_state.current_tick < end && !all_finished()) step_world();
        state.PauseTiming();
        for (int32_t slot = 0; slot < robots; slot++) laps += slot_bike[slot]->finished != 0;
        simulated += (double)(race_state.current_tick - race_state.start_tick) / 128.0;
        state.ResumeTiming();
    }
    state.counters["robot_laps_per_s"] = benchmark::Counter(laps, benchmark::Counter::kIsRate);
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RobotLaps)
    ->ArgName("skill")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
