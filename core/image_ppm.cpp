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

// The samples of the body, count of them, scaled to 0..255.
static int read_netpbm_samples(FileStream* stream, int binary, int32_t maximum, uint8_t* out,
                               size_t count) {
    if (binary) {
        stream_getc(stream); // the single white-space byte after the maximum value
        if ((size_t)stream_read(stream, out, (int32_t)count) != count) return 0;
        if (maximum != 255)
            for (size_t i = 0; i < count; i++) out[i] = (uint8_t)(out[i] * 255 / maximum);
        return 1;
    }
    for (size_t i = 0; i < count; i++) {
        char hash[2];
        while (stream_scanf(stream, " %1[#]%*[^\n]", hash) == 1) {
        }
        int32_t sample;
        if (stream_scanf(stream, "%d", &sample) != 1) sample = -1;
        out[i] = (uint8_t)((int64_t)sample * 255 / maximum);
    }
    return 1;
}

int read_ppm(const char* magic, FileStream* stream, MipChainImage** pixels, int32_t* width,
             int32_t* height) {
    int binary = strcmp(magic, "P6") == 0;
    if (!binary && strcmp(magic, "P3") != 0) return 0;
    int32_t w, h, maximum;
    if (!read_netpbm_header(stream, &w, &h, &maximum)) return 0;
    MipChainImage* image = mip_chain_alloc(w, h, 3);
    if (!read_netpbm_samples(stream, binary, maximum, image, (size_t)w * (size_t)h * 3)) {
        mem_free(image);
        return 0;
    }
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
    uint8_t* grey = (uint8_t*)xmalloc((uint32_t)count);
    if (!read_netpbm_samples(stream, binary, maximum, grey, count)) {
        mem_free(grey);
        return 0;
    }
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
