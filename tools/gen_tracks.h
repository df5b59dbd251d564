// The default tracks' generator step, split in two files: shaping the ground
// (gen_track_ground.cpp) and writing the track folders (gen_tracks.cpp).
#pragma once

#include "terrain/terrain.h"
#include "tools/track_layout.h"

// The tiles of every default track, in tileinfo order: the three ground materials, then the
// transitions between neighbouring ones, fourteen each (one per set of corners that carry the
// inner material, the corner mask 1..14): loam with dirt corners, then grass with loam corners.
enum { TILE_DIRT = 0, TILE_LOAM = 1, TILE_GRASS = 2, TILE_LOAM_DIRT = 3, TILE_GRASS_LOAM = 17 };
const int TILE_TYPES = 31;
// Corner bits of a transition: (+x, +z), (-x, +z), (+x, -z), (-x, -z), +z the next tile row.
enum { CORNER_PX_PZ = 1, CORNER_NX_PZ = 2, CORNER_PX_NZ = 4, CORNER_NX_NZ = 8 };

// Heights and tile map of a flat field of the layout's size, from its course.
void gen_shape_ground(Heightfield* hf, const TrackLayout* layout);
// The sun's light fraction per sample (255 lit), soft-edged, into light.
void gen_cast_shadows(Heightfield* hf, const float sun[3], uint8_t* light);
