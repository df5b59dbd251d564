// The terrain's triangles as the contact code sees them: two per height cell, cut along the
// same diagonal as the height query, so bodies rest on the surface the rest of the game sees.
#include "bike/bike_internal.h"
#include "terrain/terrain.h"

static float clamped_height(const Heightfield* hf, int32_t x, int32_t z) {
    int32_t last = hf->grid_size - 1;
    x = x < 0 ? 0 : (x > last ? last : x);
    z = z < 0 ? 0 : (z > last ? last : z);
    return hf->heights[z * hf->grid_size + x];
}

static Vec3 grid_vertex(const Heightfield* hf, int32_t x, int32_t z) {
    return v3((float)x * hf->grid_spacing, clamped_height(hf, x, z), (float)z * hf->grid_spacing);
}

void terrain_cell_triangle(const Heightfield* hf, int32_t x, int32_t z, int second,
                           Vec3 triangle[3]) {
    // Cells whose corner indices have the same parity are cut from (x, z) to (x+1, z+1).
    int32_t u = ((x ^ z) & 1) == 0 ? 1 : 0;
    if (!second) {
        triangle[0] = grid_vertex(hf, x, z);
        triangle[1] = grid_vertex(hf, x, z + 1);
        triangle[2] = grid_vertex(hf, x + 1, z + u);
    } else {
        triangle[0] = grid_vertex(hf, x + 1, z + 1);
        triangle[1] = grid_vertex(hf, x + 1, z);
        triangle[2] = grid_vertex(hf, x, z + 1 - u);
    }
}

void terrain_cell_range(const Heightfield* hf, Vec3 centre, float reach, TerrainCellRange* range) {
    float s = hf->grid_spacing;
    range->x0 = (int32_t)floorf((centre.x - reach) / s);
    range->x1 = (int32_t)ceilf((centre.x + reach) / s);
    range->z0 = (int32_t)floorf((centre.z - reach) / s);
    range->z1 = (int32_t)ceilf((centre.z + reach) / s);
}

int32_t middle_out_index(int32_t first, int32_t count, int32_t k) {
    int32_t middle = (count - 1) / 2;
    return k % 2 == 0 ? first + middle - k / 2 : first + middle + 1 + (k - 1) / 2;
}

float terrain_deepest_triangle(const Heightfield* hf, const TerrainCellRange* cells,
                               TriangleDepthTest test, const void* body, Vec3* point,
                               Vec3* normal) {
    float best = 0;
    for (int32_t z = cells->z0; z < cells->z1; z++)
        for (int32_t x = cells->x0; x < cells->x1; x++)
            for (int second = 0; second < 2; second++) {
                Vec3 triangle[3], p, n;
                terrain_cell_triangle(hf, x, z, second, triangle);
                float depth = test(body, triangle, &p, &n);
                if (depth > best) { // on equal depths the earlier triangle stays
                    best = depth;
                    *point = p;
                    *normal = n;
                }
            }
    return best;
}
