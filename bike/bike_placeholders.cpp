// Stand-ins for the bike's statue grid, contacts, step, roost and setup until they are built:
// no contact is ever made, the bikes take no forces of their own, the particles get their
// billboards but never fly, and the grid stays empty.
#include "bike/bike.h"
#include "race/race.h"

GrowableArray statue_grid[STATUE_GRID_CELLS];

void statue_grid_rebuild(void) {
    for (int32_t i = 0; i < STATUE_GRID_CELLS; i++) statue_grid[i].count = 0;
}

void roost_pool_init(void) {
    for (int32_t i = 0; i < 2000; i++) add_billboard(0, 0, 0, 1, 1, NULL);
}

// The feet rest on their pegs.
static void peg_in_world(const Bike* bike, int side, float out[3]) {
    const float* p = bike->definition.peg_points[side];
    dVector3 w;
    dBodyGetRelPointPos(bike->bodies[BIKE_FRAME], p[0], p[1], p[2], w);
    for (int k = 0; k < 3; k++) out[k] = (float)w[k];
}

void compute_rider_foot_targets(const Bike* bike, float left[3], float* left_weight, float right[3],
                                float* right_weight) {
    peg_in_world(bike, 0, left);
    peg_in_world(bike, 1, right);
    if (left_weight) *left_weight = 0.0f;
    if (right_weight) *right_weight = 0.0f;
}

int bike_collide_terrain(Bike*) {
    return 0;
}
int bike_collide_terrain_and_statues(Bike*) {
    return 0;
}
int bike_collide_placed_shape(Bike*, CollisionShape*, dBodyID, const float*, const float*) {
    return 0;
}
int bike_collide_bike(Bike*, Bike*, int32_t) {
    return 0;
}
int bike_collide_nothing(Bike*) {
    return 0;
}
void bike_spawn_roost(Bike*, int32_t) {}
void roost_update(void) {}
void roost_pool_reset(void) {}
void bike_make_ruts(Bike*) {}
void bike_step(Bike*) {}
void apply_bike_setup(Bike*) {}
