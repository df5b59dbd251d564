// Terrain's private calls, shared by the files of terrain/ only.
#pragma once

#include "terrain/terrain.h"

// ---- Heightfield record -----------------------------------------------------------------------
// Empties the record without freeing anything: pointers NULL, tables zero, no viewer cell,
// block texture size 128. The scratch area is left as it is.
void terrain_reset(Heightfield* hf);
// Puts the built-in surface of a tile (before any tileinfo keyword) into the tables at index.
void terrain_default_tile(Heightfield* hf, int32_t index);
// Sets n, G, spacing and the sizes derived from them.
void terrain_set_grid(Heightfield* hf, int32_t n, float spacing);
// Number of level-of-detail quadtree nodes of a grid with exponent n: (4T^2 - 1) / 3.
int32_t terrain_lod_node_count(int32_t n);

// Height of sample (i, j), each index clamped to the grid on its own.
static inline float terrain_sample(const Heightfield* hf, int32_t i, int32_t j) {
    int32_t last = hf->grid_size - 1;
    i = i < 0 ? 0 : (i > last ? last : i);
    j = j < 0 ? 0 : (j > last ? last : j);
    return hf->heights[(size_t)j * (size_t)hf->grid_size + (size_t)i];
}

// Shading and normal-map bytes of one sample from its vertex normal and shadow byte.
void terrain_shade_sample(Heightfield* hf, int32_t i, int32_t j);

// ---- Tile info files --------------------------------------------------------------------------
// Fills the next unused roost type of the tile being read from a "roost" line's value.
int terrain_parse_roost(Heightfield* hf, int32_t tile, int32_t roost_index, const char* value);
// Reads an open "texturelist" stream: one tile a line.
void terrain_read_texturelist(Heightfield* hf, FileStream* stream);
// The transition codes of every tile, from the tiles' names.
void terrain_compute_transitions(Heightfield* hf);

// ---- Terrain files ----------------------------------------------------------------------------
// Fills hf from the files of folder without any GL call. 1, or 0 with hf left to be freed.
int terrain_read_files(Heightfield* hf, const char* folder);
// Reads the "decals" file into records (names and placement only); 1 also when it is missing.
int terrain_read_decals(Heightfield* hf, const char* folder);
// Makes the GL resources of a read terrain for the requested path (needs the context).
int terrain_create_gl_resources(Heightfield* hf, int32_t requested_path);
