// Golden pictures of the software composer: where tiles, decals and shading land in a ground
// texture, and what the two span variants make of a whole square.
#include <gtest/gtest.h>

#include <vector>

#include "ground_test_support.h"

namespace {

// Composes ground squares in software into the field's scratch buffer and compares the resulting
// texels with values worked out by hand. The fixture builds a flat field with neutral shading;
// each test then hangs pictures on tiles or decals, runs the composer and reads three-byte texels
// back. Pictures are heap buffers held by the fixture, so several tiles or decals can share one.
// Texture size, tile sizes, shading and the global span switch have to be set before the compose
// call whose result they should affect.
uint8_t* flat_picture(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return make_picture(
        w, h, [=](int32_t, int32_t, uint8_t* p) { p[0] = r, p[1] = g, p[2] = b, p[3] = a; });
}

struct ComposeTest : ::testing::Test {
    Heightfield* hf;
    std::vector<uint8_t*> pictures;
    void SetUp() override {
        // The tests count 128 tile cells a side here, each two sample steps or 4 ft wide, so 16
        // cells in a 64-texel square give one texel a foot.
        hf = make_test_field(7, 2.0f, [](int32_t, int32_t) { return 0.0f; });
        add_ground_tables(hf, 2, 1);
        // Neutral because colour * 128 >> 7 gives the colour back, so expected values can be the
        // picture's own bytes.
        memset(hf->shading, 128, (size_t)hf->grid_size * hf->grid_size * 3); // 1.0 everywhere
        hf->block_texture_size = 64;
        // The switch is global and outlives the fixture. It starts at 0 for the plain spans and is
        // cleared again in TearDown, which also runs after a failed ASSERT.
        mmx_available = 0;
    }
    void TearDown() override {
        for (uint8_t* p : pictures) free(p);
        mmx_available = 0;
        free_ground_field(hf);
    }
    // Takes ownership: TearDown passes the pointer to free(), so it must come from malloc and be
    // kept once, however many tiles or decals use it.
    uint8_t* keep(uint8_t* p) {
        pictures.push_back(p);
        return p;
    }
    // The row stride is the current block_texture_size, so changing that size between composing
    // and reading would address the wrong texels.
    const uint8_t* texel(int32_t row, int32_t column) {
        return hf->scratch_pixels + ((size_t)row * hf->block_texture_size + column) * 3;
    }
    void add_decal(Decal d, uint8_t* picture, int32_t w, int32_t h) {
        d.pixels = picture, d.width = w, d.height = h;
        // The count before the append is the index the new decal will get. The grid is given that
        // index only after the append, when the entry exists.
        int32_t index = hf->decals.count;
        array_append(&hf->decals, &d);
        terrain_decal_grid_add(hf, index);
    }
};

TEST_F(ComposeTest, TileCellsTileTheSquare) {
    hf->block_texture_size = 128;
    hf->tile_pixels[0] = keep(flat_picture(8, 8, 200, 0, 0));
    hf->tile_pixels[1] = keep(flat_picture(8, 8, 0, 200, 0));
    hf->tile_width[0] = hf->tile_height[0] = hf->tile_width[1] = hf->tile_height[1] = 8;
    // The tile map alternates tiles 0 and 1 along x; 64 cells make 2 x 2 texels each.
    terrain_soft_compose_block(hf, 0, 0, 64);
    // 128 texels over 64 cells put columns 0 and 1 in cell 0, 2 and 3 in cell 1, so the colour
    // must flip at each even column.
    for (int32_t c = 0; c < 128; c++) {
        int32_t cell = c / 2;
        EXPECT_EQ(texel(37, c)[0], cell % 2 == 0 ? 200 : 0) << c;
        EXPECT_EQ(texel(37, c)[1], cell % 2 == 1 ? 200 : 0) << c;
    }
    EXPECT_EQ(hf->ground_compose_count, 64 * 64);
}

TEST_F(ComposeTest, TilesShowTheirPictureFromASixteenthToFifteenSixteenths) {
    // Column x of the picture holds x in red, row y holds y in green.
    hf->tile_pixels[0] = keep(make_picture(16, 16, [](int32_t x, int32_t y, uint8_t* p) {
        p[0] = (uint8_t)x, p[1] = (uint8_t)y, p[2] = 0, p[3] = 255;
    }));
    hf->tile_width[0] = hf->tile_height[0] = 16;
    // With the whole map on tile 0, the neighbouring cell shows the same picture and tile 1 needs
    // none.
    memset(hf->tilemap, 0, 128 * 128);
    terrain_soft_compose_block(hf, 8, 8, 4); // 16 texels a cell: 0.875 texels a texel, no mip
    std::vector<int> columns, rows;
    for (int32_t k = 0; k < 16; k++)
        columns.push_back(texel(3, k)[0]), rows.push_back(texel(k, 3)[1]);
    // Texel centres sample 1 + (k + 0.5) * 0.875, rounded down. Column 3 gives 4.06 and column 4
    // gives 4.94, so 4 appears twice; column 15 gives 14.56, so neither 0 nor 15 is reached.
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12, 13, 14}));
    EXPECT_EQ(rows, columns);
    EXPECT_EQ(texel(20, 16)[0], 1); // the next cell starts over
}

TEST_F(ComposeTest, TilesWithoutPicturesStayBlackThroughShading) {
    memset(hf->shading, 255, (size_t)hf->grid_size * hf->grid_size * 3);
    // Stale bytes show that composing writes the whole square: a texel left alone would still hold
    // 77, or a shaded multiple of it.
    memset(hf->scratch_pixels, 77, 64 * 64 * 3);
    terrain_soft_compose_block(hf, 0, 0, 64);
    for (int32_t k = 0; k < 64 * 64 * 3; k++) ASSERT_EQ(hf->scratch_pixels[k], 0);
}

TEST_F(ComposeTest, ShadingMultipliesTwiceItsValue) {
    hf->tile_pixels[0] = hf->tile_pixels[1] = keep(flat_picture(4, 4, 100, 60, 200));
    hf->tile_width[0] = hf->tile_height[0] = hf->tile_width[1] = hf->tile_height[1] = 4;
    // Shading 255 in the left half of the field's samples, 64 in the right.
    int32_t g = hf->grid_size;
    for (int32_t j = 0; j < g; j++)
        for (int32_t i = 0; i < g; i++)
            memset(hf->shading + ((size_t)j * g + i) * 3, i < 128 ? 255 : 64, 3);
    terrain_soft_compose_block(hf, 0, 0, 128); // the whole field, 2 texels a sample pair
    // 100 * 255 >> 7 is 199 and 60 * 255 >> 7 is 119, both rounded down. Blue would be 200 * 255
    // >> 7 = 398 and is capped at 255 instead of wrapping.
    EXPECT_EQ(texel(10, 5)[0], 199);
    EXPECT_EQ(texel(10, 5)[1], 119);
    EXPECT_EQ(texel(10, 5)[2], 255);
    // Column 60 lies well inside the right half, clear of the interpolated step near column 32:
    // 100 * 64 >> 7 is 50.
    EXPECT_EQ(texel(10, 60)[0], 50);
    EXPECT_EQ(texel(10, 60)[2], 100);
}

TEST_F(ComposeTest, DecalAxesFollowAngleSizeAndAspect) {
    // Red on the picture's left half, blue on its right; green rows 0..1, black 2..3.
    uint8_t* picture = keep(make_picture(4, 4, [](int32_t x, int32_t y, uint8_t* p) {
        p[0] = x < 2 ? 255 : 0, p[1] = y < 2 ? 255 : 0, p[2] = x < 2 ? 0 : 255, p[3] = 255;
    }));
    // Square (16, 16, 16): 64 ft from 64 ft, 1 texel a foot; decal 20 ft along x, 10 along z.
    add_decal(make_decal(96.0f, 96.0f, 0.0f, 10.0f, 2.0f), picture, 4, 4);
    terrain_soft_compose_block(hf, 16, 16, 16);
    EXPECT_EQ(hf->ground_compose_count, 16 * 16 + 1);
    auto lit = [&](int32_t r, int32_t c) {
        return texel(r, c)[0] + texel(r, c)[1] + texel(r, c)[2] > 0;
    };
    // The bounds start inside out, so a square with no lit texel leaves 64 and -1 and fails the
    // checks below.
    int32_t c0 = 64, c1 = -1, r0 = 64, r1 = -1;
    for (int32_t r = 0; r < 64; r++)
        for (int32_t c = 0; c < 64; c++)
            if (lit(r, c))
                c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r),
                r1 = std::max(r1, r);
    // The centre at 96 ft is texel 32 of a square that starts at 64 ft. Aspect 2 stretches x only:
    // 32 - 10 to 32 + 10 lights columns 22 to 41, and 32 - 5 to 32 + 5 lights rows 27 to 36.
    EXPECT_EQ(c0, 22);
    EXPECT_EQ(c1, 41);
    EXPECT_EQ(r0, 27);
    EXPECT_EQ(r1, 36);
    EXPECT_GT(texel(28, 23)[0], 200); // low x: the picture's first columns
    EXPECT_GT(texel(28, 40)[2], 200);
    EXPECT_GT(texel(28, 30)[1], 200); // low z: the picture's first rows
    EXPECT_LT(texel(35, 30)[1], 50);
}

TEST_F(ComposeTest, DecalsCoveringOrMissingTheSquare) {
    uint8_t* picture = keep(flat_picture(8, 8, 10, 250, 30));
    // The half side is 50 ft and the square's farthest corner is about 28 ft from the centre, so
    // the decal covers it at any angle.
    add_decal(make_decal(20.0f, 20.0f, 0.7f, 100.0f, 1.0f), picture, 8, 8); // covers (0, 0, 8)
    add_decal(make_decal(200.0f, 20.0f, 0.0f, 10.0f, 1.0f), picture, 8, 8); // far away
    terrain_soft_compose_block(hf, 0, 0, 8);
    for (int32_t k = 0; k < 64 * 64; k++) ASSERT_EQ(hf->scratch_pixels[3 * k + 1], 250) << k;
    // Even the turned decal's corner reaches only about 71 ft from z 20, short of 128. The green
    // of the previous compose must be gone as well.
    terrain_soft_compose_block(hf, 0, 32, 8); // z 128 ft on: neither decal
    for (int32_t k = 0; k < 64 * 64 * 3; k++) ASSERT_EQ(hf->scratch_pixels[k], 0);
}

TEST_F(ComposeTest, DecalsOfNoSizeOrAspectOrPictureDrawNothing) {
    uint8_t* picture = keep(flat_picture(8, 8, 255, 255, 255));
    add_decal(make_decal(20.0f, 20.0f, 0.0f, 0.0f, 1.0f), picture, 8, 8);
    add_decal(make_decal(20.0f, 20.0f, 0.0f, 10.0f, 0.0f), picture, 8, 8);
    add_decal(make_decal(20.0f, 20.0f, 0.0f, 10.0f, 1.0f), NULL, 0, 0);
    terrain_soft_compose_block(hf, 0, 0, 16);
    for (int32_t k = 0; k < 64 * 64 * 3; k++) ASSERT_EQ(hf->scratch_pixels[k], 0);
    // The count rises for each decal met in the square, even one that draws nothing, and for cells
    // whose tile has no picture.
    EXPECT_EQ(hf->ground_compose_count, 16 * 16 + 3);
}

TEST_F(ComposeTest, MagnifiedDecalsAreFilteredAndNarrowOnesAreNot) {
    // A 2 x 1 picture is too narrow to filter: its two colours keep a hard edge.
    uint8_t* narrow = keep(make_picture(2, 1, [](int32_t x, int32_t, uint8_t* p) {
        p[0] = x ? 255 : 0, p[1] = p[2] = 0, p[3] = 255;
    }));
    // The decal spans 12 to 52 ft, so its two columns meet at texel 32, where the checks on the
    // wide picture look.
    add_decal(make_decal(32.0f, 32.0f, 0.0f, 40.0f, 1.0f), narrow, 2, 1);
    terrain_soft_compose_block(hf, 0, 0, 16);
    for (int32_t c = 0; c < 64; c++) {
        uint8_t red = texel(32, c)[0];
        ASSERT_TRUE(red == 0 || red == 255) << c;
    }
    // The same size with a 2 x 2 picture blends across the middle.
    uint8_t* wide = keep(make_picture(2, 2, [](int32_t x, int32_t, uint8_t* p) {
        p[0] = x ? 255 : 0, p[1] = p[2] = 0, p[3] = 255;
    }));
    ((Decal*)hf->decals.data)[0].pixels = wide;
    ((Decal*)hf->decals.data)[0].height = 2;
    terrain_soft_compose_block(hf, 0, 0, 16);
    // Texel 32 has its centre at 32.5, which is 1.025 picture columns in, or 0.525 of the way
    // between the two column centres: red comes to about 134.
    EXPECT_GT(texel(32, 32)[0], 50);
    EXPECT_LT(texel(32, 32)[0], 205);
}

TEST_F(ComposeTest, PackedAndPlainSquaresDifferByRoundingOnly) {
    std::mt19937 random(5);
    for (int32_t t = 0; t < 2; t++) {
        hf->tile_pixels[t] = keep(make_picture(32, 32, [&](int32_t, int32_t, uint8_t* p) {
            p[0] = (uint8_t)random(), p[1] = (uint8_t)random(), p[2] = (uint8_t)random(),
            p[3] = 255;
        }));
        hf->tile_width[t] = hf->tile_height[t] = 32;
    }
    for (size_t k = 0; k < (size_t)hf->grid_size * hf->grid_size * 3; k++)
        hf->shading[k] = (uint8_t)(random() % 256);
    uint8_t* picture = keep(make_picture(16, 16, [&](int32_t, int32_t, uint8_t* p) {
        p[0] = (uint8_t)random(), p[1] = (uint8_t)random(), p[2] = (uint8_t)random(),
        p[3] = (uint8_t)random();
    }));
    // The square covers 0 to 128 ft, so all centres fall on it, while sizes up to 41 ft let many
    // decals overlap each other and the border.
    for (int k = 0; k < 30; k++)
        add_decal(make_decal((float)(random() % 128), (float)(random() % 128),
                             (float)(random() % 7), (float)(2 + random() % 40),
                             0.5f + (float)(random() % 3)),
                  picture, 16, 16);
    terrain_soft_compose_block(hf, 0, 0, 32);
    // A copy is needed because the second compose overwrites the same scratch buffer.
    std::vector<uint8_t> plain(hf->scratch_pixels, hf->scratch_pixels + 64 * 64 * 3);
    mmx_available = 1;
    terrain_soft_compose_block(hf, 0, 0, 32);
    int32_t largest = 0, total = 0;
    for (size_t k = 0; k < plain.size(); k++) {
        int32_t diff = abs((int32_t)plain[k] - hf->scratch_pixels[k]);
        largest = std::max(largest, diff);
        total += diff;
    }
    // Each blended layer can add a rounding difference, so single channels get a wide limit. The
    // sum keeps the average below 2 a channel, which a systematic shift would break.
    EXPECT_LE(largest, 8);
    EXPECT_LT(total, (int32_t)plain.size() * 2);
}

TEST_F(ComposeTest, MipLevelsAverageTwoByTwo) {
    uint8_t level[4 * 4 * 3], next[2 * 2 * 3];
    // The largest value is 47 * 5 = 235, so no byte wraps and each one is distinct.
    for (int k = 0; k < 48; k++) level[k] = (uint8_t)(k * 5);
    terrain_soft_next_mip(level, 4, next);
    // Texel (0, 0) of the next level: texels (0,0), (1,0), (0,1), (1,1), red channel.
    EXPECT_EQ(next[0], (0 + 15 + 60 + 75) >> 2);
    // The last texel's blue byte: 160 + 175 + 220 + 235 = 790, and 790 >> 2 is 197, rounded down
    // like the first.
    EXPECT_EQ(next[3 * 3 + 2], (level[(2 * 4 + 2) * 3 + 2] + level[(2 * 4 + 3) * 3 + 2] +
                                level[(3 * 4 + 2) * 3 + 2] + level[(3 * 4 + 3) * 3 + 2]) >>
                                   2);
}

} // namespace
