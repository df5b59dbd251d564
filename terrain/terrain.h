// Terrain: the one heightfield of the loaded track with its tile map, surface tables, shading,
// decals, ground textures and level-of-detail mesh; height and normal queries; deformation; the
// reader and writer of a track's terrain files. This is the whole public contract of terrain/.
#pragma once

#include <stdint.h>

#include "core/core.h"

// ---- Heightfield record -----------------------------------------------------------------------
// Grid: exponent n, tile map T = 2^n cells a side, G = 2^(n+1) + 1 height samples a side.
// Sample (i, j) is at world x = i * spacing, z = j * spacing; heights[j * G + i]; y is up.
// Every height cell is cut along the diagonal through its corners of even index sum.

enum {
    TERRAIN_MAX_TILES = 256,
    TERRAIN_CURVE_POINTS = 8,
    TERRAIN_ROOST_TYPES = 4,
    TERRAIN_EROSION_VALUES = 8,
    TERRAIN_DETAIL_LEVELS = 6,
    TERRAIN_SCRATCH_BYTES = 4194304,
    TERRAIN_NO_VIEWER_CELL = -1000000,
    // Grid exponents the loader accepts: the ground textures need n >= 7, memory caps it at 12.
    TERRAIN_MIN_LOG2_TILES = 7,
    TERRAIN_MAX_LOG2_TILES = 12,
};

// One kind of dirt a slipping wheel throws (64 bytes); its meaning belongs to the roost code.
struct RoostType {
    int32_t kind; // 0 unused, 1 dirt, 2 dirt with splash
    TextureId texture;
    float count;
    float dig;
    float slip_threshold;
    float slow_angle;
    float fast_angle;
    float slow_speed;
    float fast_speed;
    float size;
    float grow;
    float drag;
    float vscale;
    float randomize;
    uint8_t r, g, b, a;
    int8_t fade_r, fade_g, fade_b, fade_a; // colour change per physics tick
};

// A picture laid flat on the ground, composed into the ground textures.
struct Decal {
    MipChainImage* pixels; // RGBA in memory (software path only), NULL otherwise
    int32_t width;
    int32_t height;
    TextureId texture; // colour picture (GL paths), 0 otherwise
    TextureId normal_texture;
    TextureId spec_texture;
    float x, z;  // centre on the ground, feet
    float angle; // about the vertical axis, radians
    float size;  // side along the decal's own z axis, feet
    float aspect;
    float sin_angle, cos_angle;
    // The picture's name as the "decals" file gives it (interned): a decal whose picture does
    // not load keeps its place and is saved back unchanged.
    const char* name;
};

// Erosion values of a tile, in the order of the erosion table.
enum {
    EROSION_DEPTH,
    EROSION_LOWER,
    EROSION_UPPER,
    EROSION_DISPLACEMENT,
    EROSION_RADIUS,
    EROSION_MAX_SLOPE,
    EROSION_OFF_SPEED,
    EROSION_ON_SPEED,
};

struct Heightfield {
    float* heights;
    float* lod_errors;
    float* lod_errors_next;
    TextureId* shading_piece_textures;
    uint8_t* shading;    // G x G RGB at half intensity (128 means 1.0)
    uint8_t* normal_map; // G x G RGB, with terrain normals only
    uint8_t* shadows;    // G x G, 255 minus the light fraction
    uint8_t* tilemap;    // T x T tile indices
    uint8_t* lod_active;
    uint8_t* shading_piece_dirty;
    int32_t* block_stamps;
    GrowableArray decals; // of Decal; data NULL when the track has no "decals"
    GrowableArray decal_grid[8][8];
    GrowableArray decal_scratch[2];
    TextureId detail_textures[TERRAIN_DETAIL_LEVELS][4][4];
    TextureId detail_normal_textures[TERRAIN_DETAIL_LEVELS][4][4];
    TextureId detail_spec_textures[TERRAIN_DETAIL_LEVELS][4][4];
    TextureId* block_textures; // one allocation holds the three block arrays
    TextureId* block_normal_textures;
    TextureId* block_spec_textures;
    int32_t detail_state[TERRAIN_DETAIL_LEVELS][4][4];
    int32_t detail_stamps[TERRAIN_DETAIL_LEVELS][4][4];
    int32_t block_texture_size;
    int32_t render_path; // 1 software, 2 copy, 3 framebuffer object; 0 when empty or headless
    uint32_t framebuffer;
    int32_t terrain_normals;
    float field_size;
    float grid_spacing;
    float tile_size;
    float view_position[3];
    float view_direction[3];
    float lod_tolerance;
    float max_height;
    float min_height;
    // Tile tables, indexed by tile 0..255.
    float friction_value[TERRAIN_MAX_TILES][TERRAIN_CURVE_POINTS];
    float friction_speed[TERRAIN_MAX_TILES][TERRAIN_CURVE_POINTS]; // ascending, 0 ends the list
    float roll_resist_value[TERRAIN_MAX_TILES][TERRAIN_CURVE_POINTS][2];
    float roll_resist_speed[TERRAIN_MAX_TILES][TERRAIN_CURVE_POINTS];
    RoostType roost_types[TERRAIN_MAX_TILES][TERRAIN_ROOST_TYPES];
    float erosion[TERRAIN_MAX_TILES][TERRAIN_EROSION_VALUES];
    float shading_piece_scale;
    int32_t log2_tiles; // n
    int32_t grid_size;  // G
    int32_t viewer_cell_x;
    int32_t viewer_cell_z;
    TextureId tile_textures[TERRAIN_MAX_TILES];
    MipChainImage* tile_pixels[TERRAIN_MAX_TILES];
    int32_t tile_width[TERRAIN_MAX_TILES];
    int32_t tile_height[TERRAIN_MAX_TILES];
    int32_t tile_transition[TERRAIN_MAX_TILES];
    int32_t tile_count;
    int32_t fan_vertex_count;
    int32_t ground_compose_count;
    int32_t view_octant;
    int32_t shading_pieces; // P
    int32_t height_revision;
    // The resumable level-of-detail error pass.
    float lod_pass_max;
    int32_t lod_pass_revision; // negative while a pass runs
    int32_t lod_pass_budget;
    int32_t lod_pass_level;
    int32_t lod_pass_x;
    int32_t lod_pass_z;
    int32_t lod_pass_phase;
    int32_t lod_pass_row;
    uint8_t scratch_pixels[TERRAIN_SCRATCH_BYTES];
    int32_t shading_piece_cursor;
    int32_t frame_count;
    int32_t modified;  // bit 0 heights changed since load, bit 1 files need saving
    int32_t edit_lock; // non-zero: no height is stored (races on the network line-up)
    // Names the textures are made from once there is a GL context (interned, NULL none): the
    // tile picture as its file line gives it, and each roost type's picture.
    const char* tile_names[TERRAIN_MAX_TILES];
    const char* roost_texture_names[TERRAIN_MAX_TILES][TERRAIN_ROOST_TYPES];
    // The folder the terrain was loaded from ("@" + track folder); terrain_save writes there.
    char* folder;
};

// The one terrain; points at the static record from the start (the shell may set it again).
extern Heightfield* current_terrain;

// Ground height under world (x, z); points outside take the border heights.
float terrain_height_at(const Heightfield* hf, float x, float z);
// Orientation (row-major 3x3, columns forward, up, side) of an object standing on
// current_terrain at (x, z) turned by heading; heading >= 3.25 gives the identity, <= -2 pi a
// level frame.
void terrain_ground_frame(float m[9], float x, float z, float heading);
// Unit normal at grid vertex (i, j), from its eight neighbours (shading, normal map).
void terrain_vertex_normal(const Heightfield* hf, int32_t i, int32_t j, float n[3]);
// Normal of the ground triangle under world (x, z), upward but NOT normalised (length s^2 on
// flat ground): callers that need a unit vector normalise it.
void terrain_normal_at(const Heightfield* hf, float x, float z, float n[3]);

// ---- Shading, normals and deformation ---------------------------------------------------------
// What the shading is baked from: the track's sun and ambient light. The track loader copies
// its lighting record here before terrain_load; the defaults are the lighting file's defaults.
struct TerrainLighting {
    float sun_vector[3]; // unit vector toward the sun
    float sun_color[3];
    float ambient[3];
    int32_t dynamic_lighting;
};
extern TerrainLighting terrain_lighting;

// Recomputes shading (and normal map) for samples x0..x1 by z0..z1 (inclusive, each clamped to
// the grid) after the heights changed there, and marks the ground textures over them stale.
void terrain_update_shading(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1);
// Adds depth (feet, negative digs) within radius feet of (x, z) with a soft edge (the ruts);
// stores nothing while edit_lock is set, but still refreshes shading and the revision.
void terrain_deform(Heightfield* hf, float x, float z, float radius, float depth);

// ---- Ground texture scheduling ----------------------------------------------------------------
// Finest ground detail level kept (0..5; 6 or more keeps none); set by the shell.
extern int32_t first_detail_level;
// Marks the ground textures (path 1) or shading pieces (paths 2, 3) over the sample rectangle
// x0..x1 by z0..z1 for rebuilding; bounds beyond the field are clamped.
void terrain_invalidate_rect(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1);

// ---- Ground mesh ------------------------------------------------------------------------------
// Level-of-detail quadtree over the heights, drawn as triangle fans with the ground textures.

// Draws the ground with the current projection and model-view; the caller first stores
// view_position and view_direction (renderer and editor view, after terrain_update_textures).
void terrain_draw(Heightfield* hf);
// Once a frame after the physics ticks: brings the mesh errors a budget further after height
// edits and uploads at most one changed shading piece.
void terrain_update_lod(Heightfield* hf);
// When the editor view is left: finishes the mesh errors at once, uploads one shading piece
// and makes the next texture update redraw every detail slot.
void terrain_complete_lod(Heightfield* hf);

// ---- Decals -----------------------------------------------------------------------------------
// The decal list is in drawing order; the 8 x 8 grid keeps, per bucket, the ascending indices
// of the decals whose footprint box overlaps it. Callers keep the order: insert a record, then
// shift by +1 and add; remove, delete the record, then shift by -1; remove before a move or
// resize and add after it.

// Stales the ground textures under decal index and enters it into its buckets.
void terrain_decal_grid_add(Heightfield* hf, int32_t index);
// Stales the ground textures under decal index and takes its first entry out of its buckets.
void terrain_decal_grid_remove(Heightfield* hf, int32_t index);
// Adds delta to every bucket entry >= first (after a record was inserted or deleted).
void terrain_decal_grid_shift(Heightfield* hf, int32_t first, int32_t delta);
// Ascending indices, each once, of the decals in every bucket the rectangle (feet) touches.
// Read-only, and valid only until the next query or the next change of the decals or grid.
const GrowableArray* terrain_decals_in_rect(Heightfield* hf, float x0, float z0, float x1,
                                            float z1);
// Marks the base blocks and detail slots under the decal's footprint box for redrawing.
void terrain_invalidate_decal_blocks(Heightfield* hf, int32_t index);

// ---- Ground textures --------------------------------------------------------------------------
// The ground is drawn with textures composed at run time: a base block per 64 x 64 tile cells
// and six viewer-centred detail levels of 4 x 4 slots, composed on the processor (path 1) or by
// OpenGL (paths 2 and 3).

// Set by detect_mmx when the processor has the packed-integer spans' instructions; the shell
// clears it for "--nommx".
extern int32_t mmx_available;
// Ground textures get mip levels; the shell clears it when "ground_mipmaps" is off.
extern int32_t ground_mipmaps_enabled;

// At start-up, before the options: sets mmx_available from the processor.
void detect_mmx(void);
// Each frame before terrain_draw (renderer and editor view): composes every block never drawn
// and then at most one more ground texture, moving the detail levels with the viewer.
void terrain_update_textures(Heightfield* hf);

// ---- Tile info files --------------------------------------------------------------------------
// Reads an open "tileinfo" stream into the tile tables; bad lines only warn. Always 1.
int terrain_read_tileinfo(Heightfield* hf, FileStream* stream);
// Transition code a << 16 | b << 8 | corners of a tile name among the tile names; -1 when it
// does not start with a known tile, -256 when its second part is not a known tile.
int32_t terrain_parse_tile_transition(const char* name, const char* const* names, int32_t count);

// ---- Terrain files: load, save, free ----------------------------------------------------------
// Vertical tolerance of the ground mesh (setting "--detail"); copied into the terrain at load.
extern float ground_lod_tolerance;
// Set by the shell when the ground is to be drawn with shader-made normals.
extern int32_t shader_terrain_normals;
// Texels a side of a ground texture (setting "ground_texture_dim"); set by the shell.
extern int32_t ground_texture_size;

// Loads the terrain files of folder ("@" + track folder) into hf; the GL resources are made
// for the requested render path (1..3) only when a GL context exists. 1, or 0 with hf empty
// after the reason went to the console.
int terrain_load(Heightfield* hf, const char* folder, int32_t requested_path);
// Writes the editable terrain files back into the folder hf was loaded from (the editor's
// save). 1, or 0 with the old files left in place.
int terrain_save(Heightfield* hf);
// Deletes the ground textures, frees every buffer and leaves hf empty (track unload).
void terrain_free(Heightfield* hf);
// Opens folder + "/" + name; with report, a failure prints "Can't open '...'" to the console.
FileStream* stream_open_concat(const char* folder, const char* name, const char* mode, int report);
// Gives an empty hf a flat field of exponent n and spacing at height, one plain tile and no
// decals, to be saved into folder (the data generator's and the tests' starting point); 0 on a
// grid outside the loader's range.
int terrain_create_flat(Heightfield* hf, const char* folder, int32_t n, float spacing,
                        float height);
