// Stand-ins for the bike's statue grid, contacts and step until they are built: no contact is
// ever made, the bikes take no forces of their own, and the grid stays empty.
#include "bike/bike.h"
#include "race/race.h"

GrowableArray statue_grid[STATUE_GRID_CELLS];

void statue_grid_rebuild(void) {
    for (int32_t i = 0; i < STATUE_GRID_CELLS; i++) statue_grid[i].count = 0;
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
void bike_step(Bike*) {}
