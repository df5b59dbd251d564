// Robots racing on the default track "rabbithill", loaded without a window: 20 robots of each
// skill on the shipped lines over one lap, the whole world step with their AI. Counters: robot
// laps per second of wall time, and simulated seconds of racing per second (above 1: faster
// than real time), so the cost of the AI shows beside the world step's own benchmark.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "ai/ai.h"
#include "bench/bench_race_world.h"

#include "race/race_internal.h"
#include "terrain/terrain.h"

namespace {

// The data tree and the physics world, once for the program; 0 when the track won't load.
int set_up(void) {
    // The race drives its robots through the AI's hooks, as in the game.
    ai_install_race_hooks();
    return set_up_bench_race_world();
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
