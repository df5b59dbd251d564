// The wheel-ground contact per call: one wheel rolling at riding speed (40 ft/s) across the
// default track "rabbithill", loaded without a window, its contact joint made and the group
// emptied as the world step does. When the track cannot be loaded it rides a generated field
// of overlapping bumps instead (n = 7, 2 ft apart).
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "bench/bench_game_folder.h"

#include "bike/bike.h"
#include "bike/bike_internal.h"
#include "terrain/terrain.h"

namespace {

Heightfield* load_ground(const char** what) {
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    std::string track = game_folder() + "/rabbithill";
    if (terrain_load(hf, track.c_str(), 1)) {
        *what = "rabbithill";
        return hf;
    }
    terrain_create_flat(hf, "/tmp/unsaved", 7, 2, 0);
    for (int32_t z = 0; z < hf->grid_size; z++)
        for (int32_t x = 0; x < hf->grid_size; x++)
            hf->heights[z * hf->grid_size + x] =
                (float)(2 * sin(x * 0.21) * cos(z * 0.17) + 0.5 * sin(x * 1.3 + z * 0.7));
    *what = "generated bumps";
    return hf;
}

// One wheel of the built-in size, advanced one tick per call along the field's diagonal
// through its middle half, its bottom a little into the ground.
struct BenchRide {
    Heightfield* hf;
    WheelContact wheel;
    double along;
    const char* ground;
};

const double ride_speed = 40;

BenchRide ride_begin(void) {
    dInitODE2(0);
    physics_world = dWorldCreate();
    contact_joint_group = dJointGroupCreate(0);
    BenchRide ride;
    ride.hf = load_ground(&ride.ground);
    ride.wheel = WheelContact();
    ride.wheel.body = dBodyCreate(physics_world);
    ride.wheel.axle[0] = 1;
    ride.wheel.ring_radius = 0.8333333f;
    ride.wheel.tube_radius = 0.33333334f;
    ride.along = 0;
    return ride;
}

void ride_advance(BenchRide* ride) {
    double size = ride->hf->field_size;
    ride->along += ride_speed * bike_tick_length;
    if (ride->along > size * 0.5 * sqrt(2.0)) ride->along = 0;
    double x = size * 0.25 + ride->along * sqrt(0.5), z = size * 0.25 + ride->along * sqrt(0.5);
    float ground = terrain_height_at(ride->hf, (float)x, (float)z);
    dBodySetPosition(ride->wheel.body, x, ground + 1.1, z);
    dBodySetLinearVel(ride->wheel.body, ride_speed * sqrt(0.5), 0, ride_speed * sqrt(0.5));
}

void ride_end(BenchRide* ride) {
    terrain_free(ride->hf);
    free(ride->hf);
    dJointGroupDestroy(contact_joint_group);
    dWorldDestroy(physics_world);
    dCloseODE();
}

void BM_WheelGroundContact(benchmark::State& state) {
    BenchRide ride = ride_begin();
    state.SetLabel(ride.ground);
    int64_t touches = 0;
    for (auto _ : state) {
        ride_advance(&ride);
        touches += wheel_ground_contact(ride.hf, &ride.wheel, 1);
        dJointGroupEmpty(contact_joint_group);
        dBodySetForce(ride.wheel.body, 0, 0, 0);
    }
    state.counters["touching"] = benchmark::Counter((double)touches / (double)state.iterations());
    ride_end(&ride);
}
BENCHMARK(BM_WheelGroundContact);

typedef int (*WheelSearch)(const Heightfield* hf, const WheelContact* wheel, float point[3],
                           float normal[3], float* depth);

void ride_search(benchmark::State& state, WheelSearch search) {
    BenchRide ride = ride_begin();
    state.SetLabel(ride.ground);
    for (auto _ : state) {
        ride_advance(&ride);
        float point[3], normal[3], depth;
        benchmark::DoNotOptimize(search(ride.hf, &ride.wheel, point, normal, &depth));
    }
    ride_end(&ride);
}

// The search alone, without the joint and the forces.
void BM_WheelDeepestContact(benchmark::State& state) {
    ride_search(state, wheel_terrain_deepest_contact);
}
BENCHMARK(BM_WheelDeepestContact);

// The roost spray's cheaper first-hit search.
void BM_WheelFirstContact(benchmark::State& state) {
    ride_search(state, wheel_terrain_first_contact);
}
BENCHMARK(BM_WheelFirstContact);

} // namespace
