// Core services and assets: messages, allocation, strings, sorting, random numbers, digests,
// the file layer, images, textures, models, GL capabilities and shaders, fonts, widgets and the
// progress screen. This is the whole public contract of core/.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/kobl.h"

// ---- Lists ----------------------------------------------------------------------------------
// The program's list record: elements back to back; created at capacity 16, doubled when full.
struct GrowableArray {
    void* data;
    int32_t capacity;
    int32_t count;
    int32_t element_size;
};

// Sets up an empty list of capacity 16 (fatal when out of memory).
void array_init(GrowableArray* array, int32_t element_size);
// Appends a copy of element (zeros when NULL); 0 when the list could not grow.
int array_append(GrowableArray* array, const void* element);
// Removes element index, moving the later ones down.
void array_remove(GrowableArray* array, int32_t index);
// Frees the elements and leaves an empty list with no storage.
void array_free(GrowableArray* array);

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
// printf-style convenience over console_print; the result is cut to the ring's buffer.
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
// genuine "zzzz.saf" is found in a root.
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
// Ends decoding, closes the file and frees the stream.
void stream_close(FileStream* stream);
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

// ---- Formatted reading ----------------------------------------------------------------------
// The program's own scanf over a stream, locale-free; the next unread character stays available
// to the other stream_ readers. Not the standard scanf: "l"/"ll" leave integers 32-bit, "%f"
// stores float ("l" double, "L"/"q"/"ll" long double), "%x" takes no "0x". Returns the count
// of values assigned, or -1 on a literal mismatch or end of input before any value.
int stream_scanf(FileStream* stream, const char* format, ...);
