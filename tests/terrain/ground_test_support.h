// Fields for the ground mesh, decal and texture tests: the small test fields of
// terrain_test_support.h with what the ground needs besides (quadtree arrays, tile map, decal
// lists), all without GL.
#pragma once

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "terrain/terrain_internal.h"
#include "terrain_test_support.h"

// Adds the quadtree arrays and runs the error pass to completion.
inline void add_lod_arrays(Heightfield* hf, float tolerance = 0.02f) {
    int32_t nodes = terrain_lod_node_count(hf->log2_tiles);
    hf->lod_active = (uint8_t*)calloc((size_t)(nodes + 7) / 8, 1);
    hf->lod_errors = (float*)calloc((size_t)nodes, sizeof(float));
    hf->lod_errors_next = (float*)calloc((size_t)nodes, sizeof(float));
    hf->lod_tolerance = tolerance;
    hf->lod_pass_level = hf->log2_tiles;
    hf->lod_pass_revision = 0;
    terrain_update_lod_errors(hf, 2147483647);
}

// A tile map of tile_count tiles (all 0 when tile_count is 1), block stamps never drawn, and
// the decal list with its grid when with_decals is set.
inline void add_ground_tables(Heightfield* hf, int32_t tile_count, int with_decals) {
    int32_t tiles = 1 << hf->log2_tiles;
    hf->tilemap = (uint8_t*)calloc((size_t)tiles * tiles, 1);
    for (int32_t k = 0; k < tiles * tiles; k++) hf->tilemap[k] = (uint8_t)(k % tile_count);
    hf->tile_count = tile_count;
    int32_t side = 1 << (hf->log2_tiles - 6);
    hf->block_stamps = (int32_t*)malloc(sizeof(int32_t) * (size_t)side * side);
    for (int32_t k = 0; k < side * side; k++) hf->block_stamps[k] = -1;
    if (with_decals) {
        array_init(&hf->decals, (int32_t)sizeof(Decal));
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) array_init(&hf->decal_grid[r][c], (int32_t)sizeof(int32_t));
        for (int k = 0; k < 2; k++) array_init(&hf->decal_scratch[k], (int32_t)sizeof(int32_t));
    }
}

inline void free_ground_field(Heightfield* hf) {
    free(hf->lod_active);
    free(hf->lod_errors);
    free(hf->lod_errors_next);
    free(hf->tilemap);
    free(hf->block_stamps);
    if (hf->decals.data) {
        array_free(&hf->decals);
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) array_free(&hf->decal_grid[r][c]);
        for (int k = 0; k < 2; k++) array_free(&hf->decal_scratch[k]);
    }
    free_test_field(hf);
}

inline Decal make_decal(float x, float z, float angle, float size, float aspect) {
    Decal d;
    memset(&d, 0, sizeof d);
    d.x = x, d.z = z, d.angle = angle, d.size = size, d.aspect = aspect;
    d.sin_angle = sinf(angle), d.cos_angle = cosf(angle);
    return d;
}

inline std::vector<int32_t> list_of(const GrowableArray* list) {
    const int32_t* p = (const int32_t*)list->data;
    return std::vector<int32_t>(p, p + list->count);
}
