// A decal's footprint on the field and the ground textures it touches: whatever changes a
// decal stales the textures under its axis-aligned box, before and after the change.
#include <math.h>

#include "terrain/terrain_internal.h"

void terrain_decal_box(const Decal* decal, float* half_x, float* half_z) {
    float across = decal->aspect * decal->size; // the side along the decal's own x axis
    float ax = across * decal->cos_angle, az = across * decal->sin_angle;
    float zx = decal->size * decal->sin_angle, zz = decal->size * decal->cos_angle;
    *half_x = fabsf(ax) / 2.0f + fabsf(zx) / 2.0f;
    *half_z = fabsf(az) / 2.0f + fabsf(zz) / 2.0f;
}

// Feet to height-grid cells, truncated toward zero; far values only need to stay off the field.
static int32_t cell_toward_zero(float feet, float spacing) {
    float cell = feet / spacing;
    if (!(cell > -16777216.0f)) return -16777216;
    if (cell > 16777216.0f) return 16777216;
    return (int32_t)cell;
}

void terrain_invalidate_decal_blocks(Heightfield* hf, int32_t index) {
    const Decal* decal = (const Decal*)hf->decals.data + index;
    float hx, hz;
    terrain_decal_box(decal, &hx, &hz);
    float s = hf->grid_spacing;
    terrain_stale_cells(hf, cell_toward_zero(decal->x - hx, s), cell_toward_zero(decal->z - hz, s),
                        cell_toward_zero(decal->x + hx, s), cell_toward_zero(decal->z + hz, s));
}
