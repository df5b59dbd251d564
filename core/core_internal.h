// Private to core/: calls shared by the files of the core services, never by other subsystems.
#pragma once

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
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
