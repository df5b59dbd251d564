// How large a texture really becomes: powers of two, dropped top levels, and levels that add no
// detail over the next smaller one. Pure pixel work; the upload itself is texture_upload.cpp.
#include "core/core_internal.h"

// Works on mip chains: one block with the full image first and each smaller level directly after
// it. resample_to_power_of_two replaces the caller's block with a new one when it changes
// anything, while choose_texture_levels only returns a pointer into the block it was given, which
// must not be freed by itself. Both step down with mip_next_level, which updates width and height
// along with the pointer.
int is_power_of_two(int32_t value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// The largest power of two strictly below side, so a power of two is halved: 256 gives 128, and
// 300 gives 256.
int32_t texture_reduced_side(int32_t side) {
    if (side <= 2) return 1;
    int32_t p = 1;
    while (p * 2 < side) p *= 2;
    return p;
}

// The largest power of two not above side: 300 gives 256, and 256 stays 256. Values below 1 give
// 1.
int32_t image_resampled_side(int32_t side) {
    int32_t p = 1;
    while (p * 2 <= side) p *= 2;
    return p;
}

MipChainImage* resample_nearest(const MipChainImage* pixels, int32_t width, int32_t height,
                                int32_t bytes_per_pixel, int32_t new_width, int32_t new_height) {
    size_t bpp = (size_t)bytes_per_pixel;
    MipChainImage* out = mip_chain_alloc(new_width, new_height, bytes_per_pixel);
    for (int32_t y = 0; y < new_height; y++) {
        // The product is 64-bit to avoid overflow, and the result stays below height: row 255 of
        // 256 from 300 rows reads 255 * 300 / 256 = 298.
        size_t sy = (size_t)((int64_t)y * height / new_height);
        for (int32_t x = 0; x < new_width; x++) {
            size_t sx = (size_t)((int64_t)x * width / new_width);
            memcpy(out + ((size_t)y * new_width + x) * bpp, pixels + (sy * width + sx) * bpp, bpp);
        }
    }
    make_mips(out, new_width, new_height, bytes_per_pixel, 0);
    return out;
}

// (far + 3 near) / 4 per channel, truncated.
static int blend(int far_value, int near_value) {
    return (far_value + 3 * near_value) / 4;
}

// Enlarges the next level with 3/4 and 1/4 weights and compares it with this one. The level is
// redundant if no channel of any pixel is off by more than 4; the first larger difference ends the
// test.
int mip_level_is_redundant(const MipChainImage* top, int32_t width, int32_t height,
                           int32_t bytes_per_pixel) {
    size_t bpp = (size_t)bytes_per_pixel;
    const uint8_t* next = top + (size_t)width * height * bpp;
    int32_t nw = width > 1 ? width / 2 : 1, nh = height > 1 ? height / 2 : 1;
    for (int32_t y = 0; y < height; y++) {
        // Rows 4 and 5 both lie over row 2 of the next level: row 4 blends it with row 1, row 5
        // with row 3. At the borders the numbers are clamped, so row 0 uses row 0 twice.
        int32_t ky0 = (y + 1) / 2 - 1 > 0 ? (y + 1) / 2 - 1 : 0;
        int32_t ky1 = (y + 1) / 2 < nh - 1 ? (y + 1) / 2 : nh - 1;
        // The row nearer the pixel weighs 3/4: ky0 for odd rows, ky1 for even ones.
        int32_t near_y = (y & 1) ? ky0 : ky1, far_y = (y & 1) ? ky1 : ky0;
        for (int32_t x = 0; x < width; x++) {
            int32_t kx0 = (x + 1) / 2 - 1 > 0 ? (x + 1) / 2 - 1 : 0;
            int32_t kx1 = (x + 1) / 2 < nw - 1 ? (x + 1) / 2 : nw - 1;
            int32_t near_x = (x & 1) ? kx0 : kx1, far_x = (x & 1) ? kx1 : kx0;
            const uint8_t* near_row = next + (size_t)near_y * nw * bpp;
            const uint8_t* far_row = next + (size_t)far_y * nw * bpp;
            const uint8_t* pixel = top + ((size_t)y * width + x) * bpp;
            for (size_t c = 0; c < bpp; c++) {
                // Blends along x in both rows first, then between the rows.
                int a = blend(far_row[far_x * bpp + c], far_row[near_x * bpp + c]);
                int b = blend(near_row[far_x * bpp + c], near_row[near_x * bpp + c]);
                int d = pixel[c] - blend(a, b);
                if (d < -4 || d > 4) return 0;
            }
        }
    }
    return 1;
}

const MipChainImage* choose_texture_levels(const MipChainImage* pixels, int32_t* width,
                                           int32_t* height, int32_t bytes_per_pixel,
                                           int32_t levels_to_drop, int32_t* redundant_dropped) {
    MipChainImage* level = (MipChainImage*)pixels;
    // Stops as soon as either side is down to 128: 1024x256 with three levels to drop ends at
    // 512x128.
    for (int32_t i = 0; i<levels_to_drop&& * width> 128 && *height > 128; i++)
        level = mip_next_level(level, width, height, bytes_per_pixel);
    *redundant_dropped = 0;
    // Goes on while one side is still above 16 and stops at the first level that has detail of its
    // own.
    while ((*width > 16 || *height > 16) &&
           mip_level_is_redundant(level, *width, *height, bytes_per_pixel)) {
        level = mip_next_level(level, width, height, bytes_per_pixel);
        (*redundant_dropped)++;
    }
    return level;
}

void resample_to_power_of_two(MipChainImage** pixels, int32_t* width, int32_t* height,
                              int32_t bytes_per_pixel, int32_t pixel_limit,
                              int32_t levels_to_drop) {
    if (!is_power_of_two(*width) || !is_power_of_two(*height)) {
        int32_t nw = image_resampled_side(*width), nh = image_resampled_side(*height);
        MipChainImage* resampled =
            resample_nearest(*pixels, *width, *height, bytes_per_pixel, nw, nh);
        // The old block is freed here, so other pointers into it die with this call.
        mem_free(*pixels);
        *pixels = resampled;
        *width = nw;
        *height = nh;
    }
    MipChainImage* level = *pixels;
    int32_t w = *width, h = *height, dropped = 0;
    for (;;) {
        int64_t count = (int64_t)w * h;
        int over_limit = pixel_limit > 0 && count > pixel_limit;
        // Nothing at or below 16384 pixels is reduced further, even when levels remain to drop or
        // the limit is lower: 512x512 with three to drop stops at 128x128 after two.
        if (!((dropped < levels_to_drop || over_limit) && count > 16384)) break;
        level = mip_next_level(level, &w, &h, bytes_per_pixel);
        dropped++;
    }
    if (dropped == 0) return;
    // The kept levels get a block of their own so the caller can free it as usual.
    size_t bytes = mip_chain_bytes(w, h, bytes_per_pixel);
    MipChainImage* kept = (MipChainImage*)xmalloc((uint32_t)bytes);
    // level points into the old block, so the copy has to come before the free.
    memcpy(kept, level, bytes);
    mem_free(*pixels);
    *pixels = kept;
    *width = w;
    *height = h;
}

static void count_edge_pixel(int32_t bins[512], const uint8_t* p) {
    // Each channel falls into 0 to 7, where only 255 reaches 7. The pixel (255, 128, 0) counts in
    // bin 7 * 64 + 3 * 8 + 0 = 472.
    bins[(p[0] * 7 / 255) * 64 + (p[1] * 7 / 255) * 8 + p[2] * 7 / 255]++;
}

void texture_border_colour(const MipChainImage* pixels, int32_t width, int32_t height,
                           int32_t bytes_per_pixel, float colour[4]) {
    colour[0] = colour[1] = colour[2] = colour[3] = 0.0f;
    if (bytes_per_pixel != 3) return; // RGBA textures fade into transparent black
    int32_t bins[512];
    memset(bins, 0, sizeof bins);
    size_t stride = (size_t)width * 3;
    const uint8_t* bottom = pixels + (size_t)(height - 1) * stride;
    for (int32_t x = 0; x < width; x++) {
        count_edge_pixel(bins, pixels + (size_t)x * 3);
        count_edge_pixel(bins, bottom + (size_t)x * 3);
    }
    // Corner pixels were already counted with the rows and count again here.
    for (int32_t y = 0; y < height; y++) {
        count_edge_pixel(bins, pixels + (size_t)y * stride);
        count_edge_pixel(bins, pixels + (size_t)y * stride + (size_t)(width - 1) * 3);
    }
    // Of equally full bins the first (lowest red, then green, then blue) wins.
    int32_t best = 0;
    for (int32_t i = 1; i < 512; i++)
        if (bins[i] > bins[best]) best = i;
    // Undoes the bin number: 472 gives red 7/7, green 3/7 and blue 0. Alpha keeps the 0 set at the
    // start.
    colour[0] = (float)(best / 64) / 7.0f;
    colour[1] = (float)(best / 8 % 8) / 7.0f;
    colour[2] = (float)(best % 8) / 7.0f;
}
