// The default tracks' generator step, split in two files: shaping the ground
// (gen_track_ground.cpp) and writing the track folders (gen_tracks.cpp).
#pragma once

#include "terrain/terrain.h"
#include "tools/track_layout.h"

// The tiles of every default track, in tileinfo order.
enum { TILE_DIRT = 0, TILE_LOAM = 1, TILE_GRASS = 2 };

// Heights and tile map of a flat field of the layout's size, from its course.
void gen_shape_ground(Heightfield* hf, const TrackLayout* layout);
// The sun's light fraction per sample (255 lit), soft-edged, into light.
void gen_cast_shadows(Heightfield* hf, const float sun[3], uint8_t* light);
