// Riding the default track together: physics ticks per wall second with 1, 20 and 160 bikes
// from the starting grid, and how each tick's time splits between the physics library's step
// and the game's own work (ground and bike-to-bike contacts, bike steps). Beside it, the
// bike-to-bike pass of 160 bikes without the whole-bike bounds, every part tested.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>

#include "bench/bench_game_folder.h"
#include "bike/bike_internal.h"
#include "race/race.h"
#include "ride_harness.h"

namespace {

// Starting place k of the grid behind the gate: rows of 20, 4.5 ft apart, 11 ft between rows.
void grid_place(int32_t k, float* x, float* z) {
    *x = 765.0f - 11.0f * (float)(k / 20);
    *z = ride_start_z + 4.5f * ((float)(k % 20) - 9.5f);
}

// Everyone away from the gate on part throttle, weaving a little, each rider his own way.
void ride_away(int32_t tick, int32_t index, Bike*, RideControls* c, void*) {
    c->clutch = 1;
    c->throttle = 0.5f + 0.05f * (float)(index % 7);
    c->steer = 0.15f * (float)sin(0.01 * tick + index);
}

constexpr int32_t ride_ticks = 512; // 4 s from the gate

int open_grid(benchmark::State& state, int32_t riders) {
    setenv("VT_GAME_DIR", game_folder().c_str(), 0);
    if (!ride_world_open()) {
        state.SkipWithError("the default track does not load");
        return 0;
    }
    for (int32_t k = 0; k < riders; k++) {
        float x, z;
        grid_place(k, &x, &z);
        Bike* bike = ride_add_bike("450uxf(2017)", x, z, ride_start_heading);
        bike_set_auto_shift(bike, 1);
        bike_set_auto_dab(bike, 1);
    }
    return 1;
}

void back_to_grid(void) {
    for (int32_t k = 0; k < ride_bike_count; k++) {
        float x, z;
        grid_place(k, &x, &z);
        ride_place_bike(ride_bikes[k], x, z, ride_start_heading);
    }
    race_state.current_tick = 0;
}

void BM_RideFromTheGrid(benchmark::State& state) {
    int32_t riders = (int32_t)state.range(0);
    if (!open_grid(state, riders)) return;
    RideTimes before = ride_times;
    for (auto _ : state) {
        state.PauseTiming();
        back_to_grid();
        state.ResumeTiming();
        ride_run(ride_ticks, ride_away, NULL);
    }
    RideTimes t = ride_times;
    double total = t.total_seconds - before.total_seconds;
    double ode = t.world_step_seconds - before.world_step_seconds;
    double ticks = (double)(t.ticks - before.ticks);
    state.counters["ticks_per_s"] = ticks / total;
    state.counters["world_step_pct"] = 100 * ode / total;
    state.counters["own_pct"] = 100 * (total - ode) / total;
    state.counters["terrain_pct"] = 100 * (t.terrain_seconds - before.terrain_seconds) / total;
    state.counters["pairs_pct"] = 100 * (t.pair_seconds - before.pair_seconds) / total;
    state.counters["bike_step_pct"] =
        100 * (t.bike_step_seconds - before.bike_step_seconds) / total;
    state.counters["us_per_bike_tick"] = 1e6 * total / (ticks * riders);
    ride_world_close();
}
BENCHMARK(BM_RideFromTheGrid)->Arg(1)->Arg(20)->Arg(160)->Unit(benchmark::kMillisecond);

// Every part of every bike against every part of every other, touches only: what the pass
// would cost if far pairs were not skipped by their bounds.
void BM_PairPassWithoutBounds(benchmark::State& state) {
    if (!open_grid(state, 160)) return;
    ride_run(256, ride_away, NULL); // spread out a little
    for (auto _ : state) {
        int32_t touches = 0;
        for (int32_t i = 0; i < ride_bike_count; i++) {
            Bike* a = ride_bikes[i];
            CollisionShape* parts[BIKE_BODY_COUNT] = {
                a->frame_shape,      a->front_wheel_shape, a->rear_wheel_shape, a->fork_upper_shape,
                a->fork_lower_shape, a->swingarm_shape,    a->rider_shape};
            for (int32_t j = i + 1; j < ride_bike_count; j++) {
                for (int k = 0; k < BIKE_BODY_COUNT; k++) {
                    PartPose pose;
                    part_pose(a->bodies[k], &pose);
                    touches += bike_collide_parts_with_shape(ride_bikes[j], parts[k], a->bodies[k],
                                                             pose.position, pose.rotation,
                                                             SPHERE_REPORT, 0) != 0;
                }
            }
        }
        benchmark::DoNotOptimize(touches);
    }
    ride_world_close();
}
BENCHMARK(BM_PairPassWithoutBounds)->Unit(benchmark::kMillisecond);

// The same 160 bikes through the pass as the world step runs it, bounds first.
void BM_PairPassWithBounds(benchmark::State& state) {
    if (!open_grid(state, 160)) return;
    ride_run(256, ride_away, NULL);
    for (auto _ : state) {
        race_state.current_tick++;
        bike_collide_bike_list(ride_bikes, ride_bike_count);
        dJointGroupEmpty(contact_joint_group);
    }
    ride_world_close();
}
BENCHMARK(BM_PairPassWithBounds)->Unit(benchmark::kMicrosecond);

} // namespace
