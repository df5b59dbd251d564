// The height of a coarser version of the terrain, the surface through every d-th sample of the
// reference heights (the ground as of the last commit), so a stroke reads what it does not write.
#include <math.h>

#include "editor/editor_internal.h"

static float reference_sample(const Heightfield* hf, int32_t a, int32_t b) {
    int32_t g = hf->grid_size;
    a = a < 0 ? 0 : a >= g ? g - 1 : a;
    b = b < 0 ? 0 : b >= g ? g - 1 : b;
    return editor.reference_heights[(size_t)b * g + a];
}

// The largest multiple of d at or below v.
static int32_t floor_multiple(int32_t v, int32_t d) {
    return v >= 0 ? v - v % d : -((-v + d - 1) / d) * d;
}

// Interpolates on the coarse cell at (x0, z0), d samples wide, at fractions fx, fz, cut along
// the chequerboard diagonal counted in coarse cells.
static float coarse_height(const Heightfield* hf, int32_t d, int32_t x0, int32_t z0, float fx,
                           float fz) {
    float h00 = reference_sample(hf, x0, z0);
    // A sample of the coarse grid itself is its own height, without rounding.
    if (fx == 0.0f && fz == 0.0f) return h00;
    float h10 = reference_sample(hf, x0 + d, z0);
    float h01 = reference_sample(hf, x0, z0 + d), h11 = reference_sample(hf, x0 + d, z0 + d);
    if ((x0 / d + z0 / d) & 1) {
        if (fx + fz <= 1.0f) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
        return h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
    }
    if ((1.0f - fx) + fz <= 1.0f) return h10 + (1.0f - fx) * (h00 - h10) + fz * (h11 - h10);
    return h01 + fx * (h11 - h01) + (1.0f - fz) * (h00 - h01);
}

static int32_t cell_width(const Heightfield* hf, int32_t level) {
    int32_t shift = hf->log2_tiles - level;
    if (shift < 0) shift = 0;
    if (shift > 24) shift = 24;
    return 1 << shift;
}

float editor_lod_height_at_cell(const Heightfield* hf, int32_t level, int32_t x, int32_t z) {
    int32_t d = cell_width(hf, level);
    int32_t x0 = floor_multiple(x, d), z0 = floor_multiple(z, d);
    return coarse_height(hf, d, x0, z0, (float)(x - x0) / (float)d, (float)(z - z0) / (float)d);
}

float editor_lod_height_at_pos(const Heightfield* hf, int32_t level, float x, float z) {
    int32_t d = cell_width(hf, level);
    float sx = x / hf->grid_spacing, sz = z / hf->grid_spacing;
    int32_t x0 = floor_multiple((int32_t)floorf(sx), d);
    int32_t z0 = floor_multiple((int32_t)floorf(sz), d);
    return coarse_height(hf, d, x0, z0, (sx - (float)x0) / (float)d, (sz - (float)z0) / (float)d);
}
