// Which quadtree nodes a frame draws: every node of a base block or more, fixed rings of nodes
// around the viewer, and the nodes whose activation distance reaches the viewer.
#include <math.h>
#include <string.h>

#include "terrain/terrain_internal.h"

int32_t terrain_window_origin(int32_t cell, int32_t k, int32_t units) {
    // A level narrower than four units has no window: clamping into an empty range would place
    // one partly outside the level.
    if (units < 4) return -1;
    int32_t origin = ((cell - (1 << k)) >> (k + 1)) - 1;
    if (origin < 0) return 0;
    return origin > units - 4 ? units - 4 : origin;
}

static int32_t cell_of(float position, float spacing) {
    float cell = floorf(position / spacing);
    // Far outside (or not a number) the cell only has to land off the field.
    if (!(cell >= -16777216.0f)) return -16777216;
    if (cell > 16777216.0f) return 16777216;
    return (int32_t)cell;
}

void terrain_viewer_cell(const Heightfield* hf, int32_t* cell_x, int32_t* cell_z) {
    *cell_x = cell_of(hf->view_position[0], hf->grid_spacing);
    *cell_z = cell_of(hf->view_position[2], hf->grid_spacing);
}

static void activate(Heightfield* hf, int32_t index) {
    hf->lod_active[index >> 3] |= (uint8_t)(1 << (index & 7));
}

void terrain_balance_node(Heightfield* hf, int32_t level, int32_t x, int32_t z) {
    int32_t half = (hf->grid_size - 1) >> (level + 1);
    float s = hf->grid_spacing;
    float dx = (float)((2 * x + 1) * half) * s - hf->view_position[0];
    float dz = (float)((2 * z + 1) * half) * s - hf->view_position[2];
    int32_t index = terrain_node_index(level, x, z);
    if (!(dx * dx + dz * dz < hf->lod_errors[index])) return;
    activate(hf, index);
    if (level >= hf->log2_tiles) return;
    for (int32_t c = 0; c < 4; c++)
        terrain_balance_node(hf, level + 1, 2 * x + (c & 1), 2 * z + (c >> 1));
}

// The rings: per level, the 4 x 4 window of nodes around the viewer, widened by a node where
// its edge meets the edge of the finer level's ring so that the finer ring stays enclosed.
static void activate_rings(Heightfield* hf) {
    int32_t n = hf->log2_tiles;
    int32_t prev_x0 = -1, prev_x1 = -1, prev_z0 = -1, prev_z1 = -1;
    for (int32_t level = n; level >= 1; level--) {
        int32_t units = 1 << level;
        int32_t ox = terrain_window_origin(hf->viewer_cell_x, n - level, units);
        int32_t oz = terrain_window_origin(hf->viewer_cell_z, n - level, units);
        if (ox < 0 || oz < 0) continue;
        int32_t x0 = ox, x1 = ox + 4, z0 = oz, z1 = oz + 4;
        if (2 * ox == prev_x0 && x0 > 0) x0--;
        if (2 * (ox + 4) == prev_x1 && x1 < units) x1++;
        if (2 * oz == prev_z0 && z0 > 0) z0--;
        if (2 * (oz + 4) == prev_z1 && z1 < units) z1++;
        for (int32_t z = z0; z < z1; z++)
            for (int32_t x = x0; x < x1; x++) activate(hf, terrain_node_index(level, x, z));
        prev_x0 = x0, prev_x1 = x1, prev_z0 = z0, prev_z1 = z1;
    }
}

void terrain_activate_nodes(Heightfield* hf) {
    int32_t n = hf->log2_tiles;
    terrain_viewer_cell(hf, &hf->viewer_cell_x, &hf->viewer_cell_z);
    hf->fan_vertex_count = 0;
    hf->view_octant = (hf->view_direction[0] >= 0.0f ? 1 : 0) |
                      (hf->view_direction[1] >= 0.0f ? 2 : 0) |
                      (hf->view_direction[2] >= 0.0f ? 4 : 0);
    int32_t nodes = terrain_lod_node_count(n);
    memset(hf->lod_active, 0, (size_t)(nodes + 7) / 8);
    // Every node that covers a base block or more.
    int32_t coarse = n >= 6 ? terrain_node_index(n - 5, 0, 0) : 0;
    for (int32_t index = 0; index < coarse; index++) activate(hf, index);
    activate_rings(hf);
    terrain_balance_node(hf, 0, 0, 0);
}
