// The ride harness: the bike stages of the world step, without a race, on the default track's
// ground.
#include "ride_harness.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bike/bike_internal.h"
#include "bike/world.h"
#include "core/core.h"
#include "terrain/terrain.h"

// Runs a physics world for bikes alone: opening it loads the ground once and makes a fresh ODE
// world, bikes are then added to numbered slots, and each tick passes their inputs on, collects
// contacts, steps the world and steps the bikes. The bikes, their controls, the count and the
// timings are globals shared by these functions and the tests, with slot i of both arrays
// belonging to the same bike. A world has to be opened before bikes are added or ticks run, and
// closed before the next one is opened.
Bike* ride_bikes[RIDE_MAX_BIKES];
RideControls ride_controls[RIDE_MAX_BIKES];
int32_t ride_bike_count;
RideTimes ride_times;

// Outlives the worlds, so the ground is loaded once per program. It stays 0 after a failed load,
// and the next open tries again.
static int ground_loaded;

// The monotonic clock does not jump when the system time is set, so differences between two
// readings stay meaningful.
static double now_seconds(void) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

int ride_world_open(void) {
    if (!ground_loaded) {
        // "@" names resolve in the generated game folder, as the game finds its data.
        const char* game = getenv("VT_GAME_DIR");
        // Both failures return before ODE is initialised, so there is nothing to close after a 0.
        if (!game || !game[0]) return 0;
        setenv("VT_HOME", game, 1);
        if (!terrain_load(current_terrain, "@rabbithill", 2)) return 0;
        ground_loaded = 1;
    }
    dInitODE2(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
    memset(&race_state, 0, sizeof race_state);
    // Five seconds at 128 ticks each. It has to follow the memset, which would clear it.
    race_state.five_seconds = 640;
    ride_bike_count = 0;
    memset(&ride_times, 0, sizeof ride_times);
    return 1;
}

void ride_world_close(void) {
    // The bikes go before the world, since dWorldDestroy destroys the bodies still in it.
    for (int32_t i = 0; i < ride_bike_count; i++) bike_free(ride_bikes[i]);
    ride_bike_count = 0;
    dJointGroupDestroy(contact_joint_group);
    dWorldDestroy(physics_world);
    contact_joint_group = 0;
    // Test teardowns look at this pointer to tell whether a world is still open.
    physics_world = 0;
    dCloseODE();
}

void ride_place_on_ground(Bike* bike) {
    dJointGroupEmpty(contact_joint_group);
    // Each try adds contact joints to the group, so it is emptied before the next one. The limit
    // of 400 tries ends the climb after 100 ft.
    for (int tries = 0; tries < 400 && bike_collide_terrain(bike); tries++) {
        dJointGroupEmpty(contact_joint_group);
        bike_move(bike, 0, 0.25, 0);
    }
    // Contacts left over from placing would otherwise act in the next world step.
    dJointGroupEmpty(contact_joint_group);
}

void ride_place_bike(Bike* bike, float x, float z, float heading) {
    // The turn and move that follow are relative, so they need the design pose to start from. For
    // heading 0 the angle is atan2(-1, 0), a quarter turn back, which takes -z to +x.
    bike_reset_pose(bike);
    // A new bike faces -z; turned about the vertical so that it faces (cos h, 0, sin h).
    bike_rotate(bike, 0, 1, 0, atan2(-cos((double)heading), -sin((double)heading)));
    bike_move(bike, x, terrain_height_at(current_terrain, x, z), z);
    ride_place_on_ground(bike);
    bike_enable_physics(bike);
}

Bike* ride_add_bike(const char* model, float x, float z, float heading) {
    // The check comes before anything is created, so a full world leaves nothing to free. A bike
    // that is added belongs to the harness, and ride_world_close frees it.
    if (ride_bike_count >= RIDE_MAX_BIKES) return NULL;
    int32_t slot = ride_bike_count;
    char number[16];
    snprintf(number, sizeof number, "%d", slot + 1);
    Bike* bike = bike_create(model, slot, number, NULL, NULL, NULL, NULL);
    ride_place_bike(bike, x, z, heading);
    ride_bikes[slot] = bike;
    memset(&ride_controls[slot], 0, sizeof ride_controls[slot]);
    ride_bike_count++;
    return bike;
}

float ride_speed(const Bike* bike) {
    const dReal* v = dBodyGetLinearVel(bike->bodies[BIKE_FRAME]);
    return (float)sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

static void hand_over_controls(Bike* bike, const RideControls* c) {
    bike_set_throttle(bike, c->throttle);
    bike_set_clutch(bike, c->clutch);
    bike_set_front_brake(bike, c->front_brake);
    bike_set_rear_brake(bike, c->rear_brake);
    bike_set_steer(bike, c->steer);
    bike_set_sit(bike, c->sit);
    bike_set_back_up(bike, c->back_up);
    bike_set_lean(bike, c->lean);
    bike_shift(bike, c->shift);
}

// Fastest first, as the race orders its riders for the bike-to-bike pass.
static int compare_by_speed(const void* a, const void* b) {
    // The sorted elements are themselves pointers, so each argument points to a Bike*. Squared
    // speeds give the same order without the roots.
    const Bike* x = *(Bike* const*)a;
    const Bike* y = *(Bike* const*)b;
    const dReal* u = dBodyGetLinearVel(x->bodies[BIKE_FRAME]);
    const dReal* v = dBodyGetLinearVel(y->bodies[BIKE_FRAME]);
    double su = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    double sv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return su > sv ? -1 : su < sv ? 1 : 0;
}

void ride_tick(RideScript script, void* context) {
    double start = now_seconds();
    int32_t tick = race_state.current_tick;
    // All inputs are in place before the first contact pass. Without a script the controls of the
    // last tick are handed over again.
    for (int32_t i = 0; i < ride_bike_count; i++) {
        if (script) script(tick, i, ride_bikes[i], &ride_controls[i], context);
        hand_over_controls(ride_bikes[i], &ride_controls[i]);
    }

    static Bike* simulated[RIDE_MAX_BIKES];
    int32_t count = 0;
    double mark = now_seconds();
    for (int32_t i = 0; i < ride_bike_count; i++) {
        Bike* bike = ride_bikes[i];
        if (bike_is_simulated(bike)) {
            bike_collide_terrain_and_statues(bike);
            simulated[count++] = bike;
        } else {
            // A sleeping bike makes no contacts and stays out of the list for the pair pass,
            // though it still gets its bike_step below.
            bike_collide_nothing();
        }
    }
    double next = now_seconds();
    ride_times.terrain_seconds += next - mark;
    mark = next;
    // heapsort may reorder bikes of equal speed, but the same input gives the same order, which
    // runs compared bit for bit depend on.
    heapsort(simulated, count, sizeof simulated[0], compare_by_speed);
    bike_collide_bike_list(simulated, count);
    next = now_seconds();
    ride_times.pair_seconds += next - mark;
    mark = next;

    dWorldStep(physics_world, bike_tick_length);
    // Contacts hold for one step only; kept longer, they would push at places the bikes have
    // already left.
    dJointGroupEmpty(contact_joint_group);
    next = now_seconds();
    ride_times.world_step_seconds += next - mark;
    mark = next;

    for (int32_t i = 0; i < ride_bike_count; i++) bike_step(ride_bikes[i]);
    // Advanced after the bike steps, so scripts, contacts and bike steps of one pass see the same
    // tick.
    race_state.current_tick++;
    next = now_seconds();
    ride_times.bike_step_seconds += next - mark;
    // Counted from before the scripts, so the total is more than the sum of the four stages.
    ride_times.total_seconds += next - start;
    ride_times.ticks++;
}

void ride_run(int32_t ticks, RideScript script, void* context) {
    for (int32_t k = 0; k < ticks; k++) ride_tick(script, context);
}
