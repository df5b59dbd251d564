// PPM and PGM pictures (binary and text forms): readers into plain pixel arrays, and writers.
#include "core/core_internal.h"

int read_header_number(FileStream* stream, int32_t* value) {
    char hash[2];
    while (stream_scanf(stream, " %1[#]%*[^\n]", hash) == 1) {
    }
    int32_t v = -1;
    if (stream_scanf(stream, "%d", &v) != 1 || v < 0) return 0;
    *value = v;
    return 1;
}

int read_magic_word(FileStream* stream, char word[16]) {
    word[0] = 0;
    return stream_scanf(stream, "%15s", word) == 1;
}

// Width, height and maximum value of a PPM or PGM header; sides bounded so that no size
// computed from them can overflow.
static int read_netpbm_header(FileStream* stream, int32_t* width, int32_t* height,
                              int32_t* maximum) {
    if (!read_header_number(stream, width) || !read_header_number(stream, height) ||
        !read_header_number(stream, maximum) || *maximum == 0)
        return 0;
    return image_sides_valid(*width, *height);
}

// Grows a sample buffer to at least need bytes (doubling, at most limit), keeping what it holds.
static uint8_t* grow_samples(uint8_t* samples, size_t held, size_t* capacity, size_t need,
                             size_t limit) {
    size_t grown = *capacity ? *capacity : 65536;
    while (grown < need) grown *= 2;
    if (grown > limit) grown = limit;
    uint8_t* bigger = (uint8_t*)xmalloc((uint32_t)grown);
    if (held) memcpy(bigger, samples, held);
    mem_free(samples);
    *capacity = grown;
    return bigger;
}

// The count samples of the body, scaled to 0..255, at the start of a new block of total bytes
// (room for the smaller levels); NULL when the body ends early. The block grows with the data
// read, so a header that promises a huge picture costs only what the file really holds.
static uint8_t* read_netpbm_samples(FileStream* stream, int binary, int32_t maximum, size_t count,
                                    size_t total) {
    uint8_t* out = NULL;
    size_t held = 0, capacity = 0;
    if (binary) stream_getc(stream); // the single white-space byte after the maximum value
    while (held < count) {
        if (held == capacity) out = grow_samples(out, held, &capacity, held + 1, total);
        if (binary) {
            size_t room = capacity < count ? capacity - held : count - held;
            int32_t got = stream_read(stream, out + held, (int32_t)room);
            if (got <= 0) break;
            held += (size_t)got;
            continue;
        }
        char hash[2];
        while (stream_scanf(stream, " %1[#]%*[^\n]", hash) == 1) {
        }
        int32_t sample;
        if (stream_scanf(stream, "%d", &sample) != 1) break;
        out[held++] = (uint8_t)((int64_t)sample * 255 / maximum);
    }
    if (held < count) {
        mem_free(out);
        return NULL;
    }
    if (binary && maximum != 255)
        for (size_t i = 0; i < count; i++) out[i] = (uint8_t)(out[i] * 255 / maximum);
    if (capacity < total) out = grow_samples(out, held, &capacity, total, total);
    return out;
}

int read_ppm(const char* magic, FileStream* stream, MipChainImage** pixels, int32_t* width,
             int32_t* height) {
    int binary = strcmp(magic, "P6") == 0;
    if (!binary && strcmp(magic, "P3") != 0) return 0;
    int32_t w, h, maximum;
    if (!read_netpbm_header(stream, &w, &h, &maximum)) return 0;
    MipChainImage* image = read_netpbm_samples(stream, binary, maximum, (size_t)w * (size_t)h * 3,
                                               mip_chain_bytes(w, h, 3));
    if (!image) return 0;
    make_mips_rgb(image, w, h);
    *pixels = image;
    *width = w;
    *height = h;
    return 1;
}

int read_pgm(FileStream* stream, uint8_t** pixels, int32_t* width, int32_t* height) {
    char magic[16];
    if (!read_magic_word(stream, magic)) return 0;
    int binary = strcmp(magic, "P5") == 0;
    if (!binary && strcmp(magic, "P2") != 0) return 0;
    int32_t w, h, maximum;
    if (!read_netpbm_header(stream, &w, &h, &maximum)) return 0;
    size_t count = (size_t)w * (size_t)h;
    uint8_t* grey = read_netpbm_samples(stream, binary, maximum, count, count);
    if (!grey) return 0;
    *pixels = grey;
    *width = w;
    *height = h;
    return 1;
}

int read_rgb_image(FileStream* stream, MipChainImage** pixels, int32_t* width, int32_t* height) {
    char magic[16];
    if (!read_magic_word(stream, magic)) return 0;
    if (strcmp(magic, "P3") == 0 || strcmp(magic, "P6") == 0)
        return read_ppm(magic, stream, pixels, width, height);
    if (strcmp(magic, "H6") == 0 || strcmp(magic, "H7") == 0)
        return read_predicted_image(magic, stream, 3, pixels, width, height);
    return 0;
}

static int write_netpbm(FileStream* stream, const char* magic, const uint8_t* samples,
                        int32_t width, int32_t height, int32_t channels) {
    if (!image_sides_valid(width, height)) return 0;
    stream_printf(stream, "%s\n%d %d\n255\n", magic, width, height);
    size_t count = (size_t)width * (size_t)height * (size_t)channels;
    if ((size_t)stream_write(stream, samples, (int32_t)count) != count) return 0;
    return stream_flush(stream) == 0;
}

int write_ppm(FileStream* stream, const uint8_t* rgb, int32_t width, int32_t height) {
    return write_netpbm(stream, "P6", rgb, width, height, 3);
}

int write_pgm(FileStream* stream, const uint8_t* grey, int32_t width, int32_t height) {
    return write_netpbm(stream, "P5", grey, width, height, 1);
}
