// Mip chains: their size, their walk and the 2x2 box filter that makes each smaller level.
#include "core/core_internal.h"

// Lays out a picture and its smaller levels in one buffer, largest first and without padding, and
// fills each level from the one before it. The sides halve, rounding down but never below 1, until
// both are 1. The size calculation, the step to the next level and the filter must all follow this
// same rule, or levels would be written and read at different places. Level 0 has to be filled
// before make_mips runs.
int image_sides_valid(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE;
}

// Sides out of range give 0. An 8x2 picture has 16 + 4 + 2 + 1 = 23 pixels, so 92 bytes at 4 bytes
// each.
size_t mip_chain_bytes(int32_t width, int32_t height, int32_t bytes_per_pixel) {
    if (!image_sides_valid(width, height)) return 0;
    // The 1x1 level is the "1 +"; every larger level adds its pixels.
    size_t pixels = 1;
    size_t w = (size_t)width, h = (size_t)height;
    while (w * h > 1) {
        pixels += w * h;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return pixels * (size_t)bytes_per_pixel;
}

// Check the sides first: invalid ones turn into a request for 0 bytes.
MipChainImage* mip_chain_alloc(int32_t width, int32_t height, int32_t bytes_per_pixel) {
    // With both sides bounded the chain stays far below 4 GiB, so the 32-bit allocator holds it.
    size_t bytes = mip_chain_bytes(width, height, bytes_per_pixel);
    return (MipChainImage*)xmalloc((uint32_t)bytes);
}

MipChainImage* mip_next_level(MipChainImage* level, int32_t* width, int32_t* height,
                              int32_t bytes_per_pixel) {
    // Must be computed before the sides are halved, as it skips the current level at its full
    // size.
    MipChainImage* next = level + (size_t)*width * (size_t)*height * (size_t)bytes_per_pixel;
    *width = *width > 1 ? *width / 2 : 1;
    *height = *height > 1 ? *height / 2 : 1;
    return next;
}

// Alpha-weighted mean of n channels; the plain mean when the weights are all 0 or all 255.
static uint8_t weighted_channel(const uint8_t* const* px, int n, int channel, int total) {
    int sum = 0;
    // Weighting keeps the colour of transparent pixels from bleeding in: 200 at alpha 255 beside 0
    // at alpha 0 gives 200, not 100. A total of 0 must take the plain mean, or the division would
    // be by zero.
    if (total != 0 && total != 255 * n) {
        for (int i = 0; i < n; i++) sum += px[i][channel] * px[i][3];
        return (uint8_t)(sum / total);
    }
    for (int i = 0; i < n; i++) sum += px[i][channel];
    return (uint8_t)(sum / n);
}

// One output pixel from n (2 or 4) input pixels.
static void filter_pixels(uint8_t* out, const uint8_t* const* px, int n, int bpp, int flags) {
    // RGB pixels have no alpha byte; index 3 would already belong to the next pixel.
    if (bpp == 3) {
        for (int c = 0; c < 3; c++) {
            int sum = 0;
            for (int i = 0; i < n; i++) sum += px[i][c];
            out[c] = (uint8_t)(sum / n);
        }
        return;
    }
    int total = 0, largest = 0;
    for (int i = 0; i < n; i++) {
        total += px[i][3];
        if (px[i][3] > largest) largest = px[i][3];
    }
    for (int c = 0; c < 3; c++) out[c] = weighted_channel(px, n, c, total);
    // Alphas 255, 0, 0, 0 give 63 as a mean but stay 255 with MIP_MAX_ALPHA, so thin opaque
    // details survive in small levels.
    out[3] = (uint8_t)((flags & MIP_MAX_ALPHA) ? largest : total / n);
}

// Pairs along a line of count pixels; the odd last pixel is left out.
static void filter_line(uint8_t* pixels, int32_t count, int32_t bpp, int32_t flags) {
    // The result goes directly behind the input, where mip_next_level looks for it, so the buffer
    // needs room for count / 2 more pixels.
    uint8_t* out = pixels + (size_t)count * (size_t)bpp;
    int32_t pairs = count / 2;
    for (int32_t i = 0; i < pairs; i++) {
        const uint8_t* px[2] = {pixels + (size_t)(2 * i) * bpp, pixels + (size_t)(2 * i + 1) * bpp};
        filter_pixels(out + (size_t)i * bpp, px, 2, bpp, flags);
    }
}

void make_mip_row_rgba(uint8_t* pixels, int32_t count, int32_t flags) {
    filter_line(pixels, count, 4, flags);
}

void make_next_mip_level(uint8_t* pixels, int32_t width, int32_t height, int32_t bytes_per_pixel,
                         int32_t flags) {
    if ((int64_t)width * height <= 1) return;
    // A single column is as contiguous as a single row, so both are filtered as a line. The 2x2
    // loop below would produce nothing here, because 1 / 2 is 0.
    if (width == 1 || height == 1) {
        filter_line(pixels, width * height, bytes_per_pixel, flags);
        return;
    }
    size_t bpp = (size_t)bytes_per_pixel;
    size_t row = (size_t)width * bpp;
    uint8_t* out = pixels + row * (size_t)height;
    // An odd last column or row is dropped: 5x3 becomes 2x1. The input stride stays the full
    // width, so the dropped column is still stepped over.
    int32_t out_w = width / 2, out_h = height / 2;
    for (int32_t y = 0; y < out_h; y++) {
        const uint8_t* top = pixels + (size_t)(2 * y) * row;
        const uint8_t* bottom = top + row;
        for (int32_t x = 0; x < out_w; x++) {
            size_t left = (size_t)(2 * x) * bpp;
            const uint8_t* px[4] = {top + left, top + left + bpp, bottom + left,
                                    bottom + left + bpp};
            filter_pixels(out, px, 4, bytes_per_pixel, flags);
            out += bpp;
        }
    }
}

void make_mips(MipChainImage* image, int32_t width, int32_t height, int32_t bytes_per_pixel,
               int32_t flags) {
    // The product is taken in 64 bits so that it cannot overflow. A 4x2 image gets levels of 2x1
    // and 1x1, then the loop ends.
    while ((int64_t)width * height > 1) {
        make_next_mip_level(image, width, height, bytes_per_pixel, flags);
        image = mip_next_level(image, &width, &height, bytes_per_pixel);
    }
}

void make_mips_rgb(MipChainImage* image, int32_t width, int32_t height) {
    make_mips(image, width, height, 3, 0);
}

// With no flags set, alpha is averaged.
void make_mips_rgba(MipChainImage* image, int32_t width, int32_t height) {
    make_mips(image, width, height, 4, 0);
}
