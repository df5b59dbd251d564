// FileStream: a loose file, an archive member read in place, or gzip data of either kind decoded
// on the fly, behind one small set of stream_ calls. Where an "@" name lives is the index's
// business; here it is opened.
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/core_internal.h"

int stream_mode_reads(const char* mode) {
    return strchr(mode, 'r') && !strchr(mode, '+');
}

FILE* open_regular_file(const char* path) {
    // Non-blocking, so that a pipe in the data tree cannot hang the open; only then is the
    // kind of the file known.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return NULL;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return NULL;
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

// Read modes open regular files only (fopen would open a folder too).
static FILE* open_file(const char* path, const char* mode, int reads) {
    return reads ? open_regular_file(path) : fopen(path, mode);
}

static void reset_stream(FileStream* stream, FILE* file, uint32_t start, uint32_t limit,
                         int32_t gzip) {
    stream->file = file;
    stream->start = start;
    stream->limit = limit;
    stream->position = 0;
    stream->pushed = -1;
    stream->gzip = gzip;
}

static int stream_open_path(FileStream* stream, const char* path, const char* mode) {
    int reads = stream_mode_reads(mode);
    size_t length = strlen(path);
    if (!reads && length <= 1023) make_folders_along(path);
    FILE* file = open_file(path, mode, reads);
    int32_t gzip = 0;
    if (!file && reads && length <= 1019) {
        char packed[1024];
        snprintf(packed, sizeof packed, "%s.gz", path);
        file = open_file(packed, mode, reads);
        gzip = file != NULL;
    }
    if (!file) return 0;
    reset_stream(stream, file, 0, STREAM_NO_LIMIT, gzip);
    if (gzip && !stream_begin_gzip(stream)) {
        fclose(file);
        return 0;
    }
    return 1;
}

// The winning index entry of name, or of name + ".gz" when that one has a lower priority
// number; *gzip tells which.
static const FileIndexEntry* find_indexed(const char* name, int32_t* gzip) {
    const FileIndexEntry* list = (const FileIndexEntry*)file_index.entries.data;
    int32_t plain = file_index_find(&file_index.entries, name);
    char packed_name[512];
    snprintf(packed_name, sizeof packed_name, "%s.gz", name);
    int32_t packed = file_index_find(&file_index.entries, packed_name);
    *gzip = packed >= 0 && (plain < 0 || list[packed].priority < list[plain].priority);
    if (*gzip) return &list[packed];
    return plain >= 0 ? &list[plain] : NULL;
}

static int stream_open_entry(FileStream* stream, const FileIndexEntry* entry, int32_t gzip) {
    FILE* file = open_regular_file(entry->path);
    if (!file) return 0;
    reset_stream(stream, file, entry->offset, (uint32_t)entry->size, gzip);
    if (fseek(file, (long)entry->offset, SEEK_SET) != 0 || (gzip && !stream_begin_gzip(stream))) {
        fclose(file);
        return 0;
    }
    return 1;
}

static int stream_open_name(FileStream* stream, const char* name, const char* mode) {
    build_file_index();
    if (name[0] != '@') return stream_open_path(stream, name, mode);
    // Each root's own file first, so files written during this run are found without the
    // index, and writes land in root 0.
    for (int32_t root = 0; const char* folder = get_search_root(root); root++) {
        char path[512];
        snprintf(path, sizeof path, "%s%s", folder, name + 1);
        if (stream_open_path(stream, path, mode)) return 1;
    }
    if (!stream_mode_reads(mode)) return 0;
    int32_t gzip;
    const FileIndexEntry* entry = find_indexed(name + 1, &gzip);
    return entry && stream_open_entry(stream, entry, gzip);
}

FileStream* stream_open(const char* name, const char* mode) {
    if (!name || !mode) return NULL;
    FileStream* stream = (FileStream*)mem_alloc(sizeof(FileStream));
    if (!stream) return NULL;
    if (stream_open_name(stream, name, mode)) return stream;
    mem_free(stream);
    return NULL;
}

int stream_close(FileStream* stream) {
    if (!stream) return 0;
    if (stream->gzip) inflateEnd(&stream->inflater);
    // A write that failed earlier leaves the error flag; the close itself flushes the rest.
    int good = !ferror(stream->file);
    if (fclose(stream->file) != 0) good = 0;
    mem_free(stream);
    return good;
}

int stream_sync(FileStream* stream) {
    return fflush(stream->file) == 0 && !ferror(stream->file) && fsync(fileno(stream->file)) == 0;
}

int stream_take_byte(FileStream* stream) {
    if (stream->position >= stream->limit) return -1;
    int c;
    if (stream->gzip) {
        // Most bytes are already decoded in the window: take them without the general path.
        uint8_t byte;
        if (stream->window_read < stream->inflater.next_out)
            c = *stream->window_read++;
        else
            c = stream_inflate_read(stream, &byte, 1) == 1 ? byte : -1;
    } else {
        // A stream belongs to the main thread alone, so the FILE needs no lock per byte.
        c = getc_unlocked(stream->file);
        if (c == EOF) c = -1;
    }
    if (c >= 0) stream->position++;
    return c;
}

int stream_getc(FileStream* stream) {
    if (stream->pushed >= 0) {
        int c = stream->pushed;
        stream->pushed = -1;
        return c;
    }
    return stream_take_byte(stream);
}

char* stream_gets(FileStream* stream, char* buffer, int32_t size) {
    if (size < 1) return NULL;
    int32_t stored = 0;
    int ended = 0;
    while (stored < size - 1) {
        int c = stream_getc(stream);
        if (c < 0) {
            ended = 1;
            break;
        }
        buffer[stored++] = (char)c;
        if (c == '\n') break;
    }
    buffer[stored] = 0;
    return stored == 0 && ended ? NULL : buffer;
}

int32_t stream_read(FileStream* stream, void* buffer, int32_t count) {
    uint8_t* out = (uint8_t*)buffer;
    int32_t stored = 0;
    if (count <= 0) return 0;
    if (stream->pushed >= 0) {
        out[stored++] = (uint8_t)stream->pushed;
        stream->pushed = -1;
    }
    uint32_t left = stream->limit > stream->position ? stream->limit - stream->position : 0;
    uint32_t wanted = (uint32_t)(count - stored) < left ? (uint32_t)(count - stored) : left;
    int32_t got = stream->gzip ? stream_inflate_read(stream, out + stored, (int32_t)wanted)
                               : (int32_t)fread(out + stored, 1, wanted, stream->file);
    stream->position += (uint32_t)got;
    return stored + got;
}

int stream_seek(FileStream* stream, uint32_t offset) {
    if (stream->gzip || offset >= stream->limit) return 0;
    stream->pushed = -1;
    stream->position = offset;
    return fseek(stream->file, (long)stream->start + (long)offset, SEEK_SET) == 0;
}

int stream_putc(FileStream* stream, int character) {
    return fputc(character, stream->file) != EOF;
}

int stream_puts(FileStream* stream, const char* text) {
    return fputs(text, stream->file);
}

int32_t stream_write(FileStream* stream, const void* data, int32_t count) {
    if (count <= 0) return 0;
    return (int32_t)fwrite(data, 1, (size_t)count, stream->file);
}

int stream_printf(FileStream* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = vfprintf(stream->file, format, args);
    va_end(args);
    return written;
}

int stream_flush(FileStream* stream) {
    return fflush(stream->file);
}
