// The round height brush with a soft edge that digs the ruts.
#include <math.h>

#include "terrain/terrain_internal.h"

void terrain_deform(Heightfield* hf, float x, float z, float radius, float depth) {
    if (depth == 0.0f || !hf->heights) return;
    float r = 1.0f / hf->grid_spacing;
    float rc = radius * r;
    float xr = x * r;
    float zr = z * r;
    // A brush far outside the field (or a NaN) changes nothing but must not overflow indices.
    if (!(rc >= 0.0f && rc < 65536.0f && fabsf(xr) < 1.0e7f && fabsf(zr) < 1.0e7f)) return;
    int32_t half = (int32_t)ceilf(rc);
    int32_t ci = (int32_t)floorf(xr);
    int32_t cj = (int32_t)floorf(zr);
    int32_t g = hf->grid_size;
    for (int32_t j = cj - half + 1; j <= cj + half; j++) {
        for (int32_t i = ci - half + 1; i <= ci + half; i++) {
            float dx = xr - (float)i;
            float dz = zr - (float)j;
            float t = sqrtf(dx * dx + dz * dz);
            float w = 0.0f;
            if (t <= rc) {
                float u = t / rc;
                w = 1.0f - 3.0f * u * u + 2.0f * u * u * u;
            }
            float h = terrain_sample(hf, i, j) + depth * w;
            if (i < 0 || j < 0 || i >= g || j >= g || hf->edit_lock) continue;
            hf->heights[(size_t)j * (size_t)g + (size_t)i] = h;
            hf->modified = 3;
            if (h > hf->max_height) hf->max_height = h;
            if (h < hf->min_height) hf->min_height = h;
        }
    }
    // A changed height turns the normals of its eight neighbours too, so the shading must be
    // redone one sample beyond the brush's square or a stale ring stays around the rut.
    terrain_update_shading(hf, ci - half, cj - half, ci + half + 1, cj + half + 1);
    hf->height_revision += 1;
}
