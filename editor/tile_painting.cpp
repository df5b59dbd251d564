// Painting the tile map by corners: the tiles under a stroke take the material (a random variant
// when several tile types share its description) and their neighbours the transition tile
// whose touching corners carry it.
#include <math.h>
#include <stdlib.h>

#include "editor/editor_internal.h"

// The four corner materials of a tile type: bits 0-3 of its transition mark the B corners.
static void tile_corners(const Heightfield* hf, int32_t type, int32_t corners[4]) {
    // Material A sits in bits 16-23 and B in bits 8-15. A code of 0x020503 gives corners 0 and 1
    // material 5, and corners 2 and 3 material 2.
    int32_t code = hf->tile_transition[type];
    int32_t a = (code >> 16) & 0xff, b = (code >> 8) & 0xff;
    for (int k = 0; k < 4; k++) corners[k] = (code >> k) & 1 ? b : a;
}

static int32_t map_side(const Heightfield* hf) {
    return 1 << hf->log2_tiles;
}

// Tiles outside the map are dropped here, so callers may pass the neighbours of an edge tile
// unchecked. The type is stored as one byte.
static void store_tile(Heightfield* hf, int32_t x, int32_t z, int32_t type) {
    int32_t side = map_side(hf);
    if (x < 0 || z < 0 || x >= side || z >= side || hf->edit_lock) return;
    hf->modified = 3;
    hf->tilemap[(size_t)z * side + x] = (uint8_t)type;
}

void editor_paint_tile(Heightfield* hf, int32_t x, int32_t z, int32_t material, int32_t mask) {
    int32_t side = map_side(hf);
    // The clamped position only serves to read a tile; the store below uses the original x and z,
    // so a tile outside the map is never written.
    int32_t cx = x < 0 ? 0 : x >= side ? side - 1 : x;
    int32_t cz = z < 0 ? 0 : z >= side ? side - 1 : z;
    int32_t wanted[4];
    tile_corners(hf, hf->tilemap[(size_t)cz * side + cx], wanted);
    // Stays set when each corner in the mask already has the material, and the tile is then left
    // alone, which keeps its present variant.
    int done = 1;
    for (int k = 0; k < 4; k++) {
        if (!((mask >> k) & 1)) continue;
        if (wanted[k] != material) done = 0;
        wanted[k] = material;
    }
    if (done) return;
    // The first type whose four corners all match is taken. If the set has no such transition, the
    // tile stays unchanged.
    for (int32_t t = 0; t < hf->tile_count && t < TERRAIN_MAX_TILES; t++) {
        int32_t corners[4];
        tile_corners(hf, t, corners);
        if (corners[0] == wanted[0] && corners[1] == wanted[1] && corners[2] == wanted[2] &&
            corners[3] == wanted[3]) {
            store_tile(hf, x, z, t);
            return;
        }
    }
}

// A tile type of the same description as material, chosen at random among them.
static int32_t pick_variant(const Heightfield* hf, int32_t material) {
    int32_t variants[TERRAIN_MAX_TILES];
    int32_t count = 0;
    for (int32_t t = 0; t < hf->tile_count && t < TERRAIN_MAX_TILES; t++)
        if (hf->tile_transition[t] == hf->tile_transition[material]) variants[count++] = t;
    // The material matches itself, so the count is at least one, and a lone match needs no random
    // draw.
    return count >= 2 ? variants[rand() % count] : material;
}

void editor_paint_tile_stroke(float ax, float az, float px, float pz, float radius) {
    Heightfield* hf = editor.heightfield;
    if (!hf->tilemap) return;
    int32_t material = (int32_t)editor_panel.tile.value;
    // The value indexes tile_transition in pick_variant, so it must lie within both the tile count
    // and the table's limit.
    if (material < 0 || material >= hf->tile_count || material >= TERRAIN_MAX_TILES) return;
    float s = hf->grid_spacing;
    int32_t high = hf->grid_size - 2;
    auto clamp = [high](int32_t v) { return v < 0 ? 0 : v > high ? high : v; };
    int32_t x0 = clamp((int32_t)floorf((fminf(ax, px) - radius) / s));
    int32_t x1 = clamp((int32_t)ceilf((fmaxf(ax, px) + radius) / s));
    int32_t z0 = clamp((int32_t)floorf((fminf(az, pz) - radius) / s));
    int32_t z1 = clamp((int32_t)ceilf((fmaxf(az, pz) + radius) / s));
    terrain_update_shading(hf, x0, z0, x1, z1);
    for (int32_t zs = z0 | 1; zs < z1; zs += 2) {
        for (int32_t xs = x0 | 1; xs < x1; xs += 2) {
            float d = editor_distance_to_segment((float)xs * s, (float)zs * s, ax, az, px, pz);
            if (d > radius) continue;
            int32_t x = xs / 2, z = zs / 2;
            store_tile(hf, x, z, pick_variant(hf, material));
            // Each row is an x step, a z step and the mask of corners that touch the painted tile.
            // Bit 0 is the corner towards +x +z, bit 1 -x +z, bit 2 +x -z and bit 3 -x -z. The
            // neighbour at -x therefore takes bits 0 and 2, which is 5.
            static const int32_t neighbours[8][3] = {{-1, -1, 1}, {0, -1, 3}, {1, -1, 2},
                                                     {-1, 0, 5},  {1, 0, 10}, {-1, 1, 4},
                                                     {0, 1, 12},  {1, 1, 8}};
            for (const auto& n : neighbours)
                editor_paint_tile(hf, x + n[0], z + n[1], material, n[2]);
        }
    }
}
