// A headless world step for the ride tests and the bike benchmarks: the physics world and
// contact group, the default track's ground, and each tick the riders' inputs, the contact
// passes, the physics step, the emptied group and the bike steps. The bike's tests link only
// the bike and what lies below it, so they cannot run the race's step_world; this keeps those
// stages in the order race/world_step.cpp runs them (without roost, ruts and the race's own
// stages) and must follow it when that order changes.
#pragma once

#include <stdint.h>

#include "bike/bike.h"

enum { RIDE_MAX_BIKES = 160 };

// One rider's inputs for one tick, handed over through the bike's setters.
struct RideControls {
    float throttle, clutch, front_brake, rear_brake, steer, sit, back_up, lean;
    int32_t shift; // -1 down, 0 none, +1 up (a change of the input shifts)
};

// Fills the controls of bike number index for the tick; controls start from the last tick's.
typedef void (*RideScript)(int32_t tick, int32_t index, Bike* bike, RideControls* controls,
                           void* context);

// Where the ticks' time went, summed since the world was opened.
struct RideTimes {
    double terrain_seconds;    // terrain and statue passes
    double pair_seconds;       // the bike-to-bike pass
    double world_step_seconds; // dWorldStep and emptying the group
    double bike_step_seconds;  // the bike steps
    double total_seconds;      // the whole tick
    int64_t ticks;
};

// The bikes of the world, in the order they were added, with their controls.
extern Bike* ride_bikes[RIDE_MAX_BIKES];
extern RideControls ride_controls[RIDE_MAX_BIKES];
extern int32_t ride_bike_count;
extern RideTimes ride_times;

// 1 when the default track's ground is loaded (once per program, from VT_GAME_DIR) and a fresh
// physics world with its contact group is made; race clock at tick 0, start tick 0.
int ride_world_open(void);
// Frees every bike and the physics world; the ground stays for the next world.
void ride_world_close(void);
// A bike of the model in the next slot, standing on the ground at (x, z) facing heading
// (radians; 0 along +x, pi/2 along +z), simulated. NULL when the world is full.
Bike* ride_add_bike(const char* model, float x, float z, float heading);
// Back to the design pose, standing on the ground at (x, z) facing heading, simulated.
void ride_place_bike(Bike* bike, float x, float z, float heading);
// Raises the bike 0.25 ft at a time until it touches nothing, as the race places a rider.
void ride_place_on_ground(Bike* bike);
// One physics tick; script may be NULL (the controls stay as they are).
void ride_tick(RideScript script, void* context);
// Ticks in a row.
void ride_run(int32_t ticks, RideScript script, void* context);

// The start straight of the default track: behind the starting gate, facing along it.
constexpr float ride_start_x = 700.0f;
constexpr float ride_start_z = 1624.0f;
constexpr float ride_start_heading = 0.0f;

// Speed of the frame body, ft/s.
float ride_speed(const Bike* bike);
