// The game's own predicted pictures: "H6" (RGB) and "H7" (RGBA). Each channel is stored as the
// residual of a prediction from the decoded neighbours up, left and up-left, so flat and smooth
// areas become runs of small bytes that the archives' gzip packs well.
#include "core/core_internal.h"

// The prediction of one channel at (x, y) from the pixels already decoded (rows of stride bytes).
static int predict(const uint8_t* image, size_t stride, size_t bpp, int32_t x, int32_t y, int c) {
    if (x == 0 && y == 0) return 0;
    const uint8_t* here = image + (size_t)y * stride + (size_t)x * bpp + c;
    if (y == 0) return here[-(ptrdiff_t)bpp];
    if (x == 0) return here[-(ptrdiff_t)stride];
    int p = here[-(ptrdiff_t)stride] + here[-(ptrdiff_t)bpp] - here[-(ptrdiff_t)(stride + bpp)];
    return p < 0 ? 0 : p > 255 ? 255 : p;
}

int read_predicted_image(const char* magic, FileStream* stream, int32_t bytes_per_pixel,
                         MipChainImage** pixels, int32_t* width, int32_t* height) {
    int stored;
    if (strcmp(magic, "H6") == 0)
        stored = 3;
    else if (strcmp(magic, "H7") == 0)
        stored = 4;
    else
        return 0;
    if (bytes_per_pixel != 3 && bytes_per_pixel != 4) return 0;
    int32_t w, h;
    if (!read_header_number(stream, &w) || !read_header_number(stream, &h)) return 0;
    if (!image_sides_valid(w, h)) return 0;
    stream_getc(stream); // the one byte that ends the header

    size_t bpp = (size_t)bytes_per_pixel;
    size_t stride = (size_t)w * bpp;
    size_t residual_row = (size_t)w * (size_t)stored;
    MipChainImage* image = mip_chain_alloc(w, h, bytes_per_pixel);
    uint8_t* residuals = (uint8_t*)xmalloc((uint32_t)residual_row);
    int decoded = stored < bytes_per_pixel ? stored : bytes_per_pixel;
    int ok = 1;
    for (int32_t y = 0; y < h && ok; y++) {
        if ((size_t)stream_read(stream, residuals, (int32_t)residual_row) != residual_row) {
            ok = 0;
            break;
        }
        uint8_t* out = image + (size_t)y * stride;
        for (int32_t x = 0; x < w; x++) {
            const uint8_t* r = residuals + (size_t)x * stored;
            for (int c = 0; c < decoded; c++)
                out[(size_t)x * bpp + c] = (uint8_t)(predict(image, stride, bpp, x, y, c) + r[c]);
            // An RGB file read as RGBA has no alpha to decode: it is opaque.
            if (decoded == 3 && bytes_per_pixel == 4) out[(size_t)x * bpp + 3] = 255;
        }
    }
    mem_free(residuals);
    if (!ok) {
        mem_free(image);
        return 0;
    }
    make_mips(image, w, h, bytes_per_pixel, 0);
    *pixels = image;
    *width = w;
    *height = h;
    return 1;
}

int write_predicted_image(FileStream* stream, const uint8_t* pixels, int32_t width, int32_t height,
                          int32_t channels) {
    if (!image_sides_valid(width, height) || (channels != 3 && channels != 4)) return 0;
    stream_printf(stream, "%s\n%d %d\n", channels == 4 ? "H7" : "H6", width, height);
    size_t bpp = (size_t)channels;
    size_t stride = (size_t)width * bpp;
    uint8_t* row = (uint8_t*)xmalloc((uint32_t)stride);
    int ok = 1;
    for (int32_t y = 0; y < height && ok; y++) {
        const uint8_t* in = pixels + (size_t)y * stride;
        for (int32_t x = 0; x < width; x++)
            for (int c = 0; c < channels; c++)
                row[(size_t)x * bpp + c] =
                    (uint8_t)(in[(size_t)x * bpp + c] - predict(pixels, stride, bpp, x, y, c));
        ok = (size_t)stream_write(stream, row, (int32_t)stride) == stride;
    }
    mem_free(row);
    return ok && stream_flush(stream) == 0;
}
