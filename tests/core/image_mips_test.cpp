// Mip chains: their size, and the 2x2 box filter with its alpha weighting and line pairs.
#include <gtest/gtest.h>

#include <vector>

#include "core/core_internal.h"

namespace {

TEST(ImageMips, ChainSizeCountsEveryLevelDownToOnePixel) {
    struct Case {
        int32_t w, h, bpp;
        size_t bytes;
    } cases[] = {
        {1, 1, 3, 3},
        {4, 1, 4, 4 * (4 + 2 + 1)},
        {2, 2, 3, 3 * (4 + 1)},
        {256, 256, 4, 4 * 87381},        // 65536 + 16384 + ... + 4 + 1
        {8, 2, 3, 3 * (16 + 4 + 2 + 1)}, // 8x2, 4x1, 2x1, 1x1
        {0, 4, 3, 0},                    // no side may be 0
        {IMAGE_MAX_SIDE + 1, 1, 4, 0},   // nor beyond the bound
        {1, -3, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mip_chain_bytes(c.w, c.h, c.bpp), c.bytes) << c.w << "x" << c.h;
    // The largest accepted chain still fits the 32-bit allocator.
    EXPECT_LT(mip_chain_bytes(IMAGE_MAX_SIDE, IMAGE_MAX_SIDE, 4), (size_t)UINT32_MAX);
}

// One 2x2 RGBA block filtered to one pixel.
static std::vector<uint8_t> filter_block(std::vector<uint8_t> block, int32_t flags) {
    block.resize(16 + 4);
    make_next_mip_level(block.data(), 2, 2, 4, flags);
    return std::vector<uint8_t>(block.begin() + 16, block.end());
}

TEST(ImageMips, AlphaWeightsTheColourOfABlock) {
    std::vector<uint8_t> one_opaque = {200, 100, 50, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(filter_block(one_opaque, 0), (std::vector<uint8_t>{200, 100, 50, 63}));
    EXPECT_EQ(filter_block(one_opaque, MIP_MAX_ALPHA), (std::vector<uint8_t>{200, 100, 50, 255}));
    // All transparent and all opaque take the plain mean.
    std::vector<uint8_t> clear = {10, 20, 30, 0, 11, 20, 30, 0, 12, 20, 30, 0, 13, 21, 31, 0};
    EXPECT_EQ(filter_block(clear, 0), (std::vector<uint8_t>{11, 20, 30, 0}));
    std::vector<uint8_t> opaque = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 41, 0, 0, 255};
    EXPECT_EQ(filter_block(opaque, 0), (std::vector<uint8_t>{25, 0, 0, 255}));
    // Mixed alphas: (100*200 + 0*100) / 300 = 66 for red.
    std::vector<uint8_t> mixed = {100, 0, 0, 200, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(filter_block(mixed, 0), (std::vector<uint8_t>{66, 0, 0, 75}));
}

TEST(ImageMips, LinesAreFilteredInPairs) {
    // 4x1 RGBA: levels 2x1 and 1x1.
    std::vector<uint8_t> chain(mip_chain_bytes(4, 1, 4));
    uint8_t level0[16] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 100, 0, 255, 0, 200, 0, 255};
    memcpy(chain.data(), level0, 16);
    make_mips_rgba(chain.data(), 4, 1);
    EXPECT_EQ(std::vector<uint8_t>(chain.begin() + 16, chain.begin() + 24),
              (std::vector<uint8_t>{255, 0, 0, 127, 0, 150, 0, 255}));
    // (255*127 + 0*255) / 382 = 84; green (0*127 + 150*255) / 382 = 100.
    EXPECT_EQ(std::vector<uint8_t>(chain.begin() + 24, chain.end()),
              (std::vector<uint8_t>{84, 100, 0, 191}));
    // The pairs filter on its own, with the largest alpha.
    uint8_t pair[12] = {10, 10, 10, 20, 30, 30, 30, 40};
    make_mip_row_rgba(pair, 2, MIP_MAX_ALPHA);
    EXPECT_EQ(pair[8 + 3], 40);
    // An RGB column 1x2 takes the plain mean.
    uint8_t column[9] = {0, 10, 255, 101, 20, 0};
    make_next_mip_level(column, 1, 2, 3, 0);
    EXPECT_EQ(column[6], 50);
    EXPECT_EQ(column[7], 15);
    EXPECT_EQ(column[8], 127);
}

TEST(ImageMips, OddSidesLeaveTheLastColumnAndRowOut) {
    // 3x3 RGB: one output pixel from the top-left block only.
    std::vector<uint8_t> image(mip_chain_bytes(3, 3, 3), 0);
    for (int i = 0; i < 9; i++) image[i * 3] = (uint8_t)(i % 3 == 2 || i >= 6 ? 250 : 4 * i);
    make_mips_rgb(image.data(), 3, 3);
    EXPECT_EQ(image.size(), (size_t)(9 + 1) * 3);
    EXPECT_EQ(image[27], (0 + 4 + 12 + 16) / 4);
}

TEST(ImageMips, ChainOfOnePixelIsLeftAlone) {
    uint8_t pixel[4] = {1, 2, 3, 4};
    make_mips_rgba(pixel, 1, 1);
    EXPECT_EQ(pixel[0], 1);
    EXPECT_EQ(pixel[3], 4);
}

TEST(ImageMips, EveryLevelOfAFlatPictureIsFlat) {
    int32_t w = 16, h = 4;
    std::vector<uint8_t> chain(mip_chain_bytes(w, h, 4));
    for (int32_t i = 0; i < w * h; i++) {
        chain[i * 4] = 9;
        chain[i * 4 + 1] = 80;
        chain[i * 4 + 2] = 160;
        chain[i * 4 + 3] = 128;
    }
    make_mips_rgba(chain.data(), w, h);
    for (size_t i = 0; i < chain.size(); i += 4) {
        ASSERT_EQ(chain[i], 9) << i;
        ASSERT_EQ(chain[i + 1], 80) << i;
        ASSERT_EQ(chain[i + 2], 160) << i;
        ASSERT_EQ(chain[i + 3], 128) << i;
    }
}

} // namespace
