// The generated title picture keeps its name clear of the main menu's column: the column covers
// the left third of the screen, and the picture fills the screen cut evenly at the sides.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/core.h"

namespace {

// Name pixels are near white; the sky, the sunset and the hills never are.
int bright_pixels(const MipChainImage* p, int32_t w, int32_t bpp, int32_t x0, int32_t x1,
                  int32_t h) {
    int n = 0;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = x0; x < x1; x++) {
            const uint8_t* c = p + ((size_t)y * w + x) * bpp;
            if (c[0] > 200 && c[1] > 200 && c[2] > 190) n++;
        }
    return n;
}

TEST(TitlePicture, NameSitsRightOfTheMenuColumnOnScreensFromFourByThreeToTwoByOne) {
    ASSERT_NE(getenv("VT_GAME_DIR"), nullptr);
    setenv("VT_HOME", getenv("VT_GAME_DIR"), 1);
    free_file_index();
    MipChainImage* picture;
    int32_t w, h, bpp;
    char* info = nullptr;
    ASSERT_EQ(read_png_texture("@title.png", &picture, &w, &h, &bpp, &info), 1);
    ASSERT_EQ(w, 2 * h);
    // The column's right edge (0.354 of the screen width) in picture columns: at 4:3 the
    // screen shows the middle two thirds of the picture, at 2:1 all of it.
    const double column = 0.354;
    int32_t under_column_4_3 = (int32_t)(w * (1.0 / 6.0 + column * 2.0 / 3.0)) + 4;
    int32_t under_column_2_1 = (int32_t)(w * column) + 4;
    int32_t right_edge_4_3 = w * 5 / 6;
    int32_t edge = under_column_4_3 > under_column_2_1 ? under_column_4_3 : under_column_2_1;
    EXPECT_EQ(bright_pixels(picture, w, bpp, 0, edge, h), 0);
    EXPECT_EQ(bright_pixels(picture, w, bpp, right_edge_4_3, w, h), 0);
    // And the name is there, in the clear part.
    EXPECT_GT(bright_pixels(picture, w, bpp, edge, right_edge_4_3, h), 2000);
    mem_free(picture);
    if (info) mem_free(info);
}

} // namespace
