// Private to core/: calls shared by the files of the core services, never by other subsystems.
#pragma once

#include <stddef.h>
#include <string.h>

#include "core/core.h"

// ---- Core helpers ---------------------------------------------------------------------------
// Forgets the tracking decision and every entry, as at program start. For tests that run a
// forked child after the parent has already allocated.
void mem_reset_tracking(void);

// ---- Images and textures (internal) ---------------------------------------------------------
// Walks a chain: the pixels of the level after the one at level (width x height), and the
// next level's sides (halved, at least 1).
MipChainImage* mip_next_level(MipChainImage* level, int32_t* width, int32_t* height,
                              int32_t bytes_per_pixel);
// A fresh chain of width x height (sides checked by the caller), from xmalloc.
MipChainImage* mip_chain_alloc(int32_t width, int32_t height, int32_t bytes_per_pixel);
// 1 when both sides lie within 1..IMAGE_MAX_SIDE.
int image_sides_valid(int32_t width, int32_t height);
// Reads "%d" after any "#" comment lines; 1 with a value of 0 or more, else 0.
int read_header_number(FileStream* stream, int32_t* value);
// Reads the file's first word with "%15s" into word[16]; 0 when there is none.
int read_magic_word(FileStream* stream, char word[16]);

// libpng's I/O callbacks over the FileStream given to libpng as its I/O pointer.
struct png_struct_def;
void png_read_from_stream(png_struct_def* png, uint8_t* data, size_t length);
void png_write_to_stream(png_struct_def* png, uint8_t* data, size_t length);
void png_flush_stream(png_struct_def* png);
// Appends the content of the side file name + ".info" (when it opens) to a heap text; returns
// the new text (NULL stays NULL when there is no side file).
char* info_append_side_file(char* info, const char* name);
// Rearranges a picture w x H that holds its own levels ("[mip_custom]") into a chain w x (2H/3);
// NULL when the layout does not fit the picture.
MipChainImage* arrange_custom_mips(const MipChainImage* picture, int32_t width, int32_t height,
                                   int32_t bytes_per_pixel, int32_t* level0_height);

// Level 0 resampled by nearest sampling to new sides, with its smaller levels (mean alpha).
MipChainImage* resample_nearest(const MipChainImage* pixels, int32_t width, int32_t height,
                                int32_t bytes_per_pixel, int32_t new_width, int32_t new_height);
// Power-of-two sides of the loaded-texture policy (strictly below) and of the in-memory policy.
int32_t texture_reduced_side(int32_t side);
int32_t image_resampled_side(int32_t side);
int is_power_of_two(int32_t value);
// 1 when every channel of the top level lies within 4 of its bilinear prediction from the next.
int mip_level_is_redundant(const MipChainImage* top, int32_t width, int32_t height,
                           int32_t bytes_per_pixel);
// Steps 2 and 3 of the loaded-texture policy on a power-of-two chain: the level to upload, its
// sides, and how many levels the redundancy test dropped.
const MipChainImage* choose_texture_levels(const MipChainImage* pixels, int32_t* width,
                                           int32_t* height, int32_t bytes_per_pixel,
                                           int32_t levels_to_drop, int32_t* redundant_dropped);
// The RGB border colour: the fullest of 512 colour bins over the edge pixels of level 0.
void texture_border_colour(const MipChainImage* pixels, int32_t width, int32_t height,
                           int32_t bytes_per_pixel, float colour[4]);
// Replaces every level of the bound texture with a frame's chain (all levels down to 1x1).
void texture_replace_levels(const MipChainImage* pixels, int32_t width, int32_t height,
                            int32_t bytes_per_pixel);

// The caches' lookup: the first of count records (each with its name at name_offset) whose
// name equals name exactly or ignoring case (the latter warned); its index or -1.
int32_t find_cached_name(void* const* records, int32_t count, size_t name_offset, const char* name);
// Appends a texture record for a finished load.
void texture_cache_add(TextureId tid, uint32_t bytes, char* info, const char* name);
// 1 when some cached record holds tid.
int texture_cache_holds(TextureId tid);
// The link list: the target a name currently stands for, or NULL.
const char* texture_link_target(const char* name);
// Reads a "LINK" file's target (stream after the word) and loads it.
TextureId texture_load_link(const char* name, FileStream* stream);
// Reads an "ANIM1" file (stream after the word) and uploads its first step; 0 when broken.
TextureId texture_load_animation(FileStream* stream, int32_t flags, int32_t* width,
                                 int32_t* height);
// Frees the animations whose texture is no longer cached; with all, also the list.
void texture_purge_animations(int32_t all);
// Frees the link list (shutdown).
void texture_free_links(void);
// Frees what the image cache holds beyond the current generation (all: everything).
void texture_purge_images(int32_t all);

// ---- GL capabilities and shaders (internal) -------------------------------------------------
// Fetches every entry point of gl_ext from the current context's driver.
void gl_load_functions(void);

// One program of the table: its objects (0 when absent) and cached uniform locations.
struct ShaderProgram {
    GLhandleARB program;
    GLhandleARB vertex_shader;
    GLhandleARB fragment_shader;
    GLint nbones_location;
    GLint bone_c_location;
    GLint bone_t_location;
    GLint bone_r_location;
};
extern ShaderProgram shader_programs[SHADER_SLOT_COUNT];
// The sources and build-log label of each slot (slot 0 has none).
struct ShaderSource {
    const char* vertex;
    const char* fragment;
    const char* label;
};
extern ShaderSource shader_sources[SHADER_SLOT_COUNT];
// Compiles and links one program into the three handles; on failure every program of the table
// is deleted and 0 returned.
int gl_build_program(GLhandleARB* program, GLhandleARB* vertex_shader, GLhandleARB* fragment_shader,
                     const char* vertex_source, const char* fragment_source, const char* label);
