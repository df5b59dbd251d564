// The packed-integer spans of the software ground composer, with SSE2 in place of the 64-bit
// packed instructions they were designed for: every byte is widened to b * 257 in a 16-bit
// lane, products keep their high 16 bits, sums saturate at 65535 and results at 255. They
// round differently from the plain spans, by a step or two per channel. Two pixels go through
// one register, each as [r g b pad] lanes; a pixel's alpha 0 or 255 needs no branch, as the
// arithmetic keeps or copies it exactly.
#include <emmintrin.h>
#include <string.h>

#include "terrain/terrain_internal.h"

static inline int32_t clamp_int(int32_t k, int32_t low, int32_t high) {
    return k < low ? low : (k > high ? high : k);
}

static inline int32_t step(int32_t value, int32_t delta) {
    return (int32_t)((uint32_t)value + (uint32_t)delta);
}

static inline uint32_t load4(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// The three or six bytes of one or two RGB pixels. Loads and stores of the picture touch
// exactly the pixels at hand: a load overlapping bytes just stored stalls the processor.
static inline uint64_t load_pixels(const uint8_t* p, int32_t pixels) {
    // Whole-integer loads: bytes gathered into a variable in memory would stall as well.
    uint16_t pair;
    memcpy(&pair, p, 2);
    if (pixels == 1) return (uint64_t)pair | (uint64_t)p[2] << 16;
    uint32_t low;
    memcpy(&low, p, 4);
    memcpy(&pair, p + 4, 2);
    return (uint64_t)low | (uint64_t)pair << 32;
}

// Two RGB pixels as [r g b 0 r g b 0] widened to b * 257.
static inline __m128i widen_pair(uint64_t v) {
    uint64_t spread = (v & 0xFFFFFFull) | ((v & 0xFFFFFF000000ull) << 8);
    __m128i bytes = _mm_cvtsi64_si128((long long)spread);
    return _mm_unpacklo_epi8(bytes, bytes);
}

// Lanes [r g b - r g b -] (0..255, saturated) back into the six bytes of two pixels, or the
// three of the first.
static inline void store_pair(uint8_t* p, __m128i lanes, int32_t pixels) {
    uint64_t v = (uint64_t)_mm_cvtsi128_si64(_mm_packus_epi16(lanes, lanes));
    uint64_t out = (v & 0xFFFFFFull) | ((v >> 8) & 0xFFFFFF000000ull);
    uint32_t low = (uint32_t)out;
    uint16_t pair = (uint16_t)low;
    if (pixels == 1) {
        memcpy(p, &pair, 2);
        p[2] = (uint8_t)(low >> 16);
        return;
    }
    pair = (uint16_t)(out >> 32);
    memcpy(p, &low, 4);
    memcpy(p + 4, &pair, 2);
}

// ((c*257 x a*257) >> 16 + (d*257 x (255-a)*257) >> 16) >> 8 for two pixels: colour lanes
// [r g b a r g b a] (widened), destination lanes widened.
static inline __m128i blend_pair(__m128i colour, __m128i dest) {
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(colour, 0xFF), 0xFF);
    __m128i inverse = _mm_xor_si128(alpha, _mm_set1_epi32(-1)); // 65535 - a*257 = (255 - a)*257
    __m128i sum = _mm_adds_epu16(_mm_mulhi_epu16(colour, alpha), _mm_mulhi_epu16(dest, inverse));
    return _mm_srli_epi16(sum, 8);
}

// 1 when coordinate value + k * delta stays within 0 .. limit - 1 (16.16) for k < count, so the
// texels need no clamping.
static inline int span_inside(int32_t value, int32_t delta, int32_t count, int32_t limit) {
    int64_t last = (int64_t)value + (int64_t)delta * (count - 1);
    return value >= 0 && last >= 0 && value < ((int64_t)limit << 16) &&
           last < ((int64_t)limit << 16);
}

// The texel of picture w x h at 16.16 coordinates, clamped when the span may leave it.
template <int clamped>
static inline uint32_t nearest_texel(const uint8_t* source, int32_t w, int32_t h, int32_t u,
                                     int32_t v) {
    int32_t x = u >> 16, y = v >> 16;
    if (clamped) x = clamp_int(x, 0, w - 1), y = clamp_int(y, 0, h - 1);
    return load4(source + ((size_t)y * (size_t)w + (size_t)x) * 4);
}

template <int clamped>
static void blend_nearest(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w, int32_t h,
                          int32_t u, int32_t v, int32_t du, int32_t dv) {
    for (int32_t k = 0; k < count; k += 2, dest += 6) {
        int32_t pixels = count - k >= 2 ? 2 : 1;
        uint64_t texels = nearest_texel<clamped>(source, w, h, u, v);
        u = step(u, du);
        v = step(v, dv);
        if (pixels == 2) {
            texels |= (uint64_t)nearest_texel<clamped>(source, w, h, u, v) << 32;
            u = step(u, du);
            v = step(v, dv);
        }
        __m128i bytes = _mm_cvtsi64_si128((long long)texels);
        __m128i colour = _mm_unpacklo_epi8(bytes, bytes);
        store_pair(dest, blend_pair(colour, widen_pair(load_pixels(dest, pixels))), pixels);
    }
}

void mmx_blend_span_nearest(uint8_t* dest, int32_t count, const uint8_t* source, int32_t w,
                            int32_t h, int32_t u, int32_t v, int32_t du, int32_t dv) {
    if (span_inside(u, du, count, w) && span_inside(v, dv, count, h))
        blend_nearest<0>(dest, count, source, w, h, u, v, du, dv);
    else
        blend_nearest<1>(dest, count, source, w, h, u, v, du, dv);
}

// The four 16-bit bilinear weights of fractions fx, fy (0..65535), each in four lanes:
// low half (x, y) and (x+1, y), high half (x, y+1) and (x+1, y+1).
static inline void bilinear_weights(uint32_t fx, uint32_t fy, __m128i* top, __m128i* bottom) {
    __m128i across = _mm_xor_si128(_mm_set1_epi16((short)fx), _mm_setr_epi32(-1, -1, 0, 0));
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
        __m128i colour = _mm_srli_epi16(sum, 8); // 0..255 a lane, saturated
        colour = _mm_or_si128(colour, _mm_slli_epi16(colour, 8));
        __m128i blended =
            blend_pair(_mm_unpacklo_epi64(colour, colour), widen_pair(load_pixels(dest, 1)));
        store_pair(dest, blended, 1);
        u = step(u, du);
        v = step(v, dv);
    }
}

// One pixel's bilinear shading F = sum (s*257 x weight) >> 16, saturated, in lanes 0..2 (the
// other lanes zero): sample x sits in lanes 0..2 of each row's load, sample x + 1 in 3..5.
static inline __m128i shading_at(const uint8_t* s00, size_t stride, const uint8_t* last,
                                 uint32_t fx, __m128i inverse_fy, __m128i fy) {
    __m128i top, bottom;
    if (s00 <= last) {
        top = _mm_loadl_epi64((const __m128i*)s00);
        bottom = _mm_loadl_epi64((const __m128i*)(s00 + stride));
    } else { // the last pair of samples: eight bytes would pass the end
        top = _mm_cvtsi64_si128((long long)load_pixels(s00, 2));
        bottom = _mm_cvtsi64_si128((long long)load_pixels(s00 + stride, 2));
    }
    __m128i across =
        _mm_xor_si128(_mm_set1_epi16((short)fx), _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0));
    __m128i sum = _mm_adds_epu16(
        _mm_mulhi_epu16(_mm_unpacklo_epi8(top, top), _mm_mulhi_epu16(across, inverse_fy)),
        _mm_mulhi_epu16(_mm_unpacklo_epi8(bottom, bottom), _mm_mulhi_epu16(across, fy)));
    sum = _mm_adds_epu16(sum, _mm_srli_si128(sum, 6));
    return _mm_and_si128(sum, _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0));
}

void mmx_modulate_span(uint8_t* dest, int32_t count, const uint8_t* shading, int32_t size,
                       int32_t u, int32_t v, int32_t du) {
    size_t stride = (size_t)size * 3;
    const uint8_t* row = shading + (size_t)(v >> 16) * stride;
    const uint8_t* last = shading + stride * (size_t)size - stride - 8;
    uint32_t fy = (uint32_t)v & 65535;
    __m128i wide_fy = _mm_set1_epi16((short)fy), wide_inverse = _mm_set1_epi16((short)(65535 - fy));
    for (int32_t k = 0; k < count; k += 2, dest += 6) {
        int32_t pixels = count - k >= 2 ? 2 : 1;
        __m128i light = shading_at(row + (size_t)(u >> 16) * 3, stride, last, (uint32_t)u & 65535,
                                   wide_inverse, wide_fy);
        u = step(u, du);
        if (pixels == 2) {
            __m128i second = shading_at(row + (size_t)(u >> 16) * 3, stride, last,
                                        (uint32_t)u & 65535, wide_inverse, wide_fy);
            light = _mm_or_si128(light, _mm_slli_si128(second, 8));
            u = step(u, du);
        }
        __m128i colour = widen_pair(load_pixels(dest, pixels));
        store_pair(dest, _mm_srli_epi16(_mm_mulhi_epu16(light, colour), 7), pixels);
    }
}
