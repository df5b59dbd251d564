// Activation distances of the ground mesh: a pass over every quadtree node, finest level first,
// that stops when its budget of work is spent and resumes there in the next frame, so a height
// edit brings the mesh up to date over a few frames while the last complete set keeps drawing.
#include <math.h>

#include "terrain/terrain_internal.h"

// The pass's revision field holds ~revision (negative) while a pass runs.
static int pass_running(const Heightfield* hf) {
    return hf->lod_pass_revision < 0;
}

// One triangle of a node: base sample (bi, bj), the corner along x in direction sx and the one
// along z in direction sz, w cells a side. Rows from lod_pass_row on; the largest deviation
// from the plane through the corners is kept in lod_pass_max. 0 when the budget ran out after
// a row (the next row is stored).
static int scan_triangle(Heightfield* hf, int32_t bi, int32_t bj, int32_t sx, int32_t sz, int32_t w,
                         int32_t* budget) {
    const float* heights = hf->heights;
    size_t g = (size_t)hf->grid_size;
    float hb = heights[(size_t)bj * g + (size_t)bi];
    float hx = heights[(size_t)bj * g + (size_t)(bi + sx * w)];
    float hz = heights[(size_t)(bj + sz * w) * g + (size_t)bi];
    float fw = (float)w;
    float grad_x = (hx - hb) / fw;
    float grad_z = (hz - hb) / fw;
    float deviation = hf->lod_pass_max;
    for (int32_t r = hf->lod_pass_row; r <= w; r++) {
        const float* row = heights + (size_t)(bj + sz * r) * g;
        float base = hb + (float)r * grad_z;
        for (int32_t k = 0; k <= w - r; k++) {
            float d = fabsf(row[bi + sx * k] - (base + (float)k * grad_x));
            if (d > deviation) deviation = d;
        }
        *budget -= w - (r + 1);
        if (*budget < 0) {
            hf->lod_pass_max = deviation;
            hf->lod_pass_row = r + 1;
            return 0;
        }
    }
    hf->lod_pass_max = deviation;
    return 1;
}

// Scans triangle phase (0 or 1) of node (x, z) spanning x0..x0+w by z0..z0+w. The diagonal
// follows the parity of the node, as the height cells' diagonals do.
static int scan_phase(Heightfield* hf, int32_t x, int32_t z, int32_t w, int32_t phase,
                      int32_t* budget) {
    int32_t x0 = x * w, z0 = z * w, x1 = x0 + w, z1 = z0 + w;
    if (((x ^ z) & 1) == 0) {
        if (phase == 0) return scan_triangle(hf, x0, z0, 1, 1, w, budget);
        return scan_triangle(hf, x1, z1, -1, -1, w, budget);
    }
    if (phase == 0) return scan_triangle(hf, x0, z1, 1, -1, w, budget);
    return scan_triangle(hf, x1, z0, -1, 1, w, budget);
}

// The squared activation distance of a node from its deviation, its children and the finer
// nodes along its edges, so that neighbouring active nodes never differ by more than a level.
static float node_value(const Heightfield* hf, int32_t level, int32_t x, int32_t z,
                        float deviation) {
    float radius = ldexpf((float)((double)hf->field_size * 0.7071067811865476), -level);
    float e = deviation / hf->lod_tolerance + radius;
    e = e * e;
    if (level >= hf->log2_tiles) return e;
    static const int32_t EDGE[8][2] = {{0, -1}, {1, -1}, {2, 0},  {2, 1},
                                       {1, 2},  {0, 2},  {-1, 1}, {-1, 0}};
    const float* next = hf->lod_errors_next;
    int32_t side = 2 << level;
    float m = 0.0f;
    for (int32_t k = 0; k < 8; k++) {
        int32_t cx = 2 * x + EDGE[k][0], cz = 2 * z + EDGE[k][1];
        if (cx < 0 || cz < 0 || cx >= side || cz >= side) continue;
        float v = next[terrain_node_index(level + 1, cx, cz)];
        if (v > m) m = v;
    }
    float reach = ldexpf(hf->field_size, -(level + 1)) * 3.1622776985168457f * 0.50048828125f;
    float around = sqrtf(m) + reach;
    around = around * around;
    if (around > e) e = around;
    for (int32_t c = 0; c < 4; c++) {
        float v = next[terrain_node_index(level + 1, 2 * x + (c & 1), 2 * z + (c >> 1))];
        if (v > e) e = v;
    }
    return e;
}

int terrain_update_lod_errors(Heightfield* hf, int32_t budget) {
    if (!pass_running(hf)) {
        if (hf->lod_pass_revision == hf->height_revision) return 1;
        hf->lod_pass_revision = ~hf->height_revision;
        hf->lod_pass_level = hf->log2_tiles;
        hf->lod_pass_x = hf->lod_pass_z = 0;
        hf->lod_pass_phase = hf->lod_pass_row = 0;
        hf->lod_pass_max = 0.0f;
    }
    if (budget < 0) budget = 0;
    int32_t cells = hf->grid_size - 1;
    for (; hf->lod_pass_level >= 0; hf->lod_pass_level--) {
        int32_t level = hf->lod_pass_level;
        int32_t side = 1 << level;
        int32_t w = cells >> level;
        for (; hf->lod_pass_z < side; hf->lod_pass_z++) {
            for (; hf->lod_pass_x < side; hf->lod_pass_x++) {
                int32_t x = hf->lod_pass_x, z = hf->lod_pass_z;
                for (; hf->lod_pass_phase < 2; hf->lod_pass_phase++) {
                    budget -= 10; // starting or resuming a triangle
                    if (!scan_phase(hf, x, z, w, hf->lod_pass_phase, &budget)) {
                        hf->lod_pass_budget = budget;
                        return 0;
                    }
                    hf->lod_pass_row = 0;
                }
                hf->lod_errors_next[terrain_node_index(level, x, z)] =
                    node_value(hf, level, x, z, hf->lod_pass_max);
                hf->lod_pass_max = 0.0f;
                hf->lod_pass_phase = 0;
            }
            hf->lod_pass_x = 0;
        }
        hf->lod_pass_z = 0;
    }
    float* done = hf->lod_errors_next;
    hf->lod_errors_next = hf->lod_errors;
    hf->lod_errors = done;
    hf->lod_pass_revision = ~hf->lod_pass_revision;
    hf->lod_pass_level = hf->log2_tiles;
    hf->lod_pass_budget = budget;
    return 1;
}
