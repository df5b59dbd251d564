// The generated font pictures of the default data, laid out as the game loads them: every
// character has its cell, advances follow the glyph widths, and number plates come out right.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/core_internal.h"

namespace {

class GameFonts : public ::testing::Test {
  protected:
    std::string saved_home;
    void SetUp() override {
        ASSERT_NE(getenv("VT_GAME_DIR"), nullptr);
        if (getenv("VT_HOME")) saved_home = getenv("VT_HOME");
        setenv("VT_HOME", getenv("VT_GAME_DIR"), 1);
        free_file_index();
        load_fonts(); // no window: the main font keeps no texture
    }
    void TearDown() override {
        free_fonts();
        if (saved_home.empty())
            unsetenv("VT_HOME");
        else
            setenv("VT_HOME", saved_home.c_str(), 1);
        free_file_index();
    }
};

TEST_F(GameFonts, EveryPrintableCharacterHasACell) {
    // The main font's pixels are freed after the upload step.
    EXPECT_EQ(font_main.pixels, nullptr);
    for (int c = 33; c <= 126; c++) {
        const float* r = font_main.rects[c];
        EXPECT_LT(r[0], r[2]) << (char)c;
        EXPECT_LT(r[1], r[3]) << (char)c;
        EXPECT_GT(font_main.advances[c], 0.1f) << (char)c;
        EXPECT_LT(font_main.advances[c], 1.5f) << (char)c;
    }
    EXPECT_GT(font_main.advances['W'], font_main.advances['i']);
    EXPECT_FLOAT_EQ(font_main.advances[' '], font_main.advances['-']);
    EXPECT_FLOAT_EQ(font_main.advances[200], 2.0f / 3.0f);
    // Every row of cells is one line high: 64 pixels of the 256-pixel picture.
    EXPECT_FLOAT_EQ(font_main.rects['!'][3] - font_main.rects['!'][1], 0.25f);
    EXPECT_FLOAT_EQ(font_main.rects['~'][3] - font_main.rects['~'][1], 0.25f);
}

TEST_F(GameFonts, NumbersFontsKeepPixelsAndEqualDigits) {
    ASSERT_NE(font_numbers.pixels, nullptr);
    ASSERT_NE(font_numbers_condensed.pixels, nullptr);
    for (char c = '0'; c <= '9'; c++) {
        EXPECT_FLOAT_EQ(font_numbers.advances[(int)c], font_numbers.advances['0']);
        EXPECT_LT(font_numbers_condensed.advances[(int)c], font_numbers.advances[(int)c]);
    }
    const uint8_t background[3] = {255, 255, 255}, foreground[3] = {200, 0, 0};
    MipChainImage* plate = number_plate_pixels("42", 128, 128, background, foreground);
    ASSERT_NE(plate, nullptr);
    // The digits in the plate's middle show the foreground colour, opaque.
    int strong = 0;
    for (int y = 40; y < 88; y++)
        for (int x = 20; x < 108; x++) {
            const uint8_t* p = plate + ((size_t)y * 128 + x) * 4;
            if (p[3] == 255 && p[0] == 200 && p[1] == 0) strong++;
        }
    EXPECT_GT(strong, 500);
    mem_free(plate);
}

} // namespace
