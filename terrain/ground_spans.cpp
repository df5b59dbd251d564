// The plain integer spans of the software ground composer: one decal row blended over the
// picture (nearest or bilinear texel) and one row multiplied by the bilinear shading. Texture
// coordinates are 16.16 fixed point, stepped by wrapping addition (a runaway step only lands
// on a clamped texel).
#include "terrain/terrain_internal.h"

static inline int32_t clamp_int(int32_t k, int32_t low, int32_t high) {
    return k < low ? low : (k > high ? high : k);
}

static inline int32_t step(int32_t value, int32_t delta) {
    return (int32_t)((uint32_t)value + (uint32_t)delta);
}

// (c * a + d * (255 - a)) / 255 on each of R, G, B; alpha 255 copies and 0 keeps the pixel.
static inline void blend_pixel(uint8_t* dest, const uint8_t* colour, uint32_t alpha) {
    if (alpha == 255) {
        dest[0] = colour[0], dest[1] = colour[1], dest[2] = colour[2];
    } else if (alpha != 0) {
        for (int k = 0; k < 3; k++)
            dest[k] = (uint8_t)((colour[k] * alpha + dest[k] * (255 - alpha)) / 255);
    }
}

void blend_span_nearest(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w, int32_t h,
                        int32_t u, int32_t v, int32_t du, int32_t dv) {
    for (int32_t k = 0; k < count; k++, dest += 3) {
        int32_t x = clamp_int(u >> 16, 0, w - 1), y = clamp_int(v >> 16, 0, h - 1);
        const uint8_t* texel = source + ((size_t)y * (size_t)w + (size_t)x) * 4;
        blend_pixel(dest, texel, texel[3]);
        u = step(u, du);
        v = step(v, dv);
    }
}

void blend_span_bilinear(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w, int32_t h,
                         int32_t u, int32_t v, int32_t du, int32_t dv) {
    // A picture narrower than two texels has no 2 x 2 neighbourhood to filter.
    if (w < 2 || h < 2) {
        blend_span_nearest(dest, count, source, w, h, u, v, du, dv);
        return;
    }
    u = step(u, -0x8000);
    v = step(v, -0x8000);
    size_t stride = (size_t)w * 4;
    for (int32_t k = 0; k < count; k++, dest += 3) {
        int32_t su = clamp_int(u >> 8, 0, w * 256 - 257), sv = clamp_int(v >> 8, 0, h * 256 - 257);
        uint32_t fx = (uint32_t)su & 255, fy = (uint32_t)sv & 255;
        const uint8_t* t00 = source + (size_t)(sv >> 8) * stride + (size_t)(su >> 8) * 4;
        const uint8_t* t01 = t00 + stride;
        uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
        uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
        uint8_t colour[4];
        for (int c = 0; c < 4; c++)
            colour[c] =
                (uint8_t)((t00[c] * w00 + t00[4 + c] * w10 + t01[c] * w01 + t01[4 + c] * w11) >>
                          16);
        blend_pixel(dest, colour, colour[3]);
        u = step(u, du);
        v = step(v, dv);
    }
}

void modulate_span(uint8_t* dest, int32_t count, const uint8_t* shading, int32_t size, int32_t u,
                   int32_t v, int32_t du) {
    int32_t limit = size * 256 - 257;
    int32_t sv = v >> 8 < limit ? v >> 8 : limit;
    uint32_t fy = (uint32_t)sv & 255;
    size_t stride = (size_t)size * 3;
    const uint8_t* row = shading + (size_t)(sv >> 8) * stride;
    for (int32_t k = 0; k < count; k++, dest += 3) {
        int32_t su = u >> 8 < limit ? u >> 8 : limit;
        uint32_t fx = (uint32_t)su & 255;
        const uint8_t* s00 = row + (size_t)(su >> 8) * 3;
        const uint8_t* s01 = s00 + stride;
        uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
        uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
        for (int c = 0; c < 3; c++) {
            uint32_t sum = s00[c] * w00 + s00[3 + c] * w10 + s01[c] * w01 + s01[3 + c] * w11;
            // Up to 255 x 255 x 65536: beyond a signed 32-bit product, within an unsigned one.
            uint32_t product = (uint32_t)dest[c] * sum >> 23;
            dest[c] = (uint8_t)(product > 255 ? 255 : product);
        }
        u = step(u, du);
    }
}
