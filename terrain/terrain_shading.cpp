// The baked brightness of the ground: per height sample, the sun's light on its vertex normal
// (times the shadow's light fraction) plus the ambient light, at half intensity; with terrain
// normals also the normal map.
#include <math.h>

#include "terrain/terrain_internal.h"

// The lighting file's defaults: sun along (1, 1, 1), white, ambient half grey.
TerrainLighting terrain_lighting = {
    {0.57735026f, 0.57735026f, 0.57735026f}, {1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, 0};

static uint8_t byte_of(float c) {
    float scaled = c * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return (uint8_t)(int32_t)scaled;
}

// trunc(component x 127) limited to -127..127, stored plus 128.
static uint8_t normal_byte(float component) {
    float scaled = component * 127.0f;
    int32_t k = 0;
    if (scaled >= 127.0f)
        k = 127;
    else if (scaled <= -127.0f)
        k = -127;
    else if (scaled == scaled)
        k = (int32_t)scaled;
    return (uint8_t)(k + 128);
}

static void write_normal(Heightfield* hf, size_t index, const float n[3]) {
    uint8_t* normal = hf->normal_map + index * 3;
    normal[0] = normal_byte(n[0]);
    normal[1] = normal_byte(n[1]);
    normal[2] = normal_byte(n[2]);
    // Green carries the light fraction for the terrain shader, not the normal's y.
    normal[1] = (uint8_t)(255 - (hf->shadows ? hf->shadows[index] : 0));
}

void terrain_shade_normal(Heightfield* hf, int32_t i, int32_t j) {
    float n[3];
    terrain_vertex_normal(hf, i, j, n);
    write_normal(hf, (size_t)j * (size_t)hf->grid_size + (size_t)i, n);
}

void terrain_shade_sample(Heightfield* hf, int32_t i, int32_t j) {
    float n[3];
    terrain_vertex_normal(hf, i, j, n);
    const TerrainLighting* l = &terrain_lighting;
    float lambert = l->sun_vector[0] * n[0] + l->sun_vector[1] * n[1] + l->sun_vector[2] * n[2];
    lambert = lambert < 0.0f ? 0.0f : (lambert > 1.0f ? 1.0f : lambert);
    size_t index = (size_t)j * (size_t)hf->grid_size + (size_t)i;
    uint8_t shadow = hf->shadows ? hf->shadows[index] : 0;
    float light = (1.0f - (float)shadow / 255.0f) * lambert;
    uint8_t* rgb = hf->shading + index * 3;
    for (int c = 0; c < 3; c++) rgb[c] = byte_of((l->sun_color[c] * light + l->ambient[c]) * 0.5f);
    if (hf->terrain_normals && hf->normal_map) write_normal(hf, index, n);
}

static int32_t clamp_index(int32_t k, int32_t last) {
    return k < 0 ? 0 : (k > last ? last : k);
}

void terrain_update_shading(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    if (!hf->heights || !hf->shading) return;
    int32_t last = hf->grid_size - 1;
    x0 = clamp_index(x0, last);
    z0 = clamp_index(z0, last);
    x1 = clamp_index(x1, last);
    z1 = clamp_index(z1, last);
    for (int32_t j = z0; j <= z1; j++)
        for (int32_t i = x0; i <= x1; i++) terrain_shade_sample(hf, i, j);
    terrain_invalidate_rect(hf, x0, z0, x1, z1);
}
