// The size policy as pure functions: power-of-two sides, dropped and redundant levels, the
// in-memory policy with its pixel limit, and the border colour of RGB textures.
#include <gtest/gtest.h>

#include <vector>

#include "core/core_internal.h"

namespace {

// A chain of noise: no level can be predicted from the next.
static MipChainImage* noise_chain(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
    MipChainImage* chain = mip_chain_alloc(w, h, bpp);
    for (size_t i = 0; i < (size_t)w * h * bpp; i++) {
        seed = seed * 1103515245u + 12345u;
        chain[i] = (uint8_t)(seed >> 16);
    }
    make_mips(chain, w, h, bpp, 0);
    return chain;
}

TEST(TexturePolicy, PowerOfTwoSidesOfBothPolicies) {
    struct Case {
        int32_t side, reduced, resampled;
    } cases[] = {{1, 1, 1},       {2, 1, 2},       {3, 2, 2},       {4, 2, 4},   {5, 4, 4},
                 {7, 4, 4},       {8, 4, 8},       {9, 8, 8},       {16, 8, 16}, {200, 128, 128},
                 {300, 256, 256}, {512, 256, 512}, {1000, 512, 512}};
    for (const Case& c : cases) {
        EXPECT_EQ(texture_reduced_side(c.side), c.reduced) << c.side;
        EXPECT_EQ(image_resampled_side(c.side), c.resampled) << c.side;
    }
    EXPECT_TRUE(is_power_of_two(1));
    EXPECT_TRUE(is_power_of_two(4096));
    EXPECT_FALSE(is_power_of_two(0));
    EXPECT_FALSE(is_power_of_two(300));
}

TEST(TexturePolicy, NearestResampleTakesTheScaledSourcePixel) {
    // 3x1 RGB resampled to 2x1 takes source columns 0 and 1 (x * 3 / 2).
    uint8_t source[9 + 3] = {10, 11, 12, 20, 21, 22, 30, 31, 32};
    MipChainImage* out = resample_nearest(source, 3, 1, 3, 2, 1);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[3], 20);
    EXPECT_EQ(out[6], 15); // its 1x1 level is made too
    mem_free(out);
}

TEST(TexturePolicy, LevelCountReductionStopsAt128) {
    struct Case {
        int32_t side, levels, expected;
    } cases[] = {{256, 1, 128}, {128, 4, 128}, {1024, 2, 256}, {1024, 9, 128}, {256, 0, 256}};
    for (const Case& c : cases) {
        MipChainImage* chain = noise_chain(c.side, c.side, 4, 7);
        int32_t w = c.side, h = c.side, redundant = -1;
        const MipChainImage* level = choose_texture_levels(chain, &w, &h, 4, c.levels, &redundant);
        EXPECT_EQ(w, c.expected) << c.side << " n=" << c.levels;
        EXPECT_EQ(h, c.expected);
        EXPECT_EQ(redundant, 0);
        // Dropping is a move within the chain, to where that level is kept.
        EXPECT_EQ(level - chain, (ptrdiff_t)(mip_chain_bytes(c.side, c.side, 4) -
                                             mip_chain_bytes(c.expected, c.expected, 4)));
        mem_free(chain);
    }
}

// Level 0 made from a noisy level 1 by the bilinear 3/4, 1/4 prediction itself.
static MipChainImage* upscaled_chain(int32_t w, int32_t h, int32_t bpp, int32_t off_by) {
    MipChainImage* small = noise_chain(w / 2, h / 2, bpp, 99);
    MipChainImage* chain = mip_chain_alloc(w, h, bpp);
    size_t level0 = (size_t)w * h * bpp;
    memcpy(chain + level0, small, mip_chain_bytes(w / 2, h / 2, bpp));
    mem_free(small);
    const uint8_t* next = chain + level0;
    int32_t nw = w / 2, nh = h / 2;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            int32_t kx0 = std::max(0, (x + 1) / 2 - 1), kx1 = std::min((x + 1) / 2, nw - 1);
            int32_t ky0 = std::max(0, (y + 1) / 2 - 1), ky1 = std::min((y + 1) / 2, nh - 1);
            int32_t nx = (x & 1) ? kx0 : kx1, fx = (x & 1) ? kx1 : kx0;
            int32_t ny = (y & 1) ? ky0 : ky1, fy = (y & 1) ? ky1 : ky0;
            for (int32_t c = 0; c < bpp; c++) {
                auto at = [&](int32_t px, int32_t py) { return next[(py * nw + px) * bpp + c]; };
                int far_row = (at(fx, fy) + 3 * at(nx, fy)) / 4;
                int near_row = (at(fx, ny) + 3 * at(nx, ny)) / 4;
                chain[(y * w + x) * bpp + c] = (uint8_t)((far_row + 3 * near_row) / 4);
            }
        }
    chain[5 * bpp + 1] = (uint8_t)std::min(255, chain[5 * bpp + 1] + off_by);
    return chain;
}

TEST(TexturePolicy, ALevelThatAddsNoDetailIsDropped) {
    for (int32_t off_by : {0, 4}) {
        MipChainImage* chain = upscaled_chain(64, 32, 3, off_by);
        int32_t w = 64, h = 32, redundant;
        const MipChainImage* level = choose_texture_levels(chain, &w, &h, 3, 0, &redundant);
        EXPECT_EQ(redundant, 1) << off_by;
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 16);
        EXPECT_EQ(level, chain + 64 * 32 * 3);
        mem_free(chain);
    }
    // One channel 5 away from its prediction keeps the level.
    MipChainImage* chain = upscaled_chain(64, 32, 3, 5);
    EXPECT_FALSE(mip_level_is_redundant(chain, 64, 32, 3));
    mem_free(chain);
}

TEST(TexturePolicy, RedundancyTestStopsAtSixteen) {
    // A flat picture predicts every level: it shrinks until neither side is above 16.
    struct Case {
        int32_t w, h, final_w, final_h, dropped;
    } cases[] = {{64, 64, 16, 16, 2}, {16, 16, 16, 16, 0}, {128, 16, 16, 2, 3}};
    for (const Case& c : cases) {
        MipChainImage* chain = mip_chain_alloc(c.w, c.h, 4);
        memset(chain, 77, mip_chain_bytes(c.w, c.h, 4));
        int32_t w = c.w, h = c.h, redundant;
        choose_texture_levels(chain, &w, &h, 4, 0, &redundant);
        EXPECT_EQ(w, c.final_w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.final_h);
        EXPECT_EQ(redundant, c.dropped);
        mem_free(chain);
    }
}

TEST(TexturePolicy, InMemoryPolicyResamplesAndKeepsToThePixelLimit) {
    struct Case {
        int32_t w, h, limit, levels, final_w, final_h;
    } cases[] = {
        {300, 200, 0, 0, 256, 128},     {512, 300, 0, 0, 512, 256}, {512, 512, 65536, 0, 256, 256},
        {128, 256, 65536, 0, 128, 256}, {256, 256, 0, 3, 128, 128}, // stops at 16,384 pixels
        {64, 64, 0, 4, 64, 64},
    };
    for (const Case& c : cases) {
        MipChainImage* chain = noise_chain(c.w, c.h, 3, 5);
        MipChainImage* original = chain;
        std::vector<uint8_t> before(chain, chain + mip_chain_bytes(c.w, c.h, 3));
        int32_t w = c.w, h = c.h;
        resample_to_power_of_two(&chain, &w, &h, 3, c.limit, c.levels);
        EXPECT_EQ(w, c.final_w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.final_h) << c.w << "x" << c.h;
        if (w == c.w && h == c.h) {
            EXPECT_EQ(chain, original); // nothing to do: the same block
        } else if (is_power_of_two(c.w) && is_power_of_two(c.h)) {
            // Dropped levels: the kept chain is the tail of the old one, in a block of its own.
            size_t tail = mip_chain_bytes(w, h, 3);
            ASSERT_EQ(memcmp(chain, before.data() + before.size() - tail, tail), 0);
        }
        mem_free(chain);
    }
}

TEST(TexturePolicy, BorderColourIsTheCommonestEdgeColour) {
    // 4x4 RGB: mostly pure green around the edge, blue inside, one red corner.
    std::vector<uint8_t> image(4 * 4 * 3, 0);
    for (int i = 0; i < 16; i++) image[i * 3 + 1] = 255;
    image[0] = 255, image[1] = 0;                                             // red corner
    for (int i : {5, 6, 9, 10}) image[i * 3 + 1] = 0, image[i * 3 + 2] = 255; // inside
    float colour[4] = {9, 9, 9, 9};
    texture_border_colour(image.data(), 4, 4, 3, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_EQ(colour[3], 0.0f);
    // Quantised bins: 128 falls in bin 3 of 7.
    std::vector<uint8_t> grey(2 * 2 * 3, 128);
    texture_border_colour(grey.data(), 2, 2, 3, colour);
    EXPECT_FLOAT_EQ(colour[0], 3.0f / 7.0f);
    // RGBA textures fade to transparent black.
    std::vector<uint8_t> rgba(2 * 2 * 4, 255);
    texture_border_colour(rgba.data(), 2, 2, 4, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 0.0f);
}

} // namespace
