// The one Heightfield record, its empty state and the built-in surface of a tile.
#include <stddef.h>
#include <string.h>

#include "terrain/terrain_internal.h"

// Holds the one statically allocated terrain record and the code that gives it, its tile tables
// and its grid sizes their starting values. terrain_reset only forgets pointers, so a record that
// owns buffers has to go through terrain_free, which ends with the same reset. Making a flat field
// shows the order: reset, terrain_set_grid, then the allocations sized from log2_tiles and
// grid_size.
static Heightfield the_terrain;
Heightfield* current_terrain = &the_terrain;

float ground_lod_tolerance = 0.02f;
int32_t shader_terrain_normals = 0;

void terrain_reset(Heightfield* hf) {
    // The 4 MiB work area needs no clearing; everything around it does.
    size_t head = offsetof(Heightfield, scratch_pixels);
    // First byte behind the work area. The names, the folder and the edit flags lie there, so a
    // second memset is needed.
    size_t tail = head + sizeof hf->scratch_pixels;
    memset(hf, 0, head);
    memset((char*)hf + tail, 0, sizeof *hf - tail);
    // Zero would be a real cell at the field's corner, so "no viewer yet" needs a value far
    // outside the grid.
    hf->viewer_cell_x = TERRAIN_NO_VIEWER_CELL;
    hf->viewer_cell_z = TERRAIN_NO_VIEWER_CELL;
    hf->block_texture_size = 128;
}

void terrain_default_tile(Heightfield* hf, int32_t index) {
    for (int32_t k = 0; k < TERRAIN_CURVE_POINTS; k++) {
        hf->friction_value[index][k] = 1.0f;
        hf->friction_speed[index][k] = 0.0f;
        hf->roll_resist_value[index][k][0] = 5.0f;
        hf->roll_resist_value[index][k][1] = 15.0f;
        hf->roll_resist_speed[index][k] = 0.0f;
    }
    // A tile with no points of a curve keeps this single point.
    hf->friction_speed[index][0] = 1.0f;
    hf->roll_resist_speed[index][0] = 1.0f;
    for (int32_t k = 0; k < TERRAIN_ROOST_TYPES; k++) {
        RoostType* roost = &hf->roost_types[index][k];
        roost->kind = 0;
        roost->texture = 0;
        roost->count = 10.0f;
        roost->dig = 1.0f;
        roost->slip_threshold = 4.0f;
        roost->slow_angle = 1.5707964f;
        roost->fast_angle = 0.19634955f;
        roost->slow_speed = 0.0f;
        roost->fast_speed = 64.0f;
        roost->size = 0.25f;
        roost->grow = 4.0f;
        roost->drag = 0.5f;
        roost->vscale = 1.0f;
        roost->randomize = 15.0f;
        roost->r = roost->g = roost->b = roost->a = 255;
        roost->fade_r = roost->fade_g = roost->fade_b = 0;
        roost->fade_a = -2;
        hf->roost_texture_names[index][k] = NULL;
    }
    static const float erosion[TERRAIN_EROSION_VALUES] = {1.0f, 50.0f, 150.0f, 2.0f,
                                                          4.0f, 0.25f, 10.0f,  15.0f};
    memcpy(hf->erosion[index], erosion, sizeof erosion);
    hf->tile_textures[index] = 0;
    hf->tile_pixels[index] = NULL;
    hf->tile_width[index] = 0;
    hf->tile_height[index] = 0;
    hf->tile_names[index] = NULL;
    // The tile stands as both parts of its own transition with no corner bits: index 3 gives
    // 0x030300.
    hf->tile_transition[index] = index << 16 | index << 8;
}

void terrain_set_grid(Heightfield* hf, int32_t n, float spacing) {
    hf->log2_tiles = n;
    // n = 7 gives 256 height cells and 257 samples a side, one more than the cells because both
    // borders carry samples.
    hf->grid_size = (1 << (n + 1)) + 1;
    hf->grid_spacing = spacing;
    hf->tile_size = 2.0f * spacing;
    hf->field_size = (float)(1 << (n + 1)) * spacing;
}

int32_t terrain_lod_node_count(int32_t n) {
    // The levels 0..n hold 1 + 4 + 16 + ... + 4^n nodes; n = 7 gives (4 * 16384 - 1) / 3 = 21845.
    int64_t tiles = (int64_t)1 << n;
    return (int32_t)((4 * tiles * tiles - 1) / 3);
}
