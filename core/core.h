// Core services and assets: messages, allocation, strings, sorting, random numbers, digests,
// the file layer, images, textures, models, GL capabilities and shaders, fonts, widgets and the
// progress screen. This is the whole public contract of core/.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/kobl.h"

// ---- Lists ----------------------------------------------------------------------------------
// The program's list record: elements back to back; created at capacity 16, doubled when full.
// The platform's list record, grown through the game's allocator.
typedef KoblArray GrowableArray;

// Sets up an empty list of capacity 16 (fatal when out of memory).
void array_init(GrowableArray* array, int32_t element_size);
// Appends a copy of element (zeros when NULL); 0 when the list could not grow.
int array_append(GrowableArray* array, const void* element);
// Removes element index, moving the later ones down.
void array_remove(GrowableArray* array, int32_t index);
// Frees the elements and leaves an empty list with no storage.
void array_free(GrowableArray* array);

// ---- Frame clock ------------------------------------------------------------------------------
// The main loop's timing. The game clock itself (seconds of game time since start-up) is
// core's game_clock_total, advanced by the shell's main loop every frame; the shell
// writes this record, the HUD reads its frame advances.
enum { ADVANCE_HISTOGRAM_BUCKETS = 8 };
struct FrameClock {
    double dt;          // the tick length, 1/128 s, read by every subsystem
    double stepped;     // simulated time already run as ticks
    double target;      // simulated time to reach
    double last;        // real time of the previous measurement
    double advance_min; // smallest frame advance so far (starts at 1)
    double advance_max; // largest frame advance so far (starts at 0)
    int32_t histogram[ADVANCE_HISTOGRAM_BUCKETS]; // frames by real frame time, in ticks 2^k
    float lock_rate;                              // frames per second of --lock-fps; 0 is off
    int32_t warp;                                 // --warp
};
extern FrameClock frame_clock;

// ---- Command-line options ---------------------------------------------------------------------
// The static settings the command line sets, after the settings file and the values derived
// from the menus; one record for the run. The shell's option matcher writes it; the race, the
// renderer and the client read it, so it lives below them all.
struct CommandLineOptions {
    int32_t fugly;            // flat shading
    int32_t no_vertex_arrays; // --novertexarrays
    int32_t roost_frequency;  // roost particles per unit, 0..1000
    int32_t debug_level;      // 0, 1 --debug, 2 --super-debug
    int32_t practice;         // robots ride with the "tester" personality
    int32_t texture_detail;   // top mip levels texture loads drop
    int32_t ground_texture_detail;
    int32_t ground_texture_size; // texels a side of a ground texture, 32..1024
    int32_t ground_mipmaps;
    int32_t terrain_shaders;
    int32_t texture_compression; // 0 "No", 1 "Yes", 2 "Always"
    int32_t shaders;
    int32_t reflections;
    float erode;     // rut depth 0..100
    float detail;    // vertical tolerance of the ground mesh
    float lod_bias;  // model level of detail
    float lod_scale; // model level of detail, 1e-6..1e6
    int32_t mmx;
    int32_t learn;     // riding-line files are written only while on
    double fake_lag;   // seconds the network client holds back received datagrams, 0..1
    int32_t fake_loss; // percent of received datagrams dropped, 0..100
    int32_t rotate_lineup;
    int32_t editor;
    int32_t draw_fps, draw_time, draw_ping, draw_speed, draw_render_stats;
    int32_t accurate_skip;
    const char* track_name;     // --track, or NULL
    const char* server_address; // --connect (after the "vantrel:" scheme), or NULL
    const char* password;       // --password, or NULL
    const char* demo_file;      // the plain argument, or NULL
    int32_t print_orientation;
    int32_t window_width; // "Windowed" size; also the settings "xres" and "yres"
    int32_t window_height;
    // Start-up and the main loop only.
    int32_t no_sound;
    int32_t warp;
    float lock_rate;
    const char* record_audio; // file name of --record-audio, or NULL
    int32_t record_video;
    int32_t show_paused; // 1; --hidden-pause clears it
    int32_t hud;         // 1; --hidden-hud clears it
    int32_t colour_bits; // --depth, 16
    int32_t depth_bits;  // --zdepth, 16
    int32_t glfinish;
    float chase_center[3];
};
extern CommandLineOptions command_line_options;

// ---- Settings registry ------------------------------------------------------------------------
enum SettingValueKind {
    SETTING_VALUE_INT,    // int32_t
    SETTING_VALUE_FLOAT,  // float, kept within [lo, hi] when set
    SETTING_VALUE_NUMBER, // UiNumber, kept within its own range when set
    SETTING_VALUE_CHOICE, // UiChoice, its entry index
    SETTING_VALUE_TEXT,   // UiTextField
    SETTING_VALUE_NAME,   // const char*, interned when set
};
// Adds (or replaces, for the same key and kind) one entry; a key may name a choice and a name
// at once (the "Track" choice and the start track). The target stays the caller's.
void register_setting(const char* key, SettingValueKind kind, void* target, double lo, double hi);
// Forgets every entry (tests, and the menus before they register again).
void clear_setting_registry(void);
// The values the menus hold, by their settings-file keys, for every subsystem: the menus register
// their widgets and plain values here when they start (and again at every reset of the
// settings), so a subsystem below the menus reads a setting without knowing the menus. Numbers
// ("fov", "volume", "comp_volume", "minutes", "laps", "ground_detail", "ground_texture_detail",
// "model_detail", "model_texture_detail", "roost_density", ...); choices as entry indices
// ("video_mode", "skill", "record", "ground_texture_dim", "ground_mipmaps", "texture_compress",
// "reflections", "use_shader", "render_texture", and "track", the "Track" choice over the track
// list); texts ("track": the start track of the settings file, "server_name"). 0, or "", for a key
// that names none.
double get_setting_number(const char* key);
// Clamped to the number's range; a value that is not finite is refused.
void set_setting_number(const char* key, double value);
int32_t get_setting_choice(const char* key);
void set_setting_choice(const char* key, int32_t index);
const char* get_setting_text(const char* key);
// Copies the text in, cut to the field's length (127 characters for "server_name").
void set_setting_text(const char* key, const char* text);

// ---- Core helpers ---------------------------------------------------------------------------
// The program's in-place sort. Not stable; the order of equal elements is part of a race's
// repeatability, so every sort in the game goes through it.
void heapsort(void* base, int32_t count, int32_t element_size,
              int (*compare)(const void* a, const void* b));

// The on-screen message ring: 1000 lines of at most 127 characters.
enum { CONSOLE_LINES = 1000, CONSOLE_LINE_BYTES = 128 };
struct ConsoleRing {
    char lines[CONSOLE_LINES][CONSOLE_LINE_BYTES];
    int32_t next_line;
    int32_t overlay_count;
    double overlay_until;
};
extern ConsoleRing console_ring;
// Cap of the overlay's line count (setting "message_lines").
extern int32_t message_lines;
// Game time in seconds since start-up (advanced by the main loop's frames).
extern double game_clock_total;

// The one routine for user-visible messages: the log and the console ring. The text is data,
// never a format.
void console_print(const char* text);
// printf-style convenience over console_print: the log gets the whole text, the ring its start.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Empties every line of the ring.
void console_clear(void);

// Allocation with optional tracking (VT_CHECK_ALLOC).
void* mem_alloc(uint32_t size);
void* mem_realloc(void* block, uint32_t size);
void mem_free(void* block);
// Lists the live tracked blocks on standard error, oldest first.
void mem_dump(void);
// Allocation that never returns NULL: closes audio and window, shows "Out of virtual memory",
// exits with status 1.
void* xmalloc(uint32_t size);
// The fatal out-of-memory path of xmalloc, for callers whose allocation failed elsewhere.
[[noreturn]] void fatal_out_of_memory(void);
// The shell registers a function that closes its audio driver and window; the fatal path calls
// it before the message box, so the display is free and the sound stops.
void set_fatal_cleanup(void (*cleanup)(void));

// The single stored copy of a string; compare interned strings by pointer.
const char* intern_string(const char* text);

// The program's one MT19937 generator.
void seed_random(uint32_t seed);
uint32_t next_random(void);

// ---- RIPEMD-160 and digest helpers ----------------------------------------------------------
struct Ripemd160Context {
    uint32_t chain[5];
    uint8_t digest[20];
    uint32_t byte_count_low;
    uint32_t byte_count_high;
    uint8_t block[64];
    int32_t block_used;
};
Ripemd160Context* ripemd160_init(Ripemd160Context* context);
void ripemd160_update(Ripemd160Context* context, const void* bytes, uint32_t count);
// Pads and writes the 20 digest bytes into context->digest.
void ripemd160_final(Ripemd160Context* context);
void ripemd160_compress(Ripemd160Context* context, const uint32_t words[16]);
// 1 when the 40 hexadecimal digits (either case) spell the 20 digest bytes.
int digest_equals_hex(const char* hex, const uint8_t digest[20]);
// name with old_suffix replaced by new_suffix, as a new block for mem_free; NULL when name does
// not end with old_suffix.
char* replace_suffix(const char* name, const char* old_suffix, const char* new_suffix);

// ---- Files: search roots, index and archives --------------------------------------------------
// Data files are named "@" + a path relative to the data tree. Root 0 is the per-user folder
// (where every write goes), root 1 VT_HOME or the executable's folder.

// Search root i ("/"-ended), or NULL past the last; the list is made on the first call.
const char* get_search_root(int32_t root);
// a and b joined as a new mem_alloc text, backslashes made slashes, slash runs collapsed.
char* join_path(const char* a, const char* b);
// Indexes every file under the roots and every ".saf" member once per run; 0 when out of memory.
int build_file_index(void);
// Every distinct data-file name (no "@"), NULL-ended, in index order; owned by the file layer.
const char** list_all_files(void);
// "name -> path" of index entry index, cut to size - 1 characters; 0 when out of range.
int describe_file_entry(int32_t index, char* buffer, int32_t size);
// Atomically renames source over target ("@" names land in root 0); 1 when target has it now.
int replace_file(const char* source, const char* target);
// Creates the per-user folder and shows it in the desktop's file browser (--open-home).
void open_home_folder(void);
// First call at start-up: makes the per-user folder, starts its lastlog.txt, then 1 when a
// genuine "zzzz.saf" is found in a root. Built with the accepted digest into the game (its
// library is made after the data, tools/game_data_expected.cpp), not into core.
int check_game_data(void);
// The digest (40 hex digits) of the first MiB of the accepted "zzzz.saf"; set by the build.
extern const char game_data_digest_hex[];
// RIPEMD-160 of the first MiB (or all) of a regular file, as the game-data check takes it.
int digest_file_head(const char* path, uint8_t digest[20]);
// Called at each track load; there is no working-set control on Linux, so it only logs.
void tune_working_set(void);
// At exit ("Freeing file list"): frees the roots and the index.
void free_file_index(void);
// 1 when a name from outside (server, demo, track file) is a plain "@" data name: no "..",
// no absolute part, no backslash. Check before opening any such name.
int is_safe_data_name(const char* name);

// ---- File streams and gzip ------------------------------------------------------------------
// An open data file: a loose file, an archive member read in place, or gzip data decoded on the
// fly. Opaque; used only through the stream_ calls.
struct FileStream;

// Opens an "@" name (roots, then the index) or a plain path; modes "rb" and "wb"; NULL if not.
FileStream* stream_open(const char* name, const char* mode);
// Ends decoding, closes the file and frees the stream; 1 when every write reached the file.
int stream_close(FileStream* stream);
// The next byte 0..255, or -1 at the end of the data.
int stream_getc(FileStream* stream);
// One line of at most size - 1 bytes, newline kept, NUL-ended; NULL when nothing was read.
char* stream_gets(FileStream* stream, char* buffer, int32_t size);
// Up to count bytes into buffer; the number stored (0 at the end of the data).
int32_t stream_read(FileStream* stream, void* buffer, int32_t count);
// Positions plain (not gzip) data at offset; 0 when impossible (gzip, or offset past the data).
int stream_seek(FileStream* stream, uint32_t offset);
// Writes one byte; 1 when written.
int stream_putc(FileStream* stream, int character);
// Writes text unchanged, no line end added; fputs's result.
int stream_puts(FileStream* stream, const char* text);
// Writes count bytes; the number written.
int32_t stream_write(FileStream* stream, const void* data, int32_t count);
// Formatted write; vfprintf's result.
int stream_printf(FileStream* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Pushes written data to the file; 0 on success.
int stream_flush(FileStream* stream);
// Pushes written data to the disk itself (before a file replaces another); 1 on success.
int stream_sync(FileStream* stream);

// ---- Formatted reading ----------------------------------------------------------------------
// The program's own scanf over a stream, locale-free; the next unread character stays available
// to the other stream_ readers. Not the standard scanf: "l"/"ll" leave integers 32-bit, "%f"
// stores float ("l" double, "L"/"q"/"ll" long double), "%x" takes no "0x". Returns the count
// of values assigned, or -1 on a literal mismatch or end of input before any value.
int stream_scanf(FileStream* stream, const char* format, ...);
// The keyword files' line test: the text after keyword when the line (after leading space)
// starts with it as a whole word; NULL otherwise.
const char* text_after_keyword(const char* line, const char* keyword);

// ---- Images ---------------------------------------------------------------------------------
// A picture with all its mip levels in one block: level 0 (rows top first, 3 or 4 bytes a pixel,
// no padding), then each smaller level (sides halved, at least 1) down to 1x1. Width, height and
// bytes per pixel travel beside the pointer; the block is freed with mem_free.
typedef uint8_t MipChainImage;

// Largest side any image reader accepts; bigger headers are refused before allocating.
enum { IMAGE_MAX_SIDE = 16384 };
// Box-filter flag: the smaller level keeps the largest alpha of its block instead of the mean.
enum { MIP_MAX_ALPHA = 1 };

// Bytes of a whole chain for a level 0 of width x height (0 when a side is out of range).
size_t mip_chain_bytes(int32_t width, int32_t height, int32_t bytes_per_pixel);
// Filters one level into the bytes right after it (2x2 blocks, or pairs along a line).
void make_next_mip_level(uint8_t* pixels, int32_t width, int32_t height, int32_t bytes_per_pixel,
                         int32_t flags);
// The pairs filter of an RGBA level one pixel wide or high; writes the next level after it.
void make_mip_row_rgba(uint8_t* pixels, int32_t count, int32_t flags);
// Fills every smaller level of a chain whose level 0 is filled (mean alpha).
void make_mips_rgb(MipChainImage* image, int32_t width, int32_t height);
void make_mips_rgba(MipChainImage* image, int32_t width, int32_t height);
// As make_mips_rgb/rgba with box-filter flags, for any bytes per pixel of 3 or 4.
void make_mips(MipChainImage* image, int32_t width, int32_t height, int32_t bytes_per_pixel,
               int32_t flags);

// PPM after its magic word ("P6" or "P3"): an RGB chain. 1, or 0 with nothing allocated.
int read_ppm(const char* magic, FileStream* stream, MipChainImage** pixels, int32_t* width,
             int32_t* height);
// PGM ("P5" or "P2") from the start of the stream: width x height grey bytes, no levels.
int read_pgm(FileStream* stream, uint8_t** pixels, int32_t* width, int32_t* height);
// The game's own predicted "H6" (RGB) / "H7" (RGBA) image after its magic word, decoded to a
// chain of the wanted 3 or 4 bytes per pixel.
int read_predicted_image(const char* magic, FileStream* stream, int32_t bytes_per_pixel,
                         MipChainImage** pixels, int32_t* width, int32_t* height);
// A PPM or predicted image from the start of the stream, as an RGB chain.
int read_rgb_image(FileStream* stream, MipChainImage** pixels, int32_t* width, int32_t* height);
// A PNG or predicted image by name as RGBA (smaller levels only when the file was RGBA).
int read_rgba_image(const char* name, MipChainImage** pixels, int32_t* width, int32_t* height);
// A PNG texture: an RGB or RGBA chain and its info text (tEXt notes and the ".info" side file,
// NULL when there is none); the caller frees both.
int read_png_texture(const char* name, MipChainImage** pixels, int32_t* width, int32_t* height,
                     int32_t* bytes_per_pixel, char** info);
// A PNG height map as width x height 16-bit grey values (8-bit files widened by 257).
int read_png_gray16(const char* name, uint16_t** values, int32_t* width, int32_t* height);
// Writes a 16-bit grey PNG from values stored top row first. 1 written, 0 failed.
int write_png_gray16(const char* name, const uint16_t* values, int32_t width, int32_t height);
// Writes an 8-bit RGB PNG from pixels stored bottom row first (as the frame buffer reads back).
int write_png_rgb(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
// Writers of the text-headed formats onto an open stream; 1 written, 0 failed.
int write_ppm(FileStream* stream, const uint8_t* rgb, int32_t width, int32_t height);
int write_pgm(FileStream* stream, const uint8_t* grey, int32_t width, int32_t height);
// "H6" for 3 channels, "H7" for 4; pixels top row first.
int write_predicted_image(FileStream* stream, const uint8_t* pixels, int32_t width, int32_t height,
                          int32_t channels);
// 1 when the info text holds the key (a plain substring search); NULL text holds nothing.
int info_has_key(const char* info, const char* key);

// ---- Textures -------------------------------------------------------------------------------
// The OpenGL texture name every part uses for a texture; 0 means none.
typedef uint32_t TextureId;

// Upload flags.
enum {
    UPLOAD_REPEAT_S = 1,   // repeat horizontally, else clamp to the edge
    UPLOAD_REPEAT_T = 2,   // repeat vertically
    UPLOAD_COMPRESS = 4,   // let the driver compress (OpenGL 2 and up)
    UPLOAD_LEVEL0_ONLY = 8 // no mip levels
};

// Running total of texture memory; the race restart zeroes it before a track load.
extern uint32_t texture_memory_bytes;
// Generation of the texture caches; the race restart raises it before each track load.
extern int32_t texture_generation;

// Settings the shell sets and the texture code reads.
extern int32_t texture_detail_levels; // top mip levels that texture loads drop (0..4)
extern int32_t texture_compress;      // 0 "No", 1 "Yes", 2 "Always"
extern int32_t animation_pixel_limit; // pixel limit of an animation frame (65,536)
extern int32_t debug_level;           // 0 normally, 1 "--debug", 2 "--super-debug"

// Creates a texture from a chain; flags above. Needs the GL context.
TextureId upload_texture(const MipChainImage* pixels, int32_t width, int32_t height,
                         int32_t bytes_per_pixel, int32_t flags);
// All levels, clamped: fonts, ground pieces with mip levels.
TextureId upload_texture_with_mips(const MipChainImage* pixels, int32_t width, int32_t height,
                                   int32_t bytes_per_pixel);
// Level 0 only, clamped: shading pieces.
TextureId upload_texture_no_mips(const MipChainImage* pixels, int32_t width, int32_t height,
                                 int32_t bytes_per_pixel);
// The size policy of loaded textures (powers of two, dropped and redundant levels), then upload.
TextureId upload_texture_reduced(const MipChainImage* pixels, int32_t width, int32_t height,
                                 int32_t bytes_per_pixel, int32_t levels_to_drop, int32_t flags,
                                 const char* name);
// The policy of images kept in memory and of animation frames: powers of two and a pixel limit
// (0 = none); may replace *pixels (the old block is freed) and the sides.
void resample_to_power_of_two(MipChainImage** pixels, int32_t* width, int32_t* height,
                              int32_t bytes_per_pixel, int32_t pixel_limit, int32_t levels_to_drop);

// A loaded texture: one record per name in the texture cache.
struct TextureRecord {
    TextureId tid;
    int32_t generation; // 0: loaded before the first track, never purged until shutdown
    uint32_t bytes;     // texture memory its upload took
    char* info;         // its PNG's info text or NULL; owned
    char name[1];       // the name it was loaded under, "!" removed; stored inline
};

// A texture played from a sequence of frames (".seq" files, "ANIM1").
struct AnimationFrame {
    int32_t width;
    int32_t height;
    int32_t bytes_per_pixel;
    MipChainImage* pixels;
};
struct AnimatedTexture {
    TextureId tid;
    int32_t sequence_length;
    int32_t frame_count;
    int32_t current;
    int32_t step_time;
    int32_t loop;
    int32_t start;
    int32_t paused;
    AnimationFrame* frames; // frame_count records, in the same allocation
    int32_t* sequence;      // sequence_length frame indices, in the same allocation
};

// The texture of a name ("@" name or path, "!" in front: never reduce), loaded once and cached.
TextureId texture_load(const char* name);
// An RGBA chain kept in memory for the terrain's composition; owned by the image cache.
int texture_load_image(const char* name, MipChainImage** pixels, int32_t* width, int32_t* height);
// The name a texture was loaded under, or NULL.
const char* texture_name(TextureId tid);
// The info text of a texture's PNG, or NULL.
const char* texture_info(TextureId tid);
// The name of the cached image that owns these pixels, or NULL.
const char* texture_image_name(const MipChainImage* pixels);
// Shows the due frame of every running animation (the renderer passes the race tick).
void texture_update_animations(int32_t time);
// (Re)starts the animation of a texture at the given time; nothing for a still texture.
void texture_start_animation(TextureId tid, int32_t time);
// Pauses the animation of a texture on the frame shown.
void texture_stop_animation(TextureId tid);
// After a track load (0): frees what the new generation did not use; at shutdown (1): all.
void texture_purge(int32_t all);
// Fills paths ("@" names, NULL first) and display names ("default" first) of the ".png" textures
// whose base name begins with prefix.
void list_texture_choices(GrowableArray* paths, GrowableArray* names, const char* prefix);

// ---- GL capabilities and shaders ------------------------------------------------------------
// What the driver offers, detected once after the context exists.
struct GlCapabilities {
    const char* vendor;
    const char* renderer;
    const char* version;
    const char* extensions;
    int32_t version_major;
    int32_t version_minor;
    int32_t has_multitexture;
    int32_t has_vertex_shader;
    int32_t has_fragment_shader;
    int32_t has_generate_mipmap;
    int32_t has_framebuffer_object;
    int32_t texture_units;
};
extern GlCapabilities gl_capabilities;

// The extension entry points of multitexture, framebuffer objects, shader objects and vertex
// attributes, fetched by name from the driver; NULL where it exports none. Call them through
// gl_ext (gl_ext.ActiveTextureARB(...)); test the capability flags, never the pointers.
#define GL_EXT_ENTRY_POINTS(X)                                                                     \
    X(PFNGLACTIVETEXTUREARBPROC, ActiveTextureARB)                                                 \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, ClientActiveTextureARB)                                     \
    X(PFNGLMULTITEXCOORD1DARBPROC, MultiTexCoord1dARB)                                             \
    X(PFNGLMULTITEXCOORD1DVARBPROC, MultiTexCoord1dvARB)                                           \
    X(PFNGLMULTITEXCOORD1FARBPROC, MultiTexCoord1fARB)                                             \
    X(PFNGLMULTITEXCOORD1FVARBPROC, MultiTexCoord1fvARB)                                           \
    X(PFNGLMULTITEXCOORD1IARBPROC, MultiTexCoord1iARB)                                             \
    X(PFNGLMULTITEXCOORD1IVARBPROC, MultiTexCoord1ivARB)                                           \
    X(PFNGLMULTITEXCOORD1SARBPROC, MultiTexCoord1sARB)                                             \
    X(PFNGLMULTITEXCOORD1SVARBPROC, MultiTexCoord1svARB)                                           \
    X(PFNGLMULTITEXCOORD2DARBPROC, MultiTexCoord2dARB)                                             \
    X(PFNGLMULTITEXCOORD2DVARBPROC, MultiTexCoord2dvARB)                                           \
    X(PFNGLMULTITEXCOORD2FARBPROC, MultiTexCoord2fARB)                                             \
    X(PFNGLMULTITEXCOORD2FVARBPROC, MultiTexCoord2fvARB)                                           \
    X(PFNGLMULTITEXCOORD2IARBPROC, MultiTexCoord2iARB)                                             \
    X(PFNGLMULTITEXCOORD2IVARBPROC, MultiTexCoord2ivARB)                                           \
    X(PFNGLMULTITEXCOORD2SARBPROC, MultiTexCoord2sARB)                                             \
    X(PFNGLMULTITEXCOORD2SVARBPROC, MultiTexCoord2svARB)                                           \
    X(PFNGLMULTITEXCOORD3DARBPROC, MultiTexCoord3dARB)                                             \
    X(PFNGLMULTITEXCOORD3DVARBPROC, MultiTexCoord3dvARB)                                           \
    X(PFNGLMULTITEXCOORD3FARBPROC, MultiTexCoord3fARB)                                             \
    X(PFNGLMULTITEXCOORD3FVARBPROC, MultiTexCoord3fvARB)                                           \
    X(PFNGLMULTITEXCOORD3IARBPROC, MultiTexCoord3iARB)                                             \
    X(PFNGLMULTITEXCOORD3IVARBPROC, MultiTexCoord3ivARB)                                           \
    X(PFNGLMULTITEXCOORD3SARBPROC, MultiTexCoord3sARB)                                             \
    X(PFNGLMULTITEXCOORD3SVARBPROC, MultiTexCoord3svARB)                                           \
    X(PFNGLMULTITEXCOORD4DARBPROC, MultiTexCoord4dARB)                                             \
    X(PFNGLMULTITEXCOORD4DVARBPROC, MultiTexCoord4dvARB)                                           \
    X(PFNGLMULTITEXCOORD4FARBPROC, MultiTexCoord4fARB)                                             \
    X(PFNGLMULTITEXCOORD4FVARBPROC, MultiTexCoord4fvARB)                                           \
    X(PFNGLMULTITEXCOORD4IARBPROC, MultiTexCoord4iARB)                                             \
    X(PFNGLMULTITEXCOORD4IVARBPROC, MultiTexCoord4ivARB)                                           \
    X(PFNGLMULTITEXCOORD4SARBPROC, MultiTexCoord4sARB)                                             \
    X(PFNGLMULTITEXCOORD4SVARBPROC, MultiTexCoord4svARB)                                           \
    X(PFNGLISRENDERBUFFEREXTPROC, IsRenderbufferEXT)                                               \
    X(PFNGLBINDRENDERBUFFEREXTPROC, BindRenderbufferEXT)                                           \
    X(PFNGLDELETERENDERBUFFERSEXTPROC, DeleteRenderbuffersEXT)                                     \
    X(PFNGLGENRENDERBUFFERSEXTPROC, GenRenderbuffersEXT)                                           \
    X(PFNGLRENDERBUFFERSTORAGEEXTPROC, RenderbufferStorageEXT)                                     \
    X(PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC, GetRenderbufferParameterivEXT)                       \
    X(PFNGLISFRAMEBUFFEREXTPROC, IsFramebufferEXT)                                                 \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, BindFramebufferEXT)                                             \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, DeleteFramebuffersEXT)                                       \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, GenFramebuffersEXT)                                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, CheckFramebufferStatusEXT)                               \
    X(PFNGLFRAMEBUFFERTEXTURE1DEXTPROC, FramebufferTexture1DEXT)                                   \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, FramebufferTexture2DEXT)                                   \
    X(PFNGLFRAMEBUFFERTEXTURE3DEXTPROC, FramebufferTexture3DEXT)                                   \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, FramebufferRenderbufferEXT)                             \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC, GetFramebufferAttachmentParameterivEXT)     \
    X(PFNGLGENERATEMIPMAPEXTPROC, GenerateMipmapEXT)                                               \
    X(PFNGLDELETEOBJECTARBPROC, DeleteObjectARB)                                                   \
    X(PFNGLGETHANDLEARBPROC, GetHandleARB)                                                         \
    X(PFNGLDETACHOBJECTARBPROC, DetachObjectARB)                                                   \
    X(PFNGLCREATESHADEROBJECTARBPROC, CreateShaderObjectARB)                                       \
    X(PFNGLSHADERSOURCEARBPROC, ShaderSourceARB)                                                   \
    X(PFNGLCOMPILESHADERARBPROC, CompileShaderARB)                                                 \
    X(PFNGLCREATEPROGRAMOBJECTARBPROC, CreateProgramObjectARB)                                     \
    X(PFNGLATTACHOBJECTARBPROC, AttachObjectARB)                                                   \
    X(PFNGLLINKPROGRAMARBPROC, LinkProgramARB)                                                     \
    X(PFNGLUSEPROGRAMOBJECTARBPROC, UseProgramObjectARB)                                           \
    X(PFNGLVALIDATEPROGRAMARBPROC, ValidateProgramARB)                                             \
    X(PFNGLUNIFORM1FARBPROC, Uniform1fARB)                                                         \
    X(PFNGLUNIFORM2FARBPROC, Uniform2fARB)                                                         \
    X(PFNGLUNIFORM3FARBPROC, Uniform3fARB)                                                         \
    X(PFNGLUNIFORM4FARBPROC, Uniform4fARB)                                                         \
    X(PFNGLUNIFORM1IARBPROC, Uniform1iARB)                                                         \
    X(PFNGLUNIFORM2IARBPROC, Uniform2iARB)                                                         \
    X(PFNGLUNIFORM3IARBPROC, Uniform3iARB)                                                         \
    X(PFNGLUNIFORM4IARBPROC, Uniform4iARB)                                                         \
    X(PFNGLUNIFORM1FVARBPROC, Uniform1fvARB)                                                       \
    X(PFNGLUNIFORM2FVARBPROC, Uniform2fvARB)                                                       \
    X(PFNGLUNIFORM3FVARBPROC, Uniform3fvARB)                                                       \
    X(PFNGLUNIFORM4FVARBPROC, Uniform4fvARB)                                                       \
    X(PFNGLUNIFORM1IVARBPROC, Uniform1ivARB)                                                       \
    X(PFNGLUNIFORM2IVARBPROC, Uniform2ivARB)                                                       \
    X(PFNGLUNIFORM3IVARBPROC, Uniform3ivARB)                                                       \
    X(PFNGLUNIFORM4IVARBPROC, Uniform4ivARB)                                                       \
    X(PFNGLUNIFORMMATRIX2FVARBPROC, UniformMatrix2fvARB)                                           \
    X(PFNGLUNIFORMMATRIX3FVARBPROC, UniformMatrix3fvARB)                                           \
    X(PFNGLUNIFORMMATRIX4FVARBPROC, UniformMatrix4fvARB)                                           \
    X(PFNGLGETOBJECTPARAMETERFVARBPROC, GetObjectParameterfvARB)                                   \
    X(PFNGLGETOBJECTPARAMETERIVARBPROC, GetObjectParameterivARB)                                   \
    X(PFNGLGETINFOLOGARBPROC, GetInfoLogARB)                                                       \
    X(PFNGLGETATTACHEDOBJECTSARBPROC, GetAttachedObjectsARB)                                       \
    X(PFNGLGETUNIFORMLOCATIONARBPROC, GetUniformLocationARB)                                       \
    X(PFNGLGETACTIVEUNIFORMARBPROC, GetActiveUniformARB)                                           \
    X(PFNGLGETUNIFORMFVARBPROC, GetUniformfvARB)                                                   \
    X(PFNGLGETUNIFORMIVARBPROC, GetUniformivARB)                                                   \
    X(PFNGLGETSHADERSOURCEARBPROC, GetShaderSourceARB)                                             \
    X(PFNGLVERTEXATTRIB1DARBPROC, VertexAttrib1dARB)                                               \
    X(PFNGLVERTEXATTRIB1DVARBPROC, VertexAttrib1dvARB)                                             \
    X(PFNGLVERTEXATTRIB1FARBPROC, VertexAttrib1fARB)                                               \
    X(PFNGLVERTEXATTRIB1FVARBPROC, VertexAttrib1fvARB)                                             \
    X(PFNGLVERTEXATTRIB1SARBPROC, VertexAttrib1sARB)                                               \
    X(PFNGLVERTEXATTRIB1SVARBPROC, VertexAttrib1svARB)                                             \
    X(PFNGLVERTEXATTRIB2DARBPROC, VertexAttrib2dARB)                                               \
    X(PFNGLVERTEXATTRIB2DVARBPROC, VertexAttrib2dvARB)                                             \
    X(PFNGLVERTEXATTRIB2FARBPROC, VertexAttrib2fARB)                                               \
    X(PFNGLVERTEXATTRIB2FVARBPROC, VertexAttrib2fvARB)                                             \
    X(PFNGLVERTEXATTRIB2SARBPROC, VertexAttrib2sARB)                                               \
    X(PFNGLVERTEXATTRIB2SVARBPROC, VertexAttrib2svARB)                                             \
    X(PFNGLVERTEXATTRIB3DARBPROC, VertexAttrib3dARB)                                               \
    X(PFNGLVERTEXATTRIB3DVARBPROC, VertexAttrib3dvARB)                                             \
    X(PFNGLVERTEXATTRIB3FARBPROC, VertexAttrib3fARB)                                               \
    X(PFNGLVERTEXATTRIB3FVARBPROC, VertexAttrib3fvARB)                                             \
    X(PFNGLVERTEXATTRIB3SARBPROC, VertexAttrib3sARB)                                               \
    X(PFNGLVERTEXATTRIB3SVARBPROC, VertexAttrib3svARB)                                             \
    X(PFNGLVERTEXATTRIB4NBVARBPROC, VertexAttrib4NbvARB)                                           \
    X(PFNGLVERTEXATTRIB4NIVARBPROC, VertexAttrib4NivARB)                                           \
    X(PFNGLVERTEXATTRIB4NSVARBPROC, VertexAttrib4NsvARB)                                           \
    X(PFNGLVERTEXATTRIB4NUBARBPROC, VertexAttrib4NubARB)                                           \
    X(PFNGLVERTEXATTRIB4NUBVARBPROC, VertexAttrib4NubvARB)                                         \
    X(PFNGLVERTEXATTRIB4NUIVARBPROC, VertexAttrib4NuivARB)                                         \
    X(PFNGLVERTEXATTRIB4NUSVARBPROC, VertexAttrib4NusvARB)                                         \
    X(PFNGLVERTEXATTRIB4BVARBPROC, VertexAttrib4bvARB)                                             \
    X(PFNGLVERTEXATTRIB4DARBPROC, VertexAttrib4dARB)                                               \
    X(PFNGLVERTEXATTRIB4DVARBPROC, VertexAttrib4dvARB)                                             \
    X(PFNGLVERTEXATTRIB4FARBPROC, VertexAttrib4fARB)                                               \
    X(PFNGLVERTEXATTRIB4FVARBPROC, VertexAttrib4fvARB)                                             \
    X(PFNGLVERTEXATTRIB4IVARBPROC, VertexAttrib4ivARB)                                             \
    X(PFNGLVERTEXATTRIB4SARBPROC, VertexAttrib4sARB)                                               \
    X(PFNGLVERTEXATTRIB4SVARBPROC, VertexAttrib4svARB)                                             \
    X(PFNGLVERTEXATTRIB4UBVARBPROC, VertexAttrib4ubvARB)                                           \
    X(PFNGLVERTEXATTRIB4UIVARBPROC, VertexAttrib4uivARB)                                           \
    X(PFNGLVERTEXATTRIB4USVARBPROC, VertexAttrib4usvARB)                                           \
    X(PFNGLVERTEXATTRIBPOINTERARBPROC, VertexAttribPointerARB)                                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYARBPROC, EnableVertexAttribArrayARB)                             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYARBPROC, DisableVertexAttribArrayARB)                           \
    X(PFNGLBINDATTRIBLOCATIONARBPROC, BindAttribLocationARB)                                       \
    X(PFNGLGETACTIVEATTRIBARBPROC, GetActiveAttribARB)                                             \
    X(PFNGLGETATTRIBLOCATIONARBPROC, GetAttribLocationARB)                                         \
    X(PFNGLGETVERTEXATTRIBDVARBPROC, GetVertexAttribdvARB)                                         \
    X(PFNGLGETVERTEXATTRIBFVARBPROC, GetVertexAttribfvARB)                                         \
    X(PFNGLGETVERTEXATTRIBIVARBPROC, GetVertexAttribivARB)                                         \
    X(PFNGLGETVERTEXATTRIBPOINTERVARBPROC, GetVertexAttribPointervARB)

struct GlFunctions {
#define GL_EXT_FIELD(type, name) type name;
    GL_EXT_ENTRY_POINTS(GL_EXT_FIELD)
#undef GL_EXT_FIELD
};
extern GlFunctions gl_ext;

// The program slots: 0 is the fixed-function pipeline.
enum ShaderSlot {
    SHADER_FIXED = 0,
    SHADER_LIT = 1,
    SHADER_ENV = 2,
    SHADER_NORM_LIT = 3,
    SHADER_NORM_ENV = 4,
    SHADER_NORM_SPEC_LIT = 5,
    SHADER_TERRAIN_NORMALS = 6,
    SHADER_TERRAIN = 7,
    SHADER_SLOT_COUNT = 8
};
// Real program binds since the renderer last zeroed it (once per frame).
extern int32_t shader_switch_count;
// The slot bound last.
extern uint32_t current_shader_slot;

// Fills gl_capabilities and gl_ext; call once right after the context exists.
void gl_detect_capabilities(void);
// 1 when the name is a whole token of the extension list (pure; the detector's own test).
int extension_in_list(const char* list, const char* name);
// Builds the seven programs; 1 when all were built, 0 otherwise (every program deleted).
int gl_init_shaders(void);
// Binds a slot's program; a slot above 7 or the current one does nothing.
void gl_use_program(uint32_t slot);
// Orients the reflection map of the env programs (3x3, row-major), then binds slot 0.
void gl_set_envmat(const float matrix[9]);
// Skinning uniforms of the bound program: n bones (n <= 10; 0 = unskinned), centres,
// translations (3 floats each) and rotations (9 floats each, column by column).
void gl_set_bone_uniforms(int32_t count, const float* centres, const float* translations,
                          const float* rotations);
// ---- Models ---------------------------------------------------------------------------------
// One part of a model (one material); a model is the chain of its parts, the first part being
// the handle. Each part is one allocation: the record, then its arrays, then the name. Skinned
// parts hold a working copy (drawn) and a rest copy (from the file) of positions, normals and
// tangents, one after the other.
struct Model {
    const char* name;
    Model* next_part;
    int32_t generation;    // first part: model_generation when last loaded or looked up
    int32_t reflective;    // shininess exactly -1; on the first part the OR over all parts
    uint32_t display_list; // 0 when drawn from its arrays
    int32_t vertex_count;
    int32_t triangle_count;
    int32_t bone_count;
    float color[4];
    float shininess; // -1 reflective, -2 special lighting
    float* positions;
    float* normals;
    float* tangents;
    float* uvs;            // v stored as 1 - v of the file
    float* bone_weights;   // 4 per vertex, NULL when unskinned
    int32_t* bone_indices; // 4 per vertex, NULL when unskinned
    int32_t* triangles;
    float lod_distance; // LOD models: the distance from which it replaces the one before
    Model* next_lod;    // first part: the next LOD model, ascending distance
};

// Raised by the race restart before each new track; models not used again are purged after.
extern int32_t model_generation;
// Vertices and triangles drawn since the renderer last zeroed them (start of each scene).
extern int32_t model_vertices_drawn;
extern int32_t model_triangles_drawn;
// The eye of the scene being drawn; the renderer sets it before drawing statues and bikes.
extern float camera_position[3];
// Model settings of the shell: "--lod-bias", "--lod-scale", "--novertexarrays" and the
// "reflections" configuration key.
extern float lod_bias;
extern float lod_scale;
extern int32_t no_vertex_arrays;
extern int32_t reflections;
// 1 while the shader programs draw (the shell sets it after gl_init_shaders): they skin and
// reflect on the GPU, so every model part is a display list.
extern int32_t shaders_in_use;

// The cached model of that name (plain path or "@" name, with its "_lod" siblings), loaded on a
// miss; NULL when it can't be read. Display lists are made only while a window is open.
Model* model_load(const char* name);
// Reads a model file into a new model, bypassing the cache; NULL on failure.
Model* model_read_file(const char* name);
// Reads one part of an "HM" file; NULL when it does not convert (the end of the part list).
Model* model_read_part(FileStream* stream, const char* name, int32_t bone_count);
// After a track load: frees the models of older generations; with all set, every model (exit).
void model_purge(int all);
// Frees a model with its LOD models, parts and display lists.
void model_free(Model* model);
// Frees part and every part after it, with their display lists.
void model_free_parts(Model* part);
const char* model_name(const Model* model);
// 1 when reflections are on and the model has a reflective part.
int model_is_reflective(const Model* model);
// Draws the parts before the first reflective one. The caller has set the model's transform,
// textures and shader; rotation is row-major (world = rotation * point + position); per bone a
// centre (3), translation (3) and a column-major rotation (9); at most 10 bones.
void model_draw_skinned(Model* model, const float eye[3], const float position[3],
                        const float rotation[9], const float* bone_centres,
                        const float* bone_translations, const float* bone_rotations,
                        int32_t bone_count);
// Draws the reflective parts (after the environment map is bound).
void model_draw_reflective_skinned(Model* model, const float eye[3], const float position[3],
                                   const float rotation[9], const float* bone_centres,
                                   const float* bone_translations, const float* bone_rotations,
                                   int32_t bone_count);
// The two above for unskinned models.
void model_draw(Model* model, const float eye[3], const float position[3], const float rotation[9]);
void model_draw_reflective(Model* model, const float eye[3], const float position[3],
                           const float rotation[9]);
// The track editor's view: each triangle of one part as a line loop.
void model_draw_wireframe(const Model* part);
// Writes the model as POV-Ray "mesh2" text (the editor's scene export); 1 when written.
int model_write_pov(const Model* model, FileStream* stream);
// Per-vertex unit tangents from positions and texture coordinates (at load).
void model_compute_tangents(Model* part);
// 1 when the triangle has no area (dropped at load).
int model_triangle_is_degenerate(const Model* part, int32_t triangle);
// CPU skinning of one part's working arrays (only when shaders are off).
void model_skin_part(Model* part, const float* bone_centres, const float* bone_translations,
                     const float* bone_rotations, int32_t bone_count);
// The two ways to issue a part's triangles.
void model_draw_part_arrays(const Model* part);
void model_draw_part_immediate(const Model* part);

// A new part with room for the given counts, zero-filled: for tools and tests that build models
// in memory. Every part of a model must carry the same bone count. NULL for impossible counts.
Model* model_alloc_part(const char* name, int32_t vertex_count, int32_t triangle_count,
                        int32_t bone_count);
// Writes a model in the "HM" text form ("HM1", or "HM2" with its bone count when skinned), the
// rest pose of skinned parts; reading it back gives the same model. 1 when written.
int model_write_hm(const Model* model, FileStream* stream);

// ---- Fonts and text -------------------------------------------------------------------------
// A bitmap font: a picture whose marker pixels cut it into glyph cells. Text is drawn 1 unit
// high per line, glyph by glyph from the current origin; callers scale and move the model-view
// matrix to size and place it.
struct Font {
    TextureId texture; // the uploaded picture; only the main font has one
    uint8_t* pixels;   // RGBA mip chain, kept by the numbers fonts only
    int32_t width;
    int32_t height;
    float rects[256][4]; // s0, t0, s1, t1; all 0 for characters not in the font
    float advances[256]; // in glyph heights; 2/3 for characters not in the font
};
extern Font font_main;
extern Font font_numbers;
extern Font font_numbers_condensed;

// Text flags: bits 0-3 a palette entry, and:
enum {
    TEXT_BOLD = 8,            // with the caller's colour: each channel + 0.25
    TEXT_CALLER_COLOUR = 16,  // normal text
    TEXT_SHADOW = 32,         // shadow pass: background escapes pick the colour
    TEXT_ESCAPES_HIDDEN = 64, // escape sequences skipped, not interpreted
};

// Once the GL context exists: "@font.png" (uploaded), "@numbers.png" and
// "@numbers-condensed.png" (kept as pixels for number plates).
void load_fonts(void);
// At shutdown: deletes the main font's texture and frees the kept pixels.
void free_fonts(void);
// Reads and lays out one font picture for the characters of charset, in order; 0 (with the
// font left empty and a console message) when the picture can't be read.
int load_font(Font* font, const char* name, const char* charset);
// Width of the last line of text in glyph heights (escape sequences have none).
float measure_text_width(const char* text);
// Draws text at the current origin in the caller's colour or the palette, as flags say.
void draw_text_flags(float r, float g, float b, float a, const char* text, int32_t flags);
// Draws count textured, coloured quads (4 corners each) with 6 indices a quad.
void draw_quad_batch(int32_t count, const float* positions, const float* texcoords,
                     const uint32_t* indices, const float* colours);
void draw_text_colour(float r, float g, float b, float a, const char* text);
void draw_text_white(const char* text);
// The text over a black drop shadow of half the alpha.
void draw_text_shadow(float r, float g, float b, float a, const char* text);
void draw_text_grey_shadow(const char* text);
void draw_text_centred(float r, float g, float b, float a, float x0, float x1, const char* text);
void draw_text_centred_shadow(float r, float g, float b, float a, float x0, float x1,
                              const char* text);
// The text with a shadow, ending at x.
void draw_text_right_shadow(float r, float g, float b, float a, float x, const char* text);
// Paints text with the numbers font, centred, into an RGBA picture (number plates); switches to
// the condensed font when the text is too wide.
void blit_number_text(uint8_t* pixels, int32_t width, int32_t height, float r, float g, float b,
                      float a, const char* text);
// A bike's number-plate texture: the rider number in the foreground colour on a transparent
// plate of the background colour, with a one-pixel transparent border on every level.
TextureId make_number_texture(const char* text, int32_t width, int32_t height,
                              const uint8_t background[3], const uint8_t foreground[3]);

// ---- Widget kit -----------------------------------------------------------------------------
// Immediate-mode widgets: each frame a page draws its widgets and each records the screen
// rectangle it covered, which the next key and mouse events are tested against.

// Pixels, y downward; all -1 is hidden (never holds the mouse).
struct UiRect {
    int32_t x0, y0, x1, y1;
};
struct UiButton {
    const char* label;
    UiRect rect;
};
struct UiChoice {
    const char* label;
    const char** entries;
    int32_t count;
    int32_t selected;
    UiRect rect;
};
struct UiNumber {
    const char* label;
    double value, step, min, max;
    UiRect rect;
    int32_t bar_start; // pixels, filled when drawn
    int32_t bar_end;
};
struct UiTextField {
    const char* label;
    int32_t max_length;
    char* text; // max_length + 1 bytes, zero beyond the text
    int32_t caret;
    int32_t insert; // 1 insert, anything else overwrite
    UiRect rect;
};

// The event codes the shell looks up by name at start-up (kobl_lookup_key).
struct MenuKeyCodes {
    uint32_t up, down, left, right, enter, keypad_enter, esc, pause, cursor_left, cursor_right,
        page_up, page_down, close, home, end;
};
// What the main loop keeps for the kit: the menu key codes, the mouse in client pixels (y
// downward), the left button held (drag) and the size of the frame being drawn.
extern MenuKeyCodes menu_key_codes;
extern int32_t mouse_x;
extern int32_t mouse_y;
extern int32_t mouse_button_held;
extern int32_t screen_width;
extern int32_t screen_height;
// The pseudo key the main loop sends while the mouse moves with its button held.
enum { UI_DRAG_KEY = 16 };
// The typed-ahead text of the choice that got the last printable keys.
extern char type_ahead_text[256];
extern UiChoice* type_ahead_owner;

// Pushes the 2-D frame of a menu page of the given height in units, a 4:3 area centred on the
// screen, and returns the pen origin (units from the top left) and pixels per unit.
void ui_begin_page(float height, float x, float y, float origin[2], float scale[2]);
// Pushes a 2-D frame over the whole screen; the first text line sits at the top left.
void ui_begin_fullscreen(float height);
// Moves the pen and the tracked origin.
void ui_translate(float origin[2], float dx, float dy);
// Pops the frame of ui_begin_page or ui_begin_fullscreen.
void ui_end(void);
// Hides the rectangle of a widget the page does not draw.
void ui_clear_rect(UiRect* rect);
void ui_fill_rect(float r, float g, float b, float a, float x0, float y0, float x1, float y1);
// A framed box at least width wide with the text placed by alignment (0 left, 1 right).
void ui_draw_label(const char* text, const float text_colour[4], const float box_colour[4],
                   float width, float alignment);
void ui_draw_button(UiButton* button, int selected, const float origin[2], const float scale[2],
                    float width, float alignment);
void ui_draw_button_colours(UiButton* button, const float origin[2], const float scale[2],
                            float width, float alignment, const float text_colour[4],
                            const float box_colour[4]);
// A row of a list; flags bit 0: disabled.
void ui_draw_list_row(UiButton* button, int selected, const float origin[2], const float scale[2],
                      float width, float alignment, int32_t flags);
// split: the label's share of the width.
void ui_draw_choice(UiChoice* choice, int selected, const float origin[2], const float scale[2],
                    float width, float alignment, float split);
void ui_draw_number(UiNumber* number, int selected, const float origin[2], const float scale[2],
                    float width, float alignment, float split);
void ui_draw_text_field(UiTextField* field, int selected, const float origin[2],
                        const float scale[2], float width, float alignment, float split);
// The caret box under the character at position (nothing past the text).
void ui_draw_caret(const UiTextField* field, float r, float g, float b, int32_t position);
int ui_mouse_in_rect(const UiRect* rect);
// Index of the first rectangle of the NULL-ended list that holds the mouse, or -1.
int32_t ui_hovered_index(const UiRect* const* rects);
int ui_button_pressed(const UiButton* button, uint32_t key);
void ui_choice_key(UiChoice* choice, uint32_t key);
void ui_number_key(UiNumber* number, uint32_t key);
void ui_text_field_key(UiTextField* field, uint32_t key);
// Setters for the config reader, the setup files and the console.
int ui_choice_set_by_name(UiChoice* choice, const char* text);
int ui_number_set_from_text(UiNumber* number, const char* text);
void ui_text_field_set(UiTextField* field, const char* text);

// ---- Projection -----------------------------------------------------------------------------
// The track's lighting record: the track loader fills it from the "lighting" file (defaults
// until then); the projection, the models and the terrain read it.
struct Lighting {
    float sun_vector[3]; // unit vector toward the sun
    float sun_color[3];
    float ambient[3];
    float global_ambient[3];
    float near_plane;
    float far_plane;
    int32_t dynamic_lighting;
};
extern Lighting lighting;
// Half extents of the view at distance 1, from the last set_projection; 2-D frames draw at
// z = -1 within them.
extern float view_half_width;
extern float view_half_height;
// The half extents set_projection would give a frame of that size.
void projection_extents(float width, float height, float fov_degrees, float* half_width,
                        float* half_height);
// Viewport, perspective and identity model-view for a frame; every view starts with it.
void set_projection(float width, float height, float fov_degrees);

// ---- Title and progress screen ----------------------------------------------------------------
struct KoblWindow;
struct ControlBinding;
// An entry of the shell's control map; the table ends with an entry whose binding is NULL.
struct ControlMapEntry {
    ControlBinding* binding;
    int32_t control;
    float scale;
    float value;
};
// Set by the shell: its window (NULL until it exists; no GL work is done without it), the title
// picture, its control map and the options menu's "Field Of View" number (110 when NULL).
extern KoblWindow* main_window;
extern TextureId title_texture;
extern ControlMapEntry* progress_control_map;
extern const UiNumber* progress_fov_number;

struct ProgressState {
    char message[80];         // the step now running
    char slowest_message[80]; // the slowest step since the last progress_restart
    double slowest_duration;  // seconds
    double last_frame_time;   // seconds
    int32_t spinner_phase;    // 0..3
    double last_spinner_time; // 0 until the first spinner frame
};
extern ProgressState progress_state;
// Set when a progress frame threw away the window's close request; the main loop takes it as
// that request and clears it.
extern int32_t progress_close_requested;

// The whole texture over the rectangle at z = 0, opaque.
void draw_textured_quad(TextureId texture, float x0, float y0, float x1, float y1);
// The title picture, the message (when not empty) and the build tag into the current frame.
void draw_title_screen(const char* message);
// The same without the build tag: under an open menu page, which draws the tag itself.
void draw_title_backdrop(const char* message);
// One frame of long work: swallows pending input, draws the title screen with the message and
// remembers the slowest step.
void show_progress(const char* message);
// A new step: its frame, the message in the log, the spinner back to no dots.
void begin_progress_step(const char* message);
// A frame with 0 to 3 dots after the message, at most one every 0.125 s.
void show_progress_spinner(const char* message);
// A frame with the message and "...done".
void show_progress_done(const char* message);
// At the start of a race restart: forgets the slowest step and starts timing afresh.
void progress_restart(void);
// The clock of the progress bookkeeping and the spinner, in seconds; tests replace it.
extern double (*progress_clock)(void);
// When set, told the text of every progress frame, also when no window draws it (tests follow
// a load's steps and spinners through it); NULL by default.
extern void (*progress_frame_watcher)(const char* text);
