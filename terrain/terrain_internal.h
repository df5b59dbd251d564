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
// The normal-map bytes alone (the load keeps the shading it read).
void terrain_shade_normal(Heightfield* hf, int32_t i, int32_t j);

// ---- Tile info files --------------------------------------------------------------------------
// Fills the next unused roost type of the tile being read from a "roost" line's value.
int terrain_parse_roost(Heightfield* hf, int32_t tile, int32_t roost_index, const char* value);
// Reads an open "texturelist" stream: one tile a line.
void terrain_read_texturelist(Heightfield* hf, FileStream* stream);
// The transition codes of every tile, from the tiles' names.
void terrain_compute_transitions(Heightfield* hf);

// ---- Terrain files ----------------------------------------------------------------------------
// console_print of a formatted message of up to 1023 characters (paths are cut at 950).
void terrain_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// folder + "/" + name as a new block for mem_free.
char* terrain_file_path(const char* folder, const char* name);
// A picture name read from a track file, interned, when it is a plain "@" data name ("!" may
// come first); otherwise NULL after "<file> warning: ..." (the name could reach any file).
const char* terrain_confined_name(const char* file, const char* name);
// 1 when the grid exponent and spacing are ones the terrain can hold; otherwise says why.
int terrain_grid_in_range(int32_t n, float spacing);
// Allocates heights, the quadtree bits and errors for the grid set, and starts the error pass.
void terrain_allocate_grid(Heightfield* hf);
// Fills hf from the files of folder up to the tile map, without any GL call. 1, or 0 with hf
// left to be freed.
int terrain_read_files(Heightfield* hf, const char* folder);
// Reads the "decals" file into records (names and placement only); 1 also when it is missing.
int terrain_read_decals(Heightfield* hf, const char* folder);
// Makes the GL resources of a read terrain for the requested path (needs the context); the
// decals' pictures come after, with the decals.
int terrain_create_gl_resources(Heightfield* hf, int32_t requested_path);
// The pictures of the decals read, by the render path chosen (needs the context).
void terrain_load_decal_pictures(Heightfield* hf);

// ---- Ground mesh ------------------------------------------------------------------------------
// Quadtree node (level, x, z): level L has 2^L x 2^L nodes; its index counts level by level.
static inline int32_t terrain_node_index(int32_t level, int32_t x, int32_t z) {
    return (int32_t)((((int64_t)1 << (2 * level)) - 1) / 3) + (z << level) + x;
}
// Origin of a 4 x 4 window of units 2^(k+1) height cells wide, units a side, around the cell;
// -1 when the level has fewer than four units and so no window.
int32_t terrain_window_origin(int32_t cell, int32_t k, int32_t units);
// The viewer's height-grid cell from view_position: the mesh and the textures use this one.
void terrain_viewer_cell(const Heightfield* hf, int32_t* cell_x, int32_t* cell_z);

// The resumable pass of node activation distances; 1 when complete for height_revision, 0 when
// the budget ran out first (at least one row of one triangle is always done).
int terrain_update_lod_errors(Heightfield* hf, int32_t budget);

// Where the fans of the drawing go: GL immediate mode, GL arrays, or a test's recorder.
struct GroundFanSink {
    void* context;
    // The textures of detail level (0..5, 6 base block) for the fans that follow.
    void (*bind)(void* context, const Heightfield* hf, TextureId colour, TextureId normal,
                 TextureId spec, int32_t level);
    // One triangle fan, centre first: count vertices of x, y, z and texture u, v.
    void (*fan)(void* context, const float* xyz, const float* uv, int32_t count);
};
// The arrays of one fan (centre and at most nine ring vertices), which the GL array path points
// its vertex, texture-coordinate and colour arrays at.
extern float ground_fan_xyz[30];
extern float ground_fan_uv[20];
extern uint8_t ground_fan_rgba[40];

// Steps of terrain_draw that need no GL: the viewer cell, view octant and active nodes.
void terrain_activate_nodes(Heightfield* hf);
// Activates the node when the viewer is within its activation distance, then its children.
void terrain_balance_node(Heightfield* hf, int32_t level, int32_t x, int32_t z);
// Activation, then every fan of the ground into sink, then the frame count.
void terrain_draw_ground(Heightfield* hf, const GroundFanSink* sink);
// One active node: culled, or its fan, or its children and the fan pieces between them.
void terrain_draw_node(Heightfield* hf, const GroundFanSink* sink, int32_t level, int32_t x,
                       int32_t z);
// Binds the node's texture at detail level unless the bind cache holds it already.
void terrain_bind_block_texture(Heightfield* hf, const GroundFanSink* sink, int32_t level,
                                int32_t x, int32_t z, int32_t detail);
// Fills the fan arrays for ring positions first .. first + count - 1 of the node; the number of
// vertices (centre included), 0 when count < 1.
int32_t terrain_build_fan(Heightfield* hf, int32_t level, int32_t x, int32_t z, int32_t first,
                          int32_t count, int32_t detail);
// The two GL sinks' fan calls.
void terrain_emit_fan_immediate(void* context, const float* xyz, const float* uv, int32_t count);
void terrain_emit_fan_array(void* context, const float* xyz, const float* uv, int32_t count);

// ---- Decals -----------------------------------------------------------------------------------
// Half extents in feet of the decal's axis-aligned footprint box.
void terrain_decal_box(const Decal* decal, float* half_x, float* half_z);

// ---- Ground textures --------------------------------------------------------------------------
// 1 when the renderer needs large decal quads split (set by the first texture update), -1 before.
extern int32_t ati_workaround;
// 1 once "Framebuffer error" was printed for the terrain loaded; the texture creation clears it.
extern int32_t framebuffer_error_reported;

// Composes one square of tile cells (first cell x, z, side d) into its pictures: colour and,
// with terrain normals, normal and specular (0 where there is none). The scheduler calls the
// compositor through this record so that tests can watch its choices.
struct GroundCompositor {
    void (*compose_square)(Heightfield* hf, const TextureId pictures[3], int32_t x, int32_t z,
                           int32_t d);
};
extern const GroundCompositor ground_real_compositor;
extern const GroundCompositor* ground_compositor; // the real one unless a test swaps it

// Stales the base blocks and detail slots over height cells x0..x1 by z0..z1 (ends included):
// a texture up to date takes frame_count, one already stale keeps its first stamp.
void terrain_stale_cells(Heightfield* hf, int32_t x0, int32_t z0, int32_t x1, int32_t z1);
// Uploads up to count dirty shading pieces (paths 2 and 3 only), staling the textures over them.
void terrain_upload_shading_pieces(Heightfield* hf, int32_t count);
// Creates every ground texture with its chequered placeholder and marks the blocks never drawn.
int terrain_create_lod_textures(Heightfield* hf);
// One ground texture of block_texture_size with a chequer of check texels at brightness; 0 if
// the upload failed.
TextureId terrain_create_placeholder_texture(Heightfield* hf, int32_t check, int32_t brightness);
// The texels of shading piece (column pc, row pr) from the shading (or the normal map with
// terrain normals) into texels; its sides into width and height.
void terrain_fill_shading_piece(const Heightfield* hf, int32_t pc, int32_t pr, uint8_t* texels,
                                int32_t* width, int32_t* height);

// Path 1: composes the square into the first Q x Q x 3 bytes of scratch_pixels (no GL).
void terrain_soft_compose_block(Heightfield* hf, int32_t x, int32_t z, int32_t d);
// Path 1: composes the square and sends it into texture t with its mip levels.
void terrain_soft_render_block(Heightfield* hf, TextureId t, int32_t x, int32_t z, int32_t d);
// The next mip level (side / 2) of an RGB level of side texels: the mean of each 2 x 2 block.
void terrain_soft_next_mip(const uint8_t* level, int32_t side, uint8_t* next);

// Decal and shading spans over an RGB row: texture coordinates in 16.16 fixed point, decal
// pictures RGBA w x h. Plain integer variants and the packed-integer ones (used with
// mmx_available); the two round differently.
void blend_span_nearest(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w, int32_t h,
                        int32_t u, int32_t v, int32_t du, int32_t dv);
void blend_span_bilinear(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w, int32_t h,
                         int32_t u, int32_t v, int32_t du, int32_t dv);
void modulate_span(uint8_t* dest, int32_t count, const uint8_t* shading, int32_t size, int32_t u,
                   int32_t v, int32_t du);
void mmx_blend_span_nearest(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w,
                            int32_t h, int32_t u, int32_t v, int32_t du, int32_t dv);
void mmx_blend_span_bilinear(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w,
                             int32_t h, int32_t u, int32_t v, int32_t du, int32_t dv);
void mmx_modulate_span(uint8_t* dest, int32_t count, const uint8_t* shading, int32_t size,
                       int32_t u, int32_t v, int32_t du);

// Paths 2 and 3: the render target and projection of one picture.
void terrain_begin_block_render(Heightfield* hf, TextureId t, int32_t x, int32_t z, int32_t d);
void terrain_gl_render_block(Heightfield* hf, int32_t x, int32_t z, int32_t d);
void terrain_gl_render_normal_block(Heightfield* hf, int32_t x, int32_t z, int32_t d);
void terrain_gl_render_spec_block(Heightfield* hf, int32_t x, int32_t z, int32_t d);
// Decals over the square; kind 0 colour, 1 normal, 2 specular picture.
void terrain_gl_draw_block_decals(Heightfield* hf, int32_t x, int32_t z, int32_t d, int32_t kind);
// Binds the shading piece holding samples sx, sz (side ss) and maps -1..1 onto them on the
// current matrix.
void terrain_gl_bind_shading_piece(Heightfield* hf, int32_t sx, int32_t sz, int32_t ss);
// Paths 2 and 3: one picture of a square from begin to finish (copy or mipmaps).
void terrain_gl_compose_picture(Heightfield* hf, TextureId t, int32_t kind, int32_t x, int32_t z,
                                int32_t d);
