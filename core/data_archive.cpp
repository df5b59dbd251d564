// Reader of the ".saf" data archives: a text header of "<size> <name>" lines ended by a "-"
// line, then the members' data back to back in header order. Members are indexed, never
// unpacked: a stream reads one in place by offset.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "core/core_internal.h"

enum { ARCHIVE_LINE_BYTES = 1024 }; // a header line holds at most 1023 bytes with its newline

// One header line without its newline; its length in bytes with the newline, or -1 when the
// file ends first or the line is too long.
static int32_t read_header_line(FILE* file, char line[ARCHIVE_LINE_BYTES]) {
    int32_t length = 0;
    for (;;) {
        int c = getc(file);
        if (c == EOF) return -1;
        if (c == '\n') {
            line[length] = 0;
            return length + 1;
        }
        if (length + 1 >= ARCHIVE_LINE_BYTES - 1) return -1;
        line[length++] = (char)c;
    }
}

// The member name after the size and one separator, slash runs collapsed; NULL when the line
// has no name (it could not be told from a broken header).
static char* copy_member_name(const char* text) {
    if (!*text || !text[1]) return NULL;
    text++;
    char* name = (char*)mem_alloc((uint32_t)strlen(text) + 1);
    if (!name) return NULL;
    char* out = name;
    for (; *text; text++)
        if (*text != '/' || out == name || out[-1] != '/') *out++ = *text;
    *out = 0;
    return name;
}

static void drop_members(GrowableArray* entries, int32_t first) {
    FileIndexEntry* list = (FileIndexEntry*)entries->data;
    for (int32_t i = first; i < entries->count; i++) mem_free(list[i].alloc);
    entries->count = first;
}

// Gives the members their offsets in header order. Offsets and sizes must stay inside a
// stream's 31-bit reach: a sum past it would shift later members or widen a stream's limit,
// so such an archive is invalid.
static int place_members(GrowableArray* entries, int32_t first, int64_t header_length) {
    FileIndexEntry* list = (FileIndexEntry*)entries->data;
    int64_t offset = header_length;
    for (int32_t i = first; i < entries->count && offset <= STREAM_NO_LIMIT; i++) {
        list[i].offset = (uint32_t)offset;
        offset += list[i].size;
    }
    if (offset <= STREAM_NO_LIMIT) return 1;
    drop_members(entries, first);
    return 0;
}

int read_data_archive(GrowableArray* entries, int32_t archive_index, int32_t priority) {
    // The path belongs to the loose entry, which outlives the members pointing at it.
    const char* path = ((FileIndexEntry*)entries->data)[archive_index].path;
    FILE* file = open_regular_file(path);
    if (!file) return 0;
    int32_t first = entries->count;
    int64_t header_length = 0;
    char line[ARCHIVE_LINE_BYTES];
    for (;;) {
        int32_t length = read_header_line(file, line);
        if (length < 0) break;
        header_length += length;
        // The closing line is tested first: as a number it would read as nothing.
        if (!strcmp(line, "-")) {
            fclose(file);
            return place_members(entries, first, header_length);
        }
        char* end;
        errno = 0;
        long size = strtol(line, &end, 10);
        // A negative or out-of-range size is as broken as a line without a number.
        if (end == line || errno == ERANGE || size < 0 || size > STREAM_NO_LIMIT) break;
        char* name = copy_member_name(end);
        if (!name) break;
        FileIndexEntry member = {name, path, name, 0, (int32_t)size, priority};
        if (!array_append(entries, &member)) mem_free(name);
    }
    fclose(file);
    drop_members(entries, first);
    return 0;
}
