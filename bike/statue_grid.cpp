// The statue grid: 8 x 8 cells over the middle three quarters of the track, each listing the
// statues whose shape reaches into it, so a bike tests only the statues near it.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

GrowableArray statue_grid[STATUE_GRID_CELLS];

int32_t statue_grid_cell(float v) {
    float size = current_terrain ? current_terrain->field_size : 0;
    if (!(size > 0)) return 0;
    // Cells 3/32 of the field wide from 1/8 to 7/8 of it; beyond, the edge cells.
    float cell = floorf(((v / size) - 0.125f) * (4.0f / 3.0f) * 8.0f);
    if (!(cell > 0)) return 0;
    if (cell > STATUE_GRID_SIZE - 1) return STATUE_GRID_SIZE - 1;
    return (int32_t)cell;
}

void statue_grid_insert(int32_t index) {
    const Statue* statue = statue_at(index);
    if (!statue->shape) return;
    float reach = shape_get_bound_radius(statue->shape);
    int32_t x0 = statue_grid_cell(statue->x - reach), x1 = statue_grid_cell(statue->x + reach);
    int32_t z0 = statue_grid_cell(statue->z - reach), z1 = statue_grid_cell(statue->z + reach);
    for (int32_t z = z0; z <= z1; z++) {
        for (int32_t x = x0; x <= x1; x++) {
            GrowableArray* cell = &statue_grid[z * STATUE_GRID_SIZE + x];
            if (cell->element_size == 0) array_init(cell, sizeof(int32_t));
            // A cell that cannot grow drops the statue; the pass goes on without it.
            array_append(cell, &index);
        }
    }
}

void statue_grid_rebuild(void) {
    for (int32_t i = 0; i < STATUE_GRID_CELLS; i++) statue_grid[i].count = 0;
    for (int32_t i = 0; i < statue_list.count; i++) statue_grid_insert(i);
}
