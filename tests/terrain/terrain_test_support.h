// Small in-memory fields for the terrain tests, built without the file layer.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <random>

#include "terrain/terrain.h"

// A heap Heightfield (the record holds a 4 MiB work area) with heights, shading and shadows of
// exponent n; heights from f(i, j). Free with free_test_field.
inline Heightfield* make_test_field(int32_t n, float spacing,
                                    const std::function<float(int32_t, int32_t)>& f) {
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    hf->log2_tiles = n;
    hf->grid_size = (1 << (n + 1)) + 1;
    hf->grid_spacing = spacing;
    hf->tile_size = 2 * spacing;
    hf->field_size = (float)(1 << (n + 1)) * spacing;
    hf->viewer_cell_x = TERRAIN_NO_VIEWER_CELL;
    hf->viewer_cell_z = TERRAIN_NO_VIEWER_CELL;
    size_t count = (size_t)hf->grid_size * (size_t)hf->grid_size;
    hf->heights = (float*)malloc(count * sizeof(float));
    hf->shading = (uint8_t*)calloc(count, 3);
    hf->shadows = (uint8_t*)calloc(count, 1);
    hf->min_height = 1e30f;
    hf->max_height = -1e30f;
    for (int32_t j = 0; j < hf->grid_size; j++) {
        for (int32_t i = 0; i < hf->grid_size; i++) {
            float h = f(i, j);
            hf->heights[(size_t)j * hf->grid_size + i] = h;
            if (h < hf->min_height) hf->min_height = h;
            if (h > hf->max_height) hf->max_height = h;
        }
    }
    hf->height_revision = 1;
    return hf;
}

inline Heightfield* make_random_field(int32_t n, float spacing, uint32_t seed, float amplitude) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(-amplitude, amplitude);
    return make_test_field(n, spacing, [&](int32_t, int32_t) { return height(random); });
}

inline void free_test_field(Heightfield* hf) {
    free(hf->heights);
    free(hf->shading);
    free(hf->shadows);
    free(hf->normal_map);
    free(hf);
}

inline float test_height(const Heightfield* hf, int32_t i, int32_t j) {
    return hf->heights[(size_t)j * hf->grid_size + i];
}
