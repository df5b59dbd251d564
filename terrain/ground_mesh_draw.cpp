// Drawing the active quadtree nodes as triangle fans around their centres, far to near, each
// with the finest up-to-date ground texture of its area. The fans go to a sink: OpenGL in the
// game, a recorder in the tests.
#include "terrain/terrain_internal.h"

float ground_fan_xyz[30];
float ground_fan_uv[20];
uint8_t ground_fan_rgba[40] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                               255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                               255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// The bind cache: the texture bound last and the detail level it was bound for.
static TextureId bound_texture;
static int32_t bound_level = -1;

// Ring positions around a node centre, in half node widths: even ones are edge midpoints.
static const int32_t RING[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
                                   {0, 1},  {1, 1},   {1, 0},  {1, -1}};
// The child in each ring quadrant (ring positions 2q .. 2q + 2) and the reverse.
static const int32_t QUADRANT_CHILD[4] = {0, 2, 3, 1};
static const int32_t CHILD_QUADRANT[4] = {0, 3, 1, 2};
// Children from nearest to farthest, by the viewer's quadrant of the node.
static const int32_t NEAR_ORDER[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};

static int node_active(const Heightfield* hf, int32_t level, int32_t x, int32_t z) {
    int32_t index = terrain_node_index(level, x, z);
    return (hf->lod_active[index >> 3] >> (index & 7)) & 1;
}

static int32_t node_half(const Heightfield* hf, int32_t level) {
    return (hf->grid_size - 1) >> (level + 1);
}

// 1 when the whole node lies behind the plane through the viewer across the view direction.
static int node_culled(const Heightfield* hf, int32_t level, int32_t x, int32_t z) {
    int32_t half = node_half(hf, level);
    float s = hf->grid_spacing;
    int32_t octant = hf->view_octant;
    float cx = (float)((octant & 1 ? 2 * x + 2 : 2 * x) * half) * s;
    float cy = octant & 2 ? hf->max_height : hf->min_height;
    float cz = (float)((octant & 4 ? 2 * z + 2 : 2 * z) * half) * s;
    const float* p = hf->view_position;
    const float* d = hf->view_direction;
    return (cx - p[0]) * d[0] + (cy - p[1]) * d[1] + (cz - p[2]) * d[2] < 0.0f;
}

// The finest detail level whose slot over the node's first leaf shows its area; 6 for the
// base block.
static int32_t node_detail_level(const Heightfield* hf, int32_t level, int32_t x, int32_t z) {
    int32_t n = hf->log2_tiles;
    int32_t leaf_x = x << (n - level), leaf_z = z << (n - level);
    int32_t d = n - level > first_detail_level ? n - level : first_detail_level;
    for (; d < TERRAIN_DETAIL_LEVELS; d++) {
        int32_t units = 1 << (n - d);
        int32_t ox = terrain_window_origin(hf->viewer_cell_x, d, units);
        int32_t oz = terrain_window_origin(hf->viewer_cell_z, d, units);
        if (ox < 0 || oz < 0) continue;
        int32_t tx = (leaf_x >> d) - ox, tz = (leaf_z >> d) - oz;
        if (tx < 0 || tx > 3 || tz < 0 || tz > 3) continue;
        if (hf->detail_state[d][tz][tx] == 1) return d;
    }
    return TERRAIN_DETAIL_LEVELS;
}

void terrain_bind_block_texture(Heightfield* hf, const GroundFanSink* sink, int32_t level,
                                int32_t x, int32_t z, int32_t detail) {
    int32_t n = hf->log2_tiles;
    int32_t leaf_x = x << (n - level), leaf_z = z << (n - level);
    TextureId colour = 0, normal = 0, spec = 0;
    if (detail < TERRAIN_DETAIL_LEVELS) {
        int32_t units = 1 << (n - detail);
        int32_t r =
            ((leaf_z >> detail) - terrain_window_origin(hf->viewer_cell_z, detail, units)) & 3;
        int32_t c =
            ((leaf_x >> detail) - terrain_window_origin(hf->viewer_cell_x, detail, units)) & 3;
        colour = hf->detail_textures[detail][r][c];
        normal = hf->detail_normal_textures[detail][r][c];
        spec = hf->detail_spec_textures[detail][r][c];
    } else if (hf->block_textures) {
        int32_t block = (leaf_z >> 6) * (1 << (n - 6)) + (leaf_x >> 6);
        colour = hf->block_textures[block];
        if (hf->block_normal_textures) normal = hf->block_normal_textures[block];
        if (hf->block_spec_textures) spec = hf->block_spec_textures[block];
    }
    if (colour == bound_texture && detail == bound_level) return;
    bound_texture = colour;
    bound_level = detail;
    sink->bind(sink->context, hf, colour, normal, spec, detail);
}

int32_t terrain_build_fan(Heightfield* hf, int32_t level, int32_t x, int32_t z, int32_t first,
                          int32_t count, int32_t detail) {
    if (count < 1) return 0;
    int32_t half = node_half(hf, level);
    int32_t ci = (2 * x + 1) * half, cj = (2 * z + 1) * half;
    int32_t unit = 2 << detail;
    int32_t tu = ci / unit * unit, tv = cj / unit * unit;
    float scale = 1.0f / (float)unit;
    float s = hf->grid_spacing;
    int32_t side = 1 << level;
    int32_t emitted = 0;
    for (int32_t k = -1; k < count; k++) {
        int32_t i = ci, j = cj;
        if (k >= 0) {
            int32_t p = (first + k) & 7;
            if ((p & 1) == 0) {
                // An edge midpoint is a vertex only where the neighbour across the edge is
                // split the same way (active) or there is no neighbour.
                int32_t nx = x + RING[p][0], nz = z + RING[p][1];
                if (nx >= 0 && nz >= 0 && nx < side && nz < side && !node_active(hf, level, nx, nz))
                    continue;
            }
            i += RING[p][0] * half;
            j += RING[p][1] * half;
        }
        ground_fan_xyz[3 * emitted + 0] = (float)i * s;
        ground_fan_xyz[3 * emitted + 1] = terrain_sample(hf, i, j);
        ground_fan_xyz[3 * emitted + 2] = (float)j * s;
        ground_fan_uv[2 * emitted + 0] = (float)(i - tu) * scale;
        ground_fan_uv[2 * emitted + 1] = (float)(j - tv) * scale;
        emitted++;
    }
    hf->fan_vertex_count += emitted - 1;
    return emitted;
}

static void draw_fan(Heightfield* hf, const GroundFanSink* sink, int32_t level, int32_t x,
                     int32_t z, int32_t first, int32_t count, int32_t detail) {
    terrain_bind_block_texture(hf, sink, level, x, z, detail);
    int32_t vertices = terrain_build_fan(hf, level, x, z, first, count, detail);
    if (vertices > 0) sink->fan(sink->context, ground_fan_xyz, ground_fan_uv, vertices);
}

// A node with some children active: the children and, for each run of neighbouring inactive
// quadrants, one fan piece of the node itself, drawn roughly from far to near.
static void draw_partial(Heightfield* hf, const GroundFanSink* sink, int32_t level, int32_t x,
                         int32_t z, const int32_t* near_order, const int* active, int32_t detail) {
    int32_t run_start[4], run_length[4], run_of[4] = {-1, -1, -1, -1}, runs = 0;
    int32_t anchor = 0;
    while (!active[QUADRANT_CHILD[anchor]]) anchor++;
    for (int32_t k = 1; k <= 4; k++) {
        int32_t q = (anchor + k) & 3;
        if (active[QUADRANT_CHILD[q]]) continue;
        if (k == 1 || active[QUADRANT_CHILD[(q + 3) & 3]]) {
            run_start[runs] = q;
            run_length[runs] = 0;
            runs++;
        }
        run_length[runs - 1]++;
        run_of[q] = runs - 1;
    }
    int drawn[4] = {0, 0, 0, 0};
    for (int32_t k = 3; k >= 0; k--) {
        int32_t child = near_order[k];
        if (active[child]) {
            terrain_draw_node(hf, sink, level + 1, 2 * x + (child & 1), 2 * z + (child >> 1));
            continue;
        }
        int32_t run = run_of[CHILD_QUADRANT[child]];
        if (drawn[run]) continue;
        drawn[run] = 1;
        draw_fan(hf, sink, level, x, z, 2 * run_start[run], 2 * run_length[run] + 1, detail);
    }
}

void terrain_draw_node(Heightfield* hf, const GroundFanSink* sink, int32_t level, int32_t x,
                       int32_t z) {
    if (node_culled(hf, level, x, z)) return;
    int32_t n = hf->log2_tiles;
    if (level >= n) {
        draw_fan(hf, sink, level, x, z, 1, 9, node_detail_level(hf, level, x, z));
        return;
    }
    int active[4], count = 0;
    for (int32_t c = 0; c < 4; c++) {
        active[c] = node_active(hf, level + 1, 2 * x + (c & 1), 2 * z + (c >> 1));
        count += active[c];
    }
    if (count == 0) {
        draw_fan(hf, sink, level, x, z, 1, 9, node_detail_level(hf, level, x, z));
        return;
    }
    int32_t half = node_half(hf, level);
    int32_t q = (hf->viewer_cell_x >= (2 * x + 1) * half ? 1 : 0) |
                (hf->viewer_cell_z >= (2 * z + 1) * half ? 2 : 0);
    const int32_t* near_order = NEAR_ORDER[q];
    if (count == 4) {
        for (int32_t k = 3; k >= 0; k--) {
            int32_t child = near_order[k];
            terrain_draw_node(hf, sink, level + 1, 2 * x + (child & 1), 2 * z + (child >> 1));
        }
        return;
    }
    draw_partial(hf, sink, level, x, z, near_order, active, node_detail_level(hf, level, x, z));
}

void terrain_draw_ground(Heightfield* hf, const GroundFanSink* sink) {
    terrain_activate_nodes(hf);
    bound_texture = 0;
    bound_level = -1;
    terrain_draw_node(hf, sink, 0, 0, 0);
    hf->frame_count = hf->frame_count >= 2147483647 ? 1 : hf->frame_count + 1;
}
