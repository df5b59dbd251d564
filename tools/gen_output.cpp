// Output of the generator: files under the game folder, written through the game's own streams
// and left untouched when their bytes are already there, so a rebuild changes nothing.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "core/core.h"
#include "tools/gen.h"

// Empty until gen_set_output_folder succeeds, then always ending in a slash, so names can be
// appended directly.
static char gen_folder[1024];

// The 2 spare bytes are for an added slash and the terminator, so the longest folder accepted has
// 1022 characters.
int gen_set_output_folder(const char* folder) {
    size_t length = strlen(folder);
    if (!length || length + 2 > sizeof gen_folder) return 0;
    snprintf(gen_folder, sizeof gen_folder, "%s%s", folder, folder[length - 1] == '/' ? "" : "/");
    return 1;
}

const char* gen_output_folder(void) {
    return gen_folder;
}

// Compares piece by piece; a file that can't be opened counts as different.
static int file_holds(const char* path, const uint8_t* data, uint32_t size) {
    FileStream* stream = stream_open(path, "rb");
    if (!stream) return 0;
    uint8_t piece[65536];
    uint32_t at = 0;
    int same = 1;
    while (same) {
        int32_t got = stream_read(stream, piece, (int32_t)sizeof piece);
        if (got <= 0) break;
        // The size test comes first so that memcmp never reads past data when the file is longer.
        same = at + (uint32_t)got <= size && !memcmp(piece, data + at, (size_t)got);
        at += (uint32_t)got;
    }
    stream_close(stream);
    // Catches a file that is only the beginning of data, such as 10 matching bytes out of 12.
    return same && at == size;
}

// New bytes go to a ".new" file beside the target, so a failed write leaves the existing file as
// it was.
int gen_write_file(const char* name, const void* data, uint32_t size) {
    char path[1024], temporary[1040];
    snprintf(path, sizeof path, "%s%s", gen_folder, name);
    if (file_holds(path, (const uint8_t*)data, size)) return 1;
    snprintf(temporary, sizeof temporary, "%s.new", path);
    FileStream* stream = stream_open(temporary, "wb");
    if (!stream) {
        fprintf(stderr, "vt_gen_data: can't write '%s'\n", temporary);
        return 0;
    }
    int written = stream_write(stream, data, (int32_t)size) == (int32_t)size;
    written = stream_flush(stream) == 0 && written;
    stream_close(stream);
    // The stream is closed by now, and an incomplete temporary file never reaches replace_file.
    if (!written || !replace_file(temporary, path)) {
        fprintf(stderr, "vt_gen_data: can't write '%s'\n", path);
        remove(temporary);
        return 0;
    }
    return 1;
}

// Everything in a file, through the game's streams.
static int read_whole_file(const char* path, std::vector<uint8_t>* bytes) {
    FileStream* stream = stream_open(path, "rb");
    if (!stream) return 0;
    uint8_t piece[4096];
    for (int32_t got; (got = stream_read(stream, piece, (int32_t)sizeof piece)) > 0;)
        bytes->insert(bytes->end(), piece, piece + got);
    stream_close(stream);
    return 1;
}

// scratch is a full path, while name is relative to the game folder. The bytes are all in memory
// before the scratch file is removed.
int gen_publish_scratch(const char* scratch, const char* name) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(scratch, &bytes)) return 0;
    remove(scratch);
    return gen_write_file(name, bytes.data(), (uint32_t)bytes.size());
}

// Both names are relative to the game folder, and from must already have been written.
int gen_copy_file(const char* from, const char* to) {
    char path[1024];
    snprintf(path, sizeof path, "%s%s", gen_folder, from);
    std::vector<uint8_t> bytes;
    return read_whole_file(path, &bytes) &&
           gen_write_file(to, bytes.data(), (uint32_t)bytes.size());
}
