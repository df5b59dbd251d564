// gzip data read through a FileStream: the RFC 1952 header is parsed here, the deflate data is
// decoded raw by zlib through a 16 KiB input buffer and a 1 KiB window, never as a whole. The
// trailer is not checked: the data simply ends where the deflate stream or the input ends.
#include <string.h>

#include "core/core_internal.h"

enum {
    GZIP_FHCRC = 2,
    GZIP_FEXTRA = 4,
    GZIP_FNAME = 8,
    GZIP_FCOMMENT = 16,
    GZIP_RESERVED = 0xE0,
};

static uint32_t refill_input(FileStream* stream) {
    uint32_t left = stream->raw_limit - stream->raw_used;
    uint32_t wanted = left < STREAM_INPUT_BYTES ? left : STREAM_INPUT_BYTES;
    uint32_t got = (uint32_t)fread(stream->input, 1, wanted, stream->file);
    stream->raw_used += got;
    stream->inflater.next_in = stream->input;
    stream->inflater.avail_in = got;
    return got;
}

// Skips the header in the first chunk; the header's length, or -1 when it is not gzip data.
static int32_t parse_gzip_header(const uint8_t* chunk, uint32_t size) {
    uint32_t at = 0;
    if (size < 4 || chunk[0] != 0x1F || chunk[1] != 0x8B || chunk[2] != 8) return -1;
    uint8_t flags = chunk[3];
    if (flags & GZIP_RESERVED) return -1;
    at = 4 + 6 <= size ? 4 + 6 : size; // modification time, extra flags, operating system
    if (flags & GZIP_FEXTRA) {
        if (size - at < 2) return -1;
        uint32_t extra = chunk[at] | (uint32_t)chunk[at + 1] << 8;
        at += 2;
        if (size - at < extra) return -1;
        at += extra;
    }
    const int text_flags[] = {GZIP_FNAME, GZIP_FCOMMENT};
    for (int text_flag : text_flags) {
        if (!(flags & text_flag)) continue;
        while (at < size && chunk[at] != 0) at++;
        if (at < size) at++;
    }
    if (flags & GZIP_FHCRC) {
        if (size - at < 2) return -1;
        at += 2; // the header checksum is skipped unchecked
    }
    return (int32_t)at;
}

int stream_begin_gzip(FileStream* stream) {
    stream->raw_limit = stream->limit;
    stream->limit = STREAM_NO_LIMIT;
    stream->raw_used = 0;
    stream->at_end = 0;
    memset(&stream->inflater, 0, sizeof stream->inflater);
    stream->inflater.zalloc = Z_NULL;
    stream->inflater.zfree = Z_NULL;
    stream->inflater.opaque = Z_NULL;
    uint32_t chunk = refill_input(stream);
    int32_t header = parse_gzip_header(stream->input, chunk);
    if (header < 0) return 0;
    stream->inflater.next_in = stream->input + header;
    stream->inflater.avail_in = chunk - (uint32_t)header;
    stream->inflater.next_out = stream->window;
    stream->inflater.avail_out = STREAM_WINDOW_BYTES;
    stream->window_read = stream->window;
    // Negative window bits: raw deflate, no zlib or gzip wrapper around it.
    return inflateInit2(&stream->inflater, -MAX_WBITS) == Z_OK;
}

// Inflates into the window until it is full or the data ends.
static void fill_window(FileStream* stream) {
    z_stream* z = &stream->inflater;
    while (!stream->at_end && z->avail_out > 0) {
        if (z->avail_in == 0) refill_input(stream);
        uInt in_before = z->avail_in, out_before = z->avail_out;
        int result = inflate(z, Z_NO_FLUSH);
        int progress = z->avail_in != in_before || z->avail_out != out_before;
        // The end of the deflate data, damage, or an input that ran dry: the data ends here.
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || !progress)
            stream->at_end = 1;
    }
}

int32_t stream_inflate_read(FileStream* stream, uint8_t* buffer, int32_t count) {
    int32_t total = 0;
    for (;;) {
        int32_t ready = (int32_t)(stream->inflater.next_out - stream->window_read);
        int32_t take = ready < count - total ? ready : count - total;
        memcpy(buffer + total, stream->window_read, (size_t)take);
        stream->window_read += take;
        total += take;
        if (total == count || stream->at_end) return total;
        if (stream->inflater.avail_out == 0) {
            stream->inflater.next_out = stream->window;
            stream->inflater.avail_out = STREAM_WINDOW_BYTES;
            stream->window_read = stream->window;
        }
        fill_window(stream);
    }
}
