// The software ground composer without GL: span tables, the packed spans against a scalar
// model of their arithmetic, and golden pictures of tiles, decals and shading.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ground_test_support.h"

namespace {

// ---- The packed arithmetic, written out per channel: the oracle of the SSE2 spans ----------

uint32_t hi16(uint32_t a, uint32_t b) {
    // Both factors must be at most 65535; then the product still fits 32 unsigned bits. Full scale
    // is not quite 1: 65535 times 65535 gives 65534.
    return a * b >> 16;
}
uint32_t sat(uint32_t v, uint32_t top) {
    return v > top ? top : v;
}

// Bytes are widened by 257 so that 255 becomes 65535, blended at 16 bits and cut back to the high
// byte. Returning early at alpha 0 changes no result: 200 widens to 51400, is weighted to 51399,
// and 51399 >> 8 is 200 again.
void model_blend(uint8_t* d, const uint32_t c[4]) {
    uint32_t a = c[3];
    if (a == 0) return;
    for (int k = 0; k < 3; k++)
        d[k] = (uint8_t)sat(
            sat(hi16(c[k] * 257, a * 257) + hi16(d[k] * 257u, (255 - a) * 257), 65535) >> 8, 255);
}

void model_nearest(uint8_t* dest, int32_t count, const uint8_t* src, int32_t w, int32_t h,
                   int32_t u, int32_t v, int32_t du, int32_t dv) {
    for (int32_t k = 0; k < count; k++, dest += 3, u += du, v += dv) {
        // Coordinates are 16.16 fixed point. The shift rounds towards minus infinity, so a
        // slightly negative u becomes -1 and the clamp brings it to column 0; texels past the far
        // edge repeat the last one.
        const uint8_t* t =
            src + ((size_t)std::clamp(v >> 16, 0, h - 1) * w + std::clamp(u >> 16, 0, w - 1)) * 4;
        uint32_t c[4] = {t[0], t[1], t[2], t[3]};
        model_blend(dest, c);
    }
}

// Inverting with 65535 keeps each factor within 16 bits. The weights add up to slightly less than
// one: at fraction 0 the first is 65534 and the others are 0.
void weights16(uint32_t fx, uint32_t fy, uint32_t w[4]) {
    w[0] = (65535 - fx) * (65535 - fy) >> 16, w[1] = fx * (65535 - fy) >> 16;
    w[2] = (65535 - fx) * fy >> 16, w[3] = fx * fy >> 16; // (x,y) (x+1,y) (x,y+1) (x+1,y+1)
}

void model_bilinear(uint8_t* dest, int32_t count, const uint8_t* src, int32_t w, int32_t h,
                    int32_t u, int32_t v, int32_t du, int32_t dv) {
    // Moves the origin to texel centres: a coordinate of 2.5 becomes 2.0 and takes texel 2 with no
    // share of texel 3.
    u -= 0x8000, v -= 0x8000;
    for (int32_t k = 0; k < count; k++, dest += 3, u += du, v += dv) {
        // The upper bound stops one step short of the last texel, so the right and lower
        // neighbours exist. That needs w and h of at least 2; with 1 the upper bound would fall
        // below the lower.
        int32_t su = std::clamp(u, 0, (w - 1) * 65536 - 1),
                sv = std::clamp(v, 0, (h - 1) * 65536 - 1);
        uint32_t wt[4];
        weights16(su & 65535, sv & 65535, wt);
        const uint8_t* t[4];
        t[0] = src + ((size_t)(sv >> 16) * w + (su >> 16)) * 4;
        t[1] = t[0] + 4, t[2] = t[0] + 4 * w, t[3] = t[2] + 4;
        uint32_t c[4];
        for (int ch = 0; ch < 4; ch++) {
            uint32_t sum = 0;
            // The sum is capped after each addition, as a saturating packed add does, not once at
            // the end.
            for (int q = 0; q < 4; q++) sum = sat(sum + hi16(t[q][ch] * 257u, wt[q]), 65535);
            c[ch] = sat(sum >> 8, 255);
        }
        model_blend(dest, c);
    }
}

// Nothing is clamped here, so the caller must keep u >> 16 and v >> 16 at most size - 2 along the
// whole span. v stays fixed for the row.
void model_modulate(uint8_t* dest, int32_t count, const uint8_t* sh, int32_t size, int32_t u,
                    int32_t v, int32_t du) {
    for (int32_t k = 0; k < count; k++, dest += 3, u += du) {
        uint32_t wt[4];
        weights16(u & 65535, v & 65535, wt);
        const uint8_t* s[4];
        s[0] = sh + ((size_t)(v >> 16) * size + (u >> 16)) * 3;
        s[1] = s[0] + 3, s[2] = s[0] + 3 * size, s[3] = s[2] + 3;
        for (int ch = 0; ch < 3; ch++) {
            uint32_t f = 0;
            for (int q = 0; q < 4; q++) f = sat(f + hi16(s[q][ch] * 257u, wt[q]), 65535);
            // The factor is a 16-bit fraction and the colour is widened, so >> 7 leaves about
            // twice the product. Full shade on colour 255 reaches 511 and needs the cap.
            dest[ch] = (uint8_t)sat(hi16(f, dest[ch] * 257u) >> 7, 255);
        }
    }
}

std::vector<uint8_t> random_bytes(std::mt19937& random, size_t count) {
    std::vector<uint8_t> out(count);
    for (uint8_t& b : out) {
        // The low two bits choose the kind of byte and higher bits give its value, so the choice
        // does not bias the value.
        uint32_t r = random();
        b = (uint8_t)(r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : r >> 8); // plenty of 0 and 255 alpha
    }
    return out;
}

TEST(GroundSpans, PackedSpansFollowTheirArithmeticExactly) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; trial++) {
        // Sizes start at 2 because the bilinear model needs a neighbour in both directions.
        int32_t w = 2 + (int32_t)(random() % 30), h = 2 + (int32_t)(random() % 30);
        std::vector<uint8_t> src = random_bytes(random, (size_t)w * h * 4);
        // Both buffers start with the same random bytes, since blending also depends on what is
        // already there.
        std::vector<uint8_t> dest = random_bytes(random, 64 * 3), model = dest;
        // Starts range from 20000 units before the picture to almost as far past its end, and up
        // to 64 steps of either sign then run over the edges, so clamping is exercised.
        int32_t u = (int32_t)(random() % (w * 65536 + 40000)) - 20000;
        int32_t v = (int32_t)(random() % (h * 65536 + 40000)) - 20000;
        int32_t du = (int32_t)(random() % 90000) - 45000, dv = (int32_t)(random() % 90000) - 45000;
        if (trial % 2) {
            mmx_blend_span_bilinear(dest.data(), 64, src.data(), w, h, u, v, du, dv);
            model_bilinear(model.data(), 64, src.data(), w, h, u, v, du, dv);
        } else {
            mmx_blend_span_nearest(dest.data(), 64, src.data(), w, h, u, v, du, dv);
            model_nearest(model.data(), 64, src.data(), w, h, u, v, du, dv);
        }
        ASSERT_EQ(dest, model) << trial;
        int32_t size = 9;
        std::vector<uint8_t> shading = random_bytes(random, (size_t)size * size * 3);
        std::vector<uint8_t> row = random_bytes(random, 40 * 3), row_model = row;
        // The last u is at most 131071 + 39 * 9000 = 482071, in column 7, and v stays in row 7 or
        // above, so the 2 x 2 read ends at index 8 of 9.
        int32_t su = (int32_t)(random() % (2 * 65536)), sv = (int32_t)(random() % (8 * 65536));
        mmx_modulate_span(row.data(), 40, shading.data(), size, su, sv, 9000);
        model_modulate(row_model.data(), 40, shading.data(), size, su, sv, 9000);
        ASSERT_EQ(row, row_model) << trial;
    }
}

struct BlendCase {
    uint8_t dest, colour, alpha, plain;
};

TEST(GroundSpans, PlainNearestBlendTable) {
    // The plain results equal (colour * alpha + dest * (255 - alpha)) / 255 rounded down: 200 *
    // 127 / 255 is 99.6 and gives 99.
    const BlendCase cases[] = {
        {200, 0, 128, 99}, {200, 0, 0, 200}, {17, 230, 255, 230},
        {0, 255, 1, 1},    {255, 0, 254, 1}, {201, 200, 200, 200},
    };
    for (const BlendCase& c : cases) {
        uint8_t texel[4] = {c.colour, c.colour, c.colour, c.alpha};
        uint8_t pixel[3] = {c.dest, c.dest, c.dest};
        blend_span_nearest(pixel, 1, texel, 1, 1, 0, 0, 0, 0);
        EXPECT_EQ(pixel[0], c.plain) << (int)c.dest << " " << (int)c.colour << " " << (int)c.alpha;
    }
    // The packed span rounds differently: colour 201 at alpha 200 over 200 gives 201.
    uint8_t texel[4] = {201, 201, 201, 200};
    uint8_t pixel[3] = {200, 200, 200};
    mmx_blend_span_nearest(pixel, 1, texel, 1, 1, 0, 0, 0, 0);
    // The 16-bit terms are 40514 and 11086; their sum 51600 >> 8 is 201. The plain division, 51200
    // / 255 = 200.8, would round down to 200.
    EXPECT_EQ(pixel[0], 201);
}

TEST(GroundSpans, CoordinatesLeftOfThePictureSampleColumnZero) {
    uint8_t picture[2 * 4] = {10, 20, 30, 255, 90, 90, 90, 255};
    for (auto span : {blend_span_nearest, mmx_blend_span_nearest}) {
        uint8_t pixel[6] = {0};
        // The first u is -300, the second -300 + 65836 = 65536, exactly column 1, so the step
        // shows that clamping does not alter the running coordinate.
        span(pixel, 2, picture, 2, 1, -300, 0, 65536 + 300, 0);
        EXPECT_EQ(pixel[0], 10);
        EXPECT_EQ(pixel[3], 90);
    }
}

TEST(GroundSpans, BilinearAtTexelCentresGivesTheTexel) {
    std::mt19937 random(3);
    std::vector<uint8_t> picture = random_bytes(random, 4 * 4 * 4);
    // Opaque texels replace the black row, so only the filtering is measured.
    for (uint8_t* p = picture.data(); p < picture.data() + picture.size(); p += 4) p[3] = 255;
    for (auto span : {blend_span_bilinear, mmx_blend_span_bilinear}) {
        uint8_t row[4 * 3] = {0};
        span(row, 4, picture.data(), 4, 4, 0x8000, 2 * 65536 + 0x8000, 65536, 0);
        // The last centre is clamped just short of texel 3, leaving a trace of texel 2; together
        // with rounding this needs a tolerance of 1.
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(row[3 * c + k], picture[(2 * 4 + c) * 4 + k], 1);
    }
}

TEST(GroundSpans, PicturesNarrowerThanTwoTexelsAreSampledNearest) {
    // A one-texel picture at the very end of its buffer: a 2 x 2 read would leave it.
    std::vector<uint8_t> block(64, 0);
    uint8_t* picture = block.data() + 60;
    picture[0] = 50, picture[1] = 60, picture[2] = 70, picture[3] = 255;
    for (auto span : {blend_span_bilinear, mmx_blend_span_bilinear}) {
        std::vector<uint8_t> single(picture, picture + 4); // exactly the texel, nothing after it
        uint8_t row[3 * 3] = {0};
        // v starts at 70000, already past the single row, so this covers clamping as well as the
        // missing neighbours.
        span(row, 3, single.data(), 1, 1, 5000, 70000, 30000, -20000);
        for (int c = 0; c < 3; c++) EXPECT_EQ(row[3 * c + 1], 60);
    }
}

TEST(GroundSpans, ModulateTable) {
    struct Case {
        uint8_t colour, shade, plain;
    } cases[] = {{200, 128, 200}, {100, 255, 199}, {200, 255, 255},
                 {255, 255, 255}, {90, 0, 0},      {1, 64, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> shading(3 * 3 * 3, c.shade);
        uint8_t row[3 * 4];
        memset(row, c.colour, sizeof row);
        // Uniform shading makes the result independent of the weights. u ends at 90000, in column
        // 1, so its right neighbour is still inside the 3 x 3 samples.
        modulate_span(row, 4, shading.data(), 3, 0, 40000, 30000);
        for (uint8_t b : row) EXPECT_EQ(b, c.plain) << (int)c.colour << " x " << (int)c.shade;
        memset(row, c.colour, sizeof row);
        mmx_modulate_span(row, 4, shading.data(), 3, 0, 40000, 30000);
        // Widening by 257 makes the packed factor slightly larger: colour 200 at shade 128 comes
        // out as 201 instead of 200.
        for (uint8_t b : row) EXPECT_NEAR(b, c.plain, 1) << (int)c.colour << " x " << (int)c.shade;
    }
}

} // namespace
