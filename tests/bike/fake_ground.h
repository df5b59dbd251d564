// A small heightfield made by the test: only what the contact code reads (heights, grid, tile
// map and tile curves), with the tile defaults of a track without a "tileinfo".
#pragma once

#include <stdlib.h>
#include <string.h>

#include "terrain/terrain.h"

struct FakeGround {
    Heightfield* hf;
};

// 2^n tiles a side, (2^(n+1) + 1)^2 heights at spacing, all at height 0, every tile 0.
inline FakeGround fake_ground_make(int32_t n, float spacing) {
    FakeGround ground;
    ground.hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    Heightfield* hf = ground.hf;
    hf->log2_tiles = n;
    hf->grid_size = (1 << (n + 1)) + 1;
    hf->grid_spacing = spacing;
    hf->tile_size = 2 * spacing;
    hf->field_size = (float)(1 << (n + 1)) * spacing;
    hf->heights = (float*)calloc((size_t)hf->grid_size * hf->grid_size, sizeof(float));
    hf->tilemap = (uint8_t*)calloc((size_t)1 << (2 * n), 1);
    for (int tile = 0; tile < TERRAIN_MAX_TILES; tile++) {
        hf->friction_value[tile][0] = 1.0f;
        hf->friction_speed[tile][0] = 1.0f;
        hf->roll_resist_value[tile][0][0] = 5;
        hf->roll_resist_value[tile][0][1] = 15;
        hf->roll_resist_speed[tile][0] = 1.0f;
    }
    return ground;
}

inline void fake_ground_free(FakeGround* ground) {
    free(ground->hf->heights);
    free(ground->hf->tilemap);
    free(ground->hf);
    ground->hf = NULL;
}

inline float* fake_height(FakeGround* ground, int32_t x, int32_t z) {
    return &ground->hf->heights[z * ground->hf->grid_size + x];
}
