// The packed-integer spans of the software ground composer, with SSE2 in place of the 64-bit
// packed instructions they were designed for: every byte is widened to b * 257 in a 16-bit
// lane, products keep their high 16 bits, sums saturate at 65535 and results at 255. They
// round differently from the plain spans, by at most a step or two per channel.
#include <emmintrin.h>
#include <string.h>

#include "terrain/terrain_internal.h"

static inline int32_t clamp_int(int32_t k, int32_t low, int32_t high) {
    return k < low ? low : (k > high ? high : k);
}

static inline int32_t step(int32_t value, int32_t delta) {
    return (int32_t)((uint32_t)value + (uint32_t)delta);
}

// Three destination bytes widened to b * 257 in lanes 0..2 (lane 3 zero).
static inline __m128i load_rgb_wide(const uint8_t* p) {
    uint32_t bits = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
    __m128i bytes = _mm_cvtsi32_si128((int)bits);
    return _mm_unpacklo_epi8(bytes, bytes);
}

// Lanes 0..2 (values 0..255) packed back into the three destination bytes.
static inline void store_rgb(uint8_t* p, __m128i lanes) {
    uint32_t bits = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
    p[0] = (uint8_t)bits, p[1] = (uint8_t)(bits >> 8), p[2] = (uint8_t)(bits >> 16);
}

// Blends the wide colour c * 257 (alpha in lane 3) over the pixel:
// ((c*257 x a*257) >> 16 + (d*257 x (255-a)*257) >> 16) >> 8, saturating.
static inline void blend_wide(uint8_t* dest, __m128i colour, uint32_t alpha) {
    if (alpha == 0) return;
    __m128i a = _mm_shufflelo_epi16(colour, 0xFF);
    __m128i inverse = _mm_xor_si128(a, _mm_set1_epi32(-1)); // 65535 - a*257 = (255 - a)*257
    __m128i sum =
        _mm_adds_epu16(_mm_mulhi_epu16(colour, a), _mm_mulhi_epu16(load_rgb_wide(dest), inverse));
    store_rgb(dest, _mm_srli_epi16(sum, 8));
}

void mmx_blend_span_nearest(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w,
                            int32_t h, int32_t u, int32_t v, int32_t du, int32_t dv) {
    for (int32_t k = 0; k < count; k++, dest += 3) {
        int32_t x = clamp_int(u >> 16, 0, w - 1), y = clamp_int(v >> 16, 0, h - 1);
        const uint8_t* texel = source + ((size_t)y * (size_t)w + (size_t)x) * 4;
        uint32_t alpha = texel[3];
        if (alpha == 255) {
            dest[0] = texel[0], dest[1] = texel[1], dest[2] = texel[2];
        } else if (alpha != 0) {
            int32_t bits;
            memcpy(&bits, texel, 4);
            __m128i bytes = _mm_cvtsi32_si128(bits);
            blend_wide(dest, _mm_unpacklo_epi8(bytes, bytes), alpha);
        }
        u = step(u, du);
        v = step(v, dv);
    }
}

// The four 16-bit bilinear weights of fractions fx, fy (0..65535), each in four lanes:
// low half (x, y) and (x+1, y), high half (x, y+1) and (x+1, y+1).
static inline void bilinear_weights(uint32_t fx, uint32_t fy, __m128i* top, __m128i* bottom) {
    __m128i across =
        _mm_setr_epi16((short)(65535 - fx), (short)(65535 - fx), (short)(65535 - fx),
                       (short)(65535 - fx), (short)fx, (short)fx, (short)fx, (short)fx);
    *top = _mm_mulhi_epu16(across, _mm_set1_epi16((short)(65535 - fy)));
    *bottom = _mm_mulhi_epu16(across, _mm_set1_epi16((short)fy));
}

void mmx_blend_span_bilinear(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w,
                             int32_t h, int32_t u, int32_t v, int32_t du, int32_t dv) {
    if (w < 2 || h < 2) {
        mmx_blend_span_nearest(dest, count, source, w, h, u, v, du, dv);
        return;
    }
    u = step(u, -0x8000);
    v = step(v, -0x8000);
    size_t stride = (size_t)w * 4;
    int32_t u_limit = (w - 1) * 65536 - 1, v_limit = (h - 1) * 65536 - 1;
    for (int32_t k = 0; k < count; k++, dest += 3) {
        int32_t su = clamp_int(u, 0, u_limit), sv = clamp_int(v, 0, v_limit);
        const uint8_t* t00 = source + (size_t)(sv >> 16) * stride + (size_t)(su >> 16) * 4;
        __m128i top, bottom;
        bilinear_weights((uint32_t)su & 65535, (uint32_t)sv & 65535, &top, &bottom);
        __m128i row0 = _mm_loadl_epi64((const __m128i*)t00);
        __m128i row1 = _mm_loadl_epi64((const __m128i*)(t00 + stride));
        __m128i sum = _mm_adds_epu16(_mm_mulhi_epu16(_mm_unpacklo_epi8(row0, row0), top),
                                     _mm_mulhi_epu16(_mm_unpacklo_epi8(row1, row1), bottom));
        sum = _mm_adds_epu16(sum, _mm_srli_si128(sum, 8));
        __m128i colour = _mm_srli_epi16(sum, 8); // 0..255 a lane
        uint32_t alpha = (uint32_t)_mm_extract_epi16(colour, 3);
        blend_wide(dest, _mm_or_si128(colour, _mm_slli_epi16(colour, 8)), alpha);
        u = step(u, du);
        v = step(v, dv);
    }
}

// Two neighbouring RGB shading samples widened: lanes 0..2 and 3..5.
static inline __m128i load_two_samples(const uint8_t* p) {
    uint64_t bits = 0;
    memcpy(&bits, p, 6);
    __m128i bytes = _mm_cvtsi64_si128((long long)bits);
    return _mm_unpacklo_epi8(bytes, bytes);
}

void mmx_modulate_span(uint8_t* dest, int32_t count, const uint8_t* shading, int32_t size,
                       int32_t u, int32_t v, int32_t du) {
    size_t stride = (size_t)size * 3;
    const uint8_t* row = shading + (size_t)(v >> 16) * stride;
    uint32_t fy = (uint32_t)v & 65535;
    __m128i keep_low = _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0);
    for (int32_t k = 0; k < count; k++, dest += 3) {
        uint32_t fx = (uint32_t)u & 65535;
        const uint8_t* s00 = row + (size_t)(u >> 16) * 3;
        // Weights (x, y) in lanes 0..2 and (x+1, y) in 3..5, and the same for row y+1.
        __m128i across = _mm_setr_epi16((short)(65535 - fx), (short)(65535 - fx),
                                        (short)(65535 - fx), (short)fx, (short)fx, (short)fx, 0, 0);
        __m128i top = _mm_mulhi_epu16(across, _mm_set1_epi16((short)(65535 - fy)));
        __m128i bottom = _mm_mulhi_epu16(across, _mm_set1_epi16((short)fy));
        __m128i sum = _mm_adds_epu16(_mm_mulhi_epu16(load_two_samples(s00), top),
                                     _mm_mulhi_epu16(load_two_samples(s00 + stride), bottom));
        sum = _mm_and_si128(_mm_adds_epu16(sum, _mm_srli_si128(sum, 6)), keep_low);
        __m128i product = _mm_mulhi_epu16(sum, load_rgb_wide(dest));
        store_rgb(dest, _mm_srli_epi16(product, 7));
        u = step(u, du);
    }
}
