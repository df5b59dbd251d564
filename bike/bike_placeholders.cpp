// Stand-ins for the bike's statue grid and roost pool until they are built: the grid stays
// empty (no statue is hit) and the particles get their billboards but never fly.
#include "bike/bike.h"
#include "race/race.h"

GrowableArray statue_grid[STATUE_GRID_CELLS];

void statue_grid_rebuild(void) {
    for (int32_t i = 0; i < STATUE_GRID_CELLS; i++) statue_grid[i].count = 0;
}

void roost_pool_init(void) {
    for (int32_t i = 0; i < 2000; i++) add_billboard(0, 0, 0, 1, 1, NULL);
}
