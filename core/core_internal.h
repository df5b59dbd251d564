// Private to core/: calls shared by the files of the core services, never by other subsystems.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include "core/core.h"

// ---- Core helpers ---------------------------------------------------------------------------
// Forgets the tracking decision and every entry, as at program start. For tests that run a
// forked child after the parent has already allocated.
void mem_reset_tracking(void);

// ---- File layer: index and archives ---------------------------------------------------------
// One indexed file or archive member.
struct FileIndexEntry {
    char* alloc;      // what this entry owns and frees: the loose file's path or the member's name
    const char* path; // the file holding the data: the loose file or the ".saf" archive
    const char* name; // relative to the root, no "@"
    uint32_t offset;  // of the data inside path (0 for loose files)
    int32_t size;     // bytes of data
    int32_t priority; // lower wins: root number, or root count + archive ordinal
};

struct FileIndex {
    GrowableArray entries; // FileIndexEntry, sorted by compare_file_index_entries
    int32_t built;
    const char** unique_names; // NULL-ended, one per distinct name, in index order
};
extern FileIndex file_index;

// Count of search roots (builds the list on first use).
int32_t search_root_count(void);
// Frees the roots; the next use builds them again from the environment.
void free_search_roots(void);
// Makes every folder along path (each prefix ending before a slash); errors are ignored.
void make_folders_along(const char* path);
// Case-insensitive (A-Z only) name order, then priority: the winner of a name sorts first.
int compare_file_index_entries(const void* a, const void* b);
// Case-insensitive name compare used by the index.
int compare_index_names(const char* a, const char* b);
// The first (winning) entry of name without "@", or -1.
int32_t file_index_find(const GrowableArray* entries, const char* name);
// Adds the members of the archive at entry archive_index with the given priority; 0 and nothing
// added when the archive cannot be opened or its header is broken.
int read_data_archive(GrowableArray* entries, int32_t archive_index, int32_t priority);
// The game-data check against a given digest text (check_game_data passes the built-in one).
int check_game_data_against(const char* expected_hex);
// The working-set range tune_working_set would ask for; 0 below 64 MiB of physical memory.
int working_set_range(uint64_t physical_bytes, uint32_t* minimum, uint32_t* maximum);

// ---- File layer: streams --------------------------------------------------------------------
constexpr uint32_t STREAM_INPUT_BYTES = 16384;
constexpr uint32_t STREAM_WINDOW_BYTES = 1024;
constexpr int32_t STREAM_NO_LIMIT = 0x7FFFFFFF; // limit of loose files and decoded gzip data

struct FileStream {
    FILE* file;        // the loose file or the archive
    uint32_t start;    // data offset inside file
    uint32_t limit;    // bytes that may be delivered
    uint32_t position; // bytes delivered so far
    int32_t pushed;    // the formatted reader's look-ahead, -1 when none
    int32_t gzip;      // 1 when the data is decoded while reading
    uint32_t raw_limit;
    uint32_t raw_used;
    int32_t at_end; // compressed data ended (end seen, no input, or damage)
    z_stream inflater;
    uint8_t input[STREAM_INPUT_BYTES];
    uint8_t window[STREAM_WINDOW_BYTES];
    uint8_t* window_read; // next decoded byte not yet delivered
};

// fopen(path, "rb") of a regular file only; NULL for folders, pipes and devices.
FILE* open_regular_file(const char* path);
// 1 when mode reads only ("r" and no "+").
int stream_mode_reads(const char* mode);
// Parses the gzip header in the first chunk and starts a raw inflate; 0 when it is not gzip.
int stream_begin_gzip(FileStream* stream);
// Up to count decoded bytes into buffer; fewer only at the end or at damage.
int32_t stream_inflate_read(FileStream* stream, uint8_t* buffer, int32_t count);
// The next byte from the source, ignoring the pushed-back character; -1 at the end.
int stream_take_byte(FileStream* stream);

// ---- Formatted reading ----------------------------------------------------------------------
enum {
    SCAN_SHORT = 1,     // "h"
    SCAN_LONG = 2,      // "l"
    SCAN_LONG_LONG = 4, // "ll", "L", "q"
};

// Scanner state of one stream_scanf call: the stream and the characters consumed so far.
struct ScanCursor {
    FileStream* stream;
    int32_t consumed;
};
// The next character without consuming it (-1 at the end).
int scan_peek(ScanCursor* cursor);
// Consumes the peeked character.
void scan_consume(ScanCursor* cursor);
// One integer; stores through the next argument unless suppressed. 1, 0 no digits, -1 at end.
int stream_scan_integer(ScanCursor* cursor, va_list* args, int base, int32_t width, int flags,
                        int suppress);
// One number; stores float, double or long double by flags. 1, 0 no number, -1 at end.
int stream_scan_float(ScanCursor* cursor, va_list* args, int32_t width, int flags, int suppress);

// ---- Images and textures (internal) ---------------------------------------------------------
// Walks a chain: the pixels of the level after the one at level (width x height), and the
// next level's sides (halved, at least 1).
MipChainImage* mip_next_level(MipChainImage* level, int32_t* width, int32_t* height,
                              int32_t bytes_per_pixel);
// A fresh chain of width x height (sides checked by the caller), from xmalloc.
MipChainImage* mip_chain_alloc(int32_t width, int32_t height, int32_t bytes_per_pixel);
// 1 when both sides lie within 1..IMAGE_MAX_SIDE.
int image_sides_valid(int32_t width, int32_t height);
// A picture's notes (its PNG text chunks, its ".info" side file) hold a few short keys; any
// single allocation libpng makes, and the side file, are bounded by these.
enum { IMAGE_CHUNK_MAX = 1 << 20, IMAGE_INFO_FILE_MAX = 1 << 16 };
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
// ---- Models ---------------------------------------------------------------------------------
// Largest counts a model part may declare; anything above is a broken file, not a model.
enum { MODEL_MAX_VERTICES = 1 << 20, MODEL_MAX_TRIANGLES = 1 << 21 };
// 1 when a part is drawn from a display list compiled at load (static parts, or every part
// when the shaders skin and reflect).
int model_part_wants_display_list(const Model* part);
// The GL step of a load: compiles the display lists of every part that wants one. Does nothing
// without a window, so models load in tests and tools that have no GL context.
void model_compile_display_lists(Model* model);
// Reads the "_lod<k>" siblings of an "@" name and links them into the model's LOD chain.
void model_attach_lods(Model* model, const char* name);
// The model to draw for a position: the base model or the LOD model its distance selects.
Model* model_choose_lod(Model* model, const float position[3]);
// The reflection map coordinates of a part for the CPU path (shaders off).
void model_compute_reflection_uvs(Model* part, const float eye[3], const float position[3],
                                  const float rotation[9]);

// ---- Fonts and text -------------------------------------------------------------------------
// Lays out a font from its RGBA picture (level 0 at least): cells from the marker pixels, then
// the markers made transparent. The pixels stay the caller's.
void font_layout(Font* font, uint8_t* pixels, int32_t width, int32_t height, const char* charset);
// Empties a font: no texture, no pixels, no rectangles, every advance 2/3.
void font_clear(Font* font);
// The RGBA chain of a number plate, before upload (mem_free it); NULL for impossible sizes.
MipChainImage* number_plate_pixels(const char* text, int32_t width, int32_t height,
                                   const uint8_t background[3], const uint8_t foreground[3]);
// Bytes of the escape sequence starting at the ESC of text (the text may end inside it).
int32_t text_escape_length(const char* text);
// The flags after one escape sequence of length bytes.
int32_t text_apply_escape(const char* sequence, int32_t length, int32_t flags);
// The 16-entry colour palette.
extern const float text_palette[16][4];
// The colour of a glyph drawn with these flags and the caller's colour.
void text_glyph_colour(int32_t flags, const float caller[4], float out[4]);
// The width of the last line of text with a font's advances.
float text_width_in_font(const Font* font, const char* text);

enum { TEXT_BATCH_QUADS = 256 };
// Quads queued for one draw call: 4 corners a quad.
struct TextQuadBatch {
    int32_t count;
    float positions[TEXT_BATCH_QUADS * 4 * 3];
    float texcoords[TEXT_BATCH_QUADS * 4 * 2];
    float colours[TEXT_BATCH_QUADS * 4 * 4];
};
// Walks text as draw_text_flags does and hands each full batch, and the last one, to flush.
void text_layout(const Font* font, const char* text, const float colour[4], int32_t flags,
                 void (*flush)(const TextQuadBatch* batch, void* context), void* context);
// The indices of count quads, two triangles each.
void text_quad_indices(uint32_t* indices, int32_t count);

// ---- Widget kit -----------------------------------------------------------------------------
// Where a menu page's frame lands: the GL translation and uniform scale of the page, the pen
// origin in units from the screen's top left and the pixels per unit.
struct UiPageLayout {
    float translate[3];
    float gl_scale;
    float origin[2];
    float scale[2];
};
void ui_page_layout(float height, float x, float y, float half_width, float half_height,
                    int32_t pixel_width, int32_t pixel_height, UiPageLayout* layout);
// Case-insensitive search for needle in text: the last match when last is set, else the first;
// NULL when there is none.
const char* ui_find_text(const char* text, const char* needle, int last);
// The screen rectangle of a widget of width w at the pen.
void ui_widget_rect(const float origin[2], const float scale[2], float width, UiRect* rect);

// ---- Title and progress screen ----------------------------------------------------------------
// The bookkeeping of one drawn progress frame: the time since the last frame against the
// slowest step, then message becomes the step now running.
void progress_note_frame(const char* message, double now, double after);
// The spinner text for message when a spinner frame is due at now (and advances the phase);
// 0 when the last spinner frame is too recent.
int progress_spinner_text(const char* message, double now, char* out, int32_t size);
