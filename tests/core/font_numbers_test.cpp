// Number plates: rider numbers painted with the numbers fonts into RGBA pictures, the switch to
// the condensed font, the blending rule and the plate's colours and border.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "core/core_internal.h"

namespace {

// A numbers font of ten cells cell_width x 10 pixels; each digit a black block of full alpha
// (or the given alpha) from (1, 1) to (cell_width - 2, 8) of its cell.
std::vector<uint8_t> numbers_picture(int32_t cell_width, uint8_t alpha) {
    int32_t w = cell_width * 10, h = 10;
    std::vector<uint8_t> rgba((size_t)w * h * 4, 0);
    for (int32_t i = 0; i < w * h; i++) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    for (int32_t d = 0; d < 10; d++) {
        uint8_t* m = &rgba[(size_t)d * cell_width * 4];
        m[0] = 255, m[1] = 0, m[2] = 255, m[3] = 255;
        for (int32_t y = 1; y <= 8; y++)
            for (int32_t x = 1; x <= cell_width - 2; x++) {
                uint8_t* p = &rgba[((size_t)y * w + d * cell_width + x) * 4];
                p[0] = p[1] = p[2] = 0;
                p[3] = alpha;
            }
    }
    return rgba;
}

class NumberPlate : public ::testing::Test {
  protected:
    std::vector<uint8_t> normal, condensed;
    void SetUp() override { make_fonts(255); }
    void make_fonts(uint8_t alpha) {
        normal = numbers_picture(6, alpha);
        condensed = numbers_picture(3, alpha);
        set_font(&font_numbers, normal, 60);
        set_font(&font_numbers_condensed, condensed, 30);
    }
    void set_font(Font* font, std::vector<uint8_t>& pixels, int32_t width) {
        font_clear(font);
        font_layout(font, pixels.data(), width, 10, "0123456789");
        font->pixels = pixels.data();
        font->width = width;
        font->height = 10;
    }
    void TearDown() override {
        font_clear(&font_numbers);
        font_clear(&font_numbers_condensed);
    }
};

std::vector<uint8_t> blank(int32_t w, int32_t h) {
    std::vector<uint8_t> rgba((size_t)w * h * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
    return rgba;
}

const uint8_t* at(const std::vector<uint8_t>& rgba, int32_t w, int32_t x, int32_t y) {
    return &rgba[((size_t)y * w + x) * 4];
}

TEST_F(NumberPlate, DigitsAreCentred) {
    std::vector<uint8_t> plate = blank(32, 16);
    blit_number_text(plate.data(), 32, 16, 1, 1, 1, 1, "12");
    // 12 pixels wide, 10 high: from (10, 3); the first digit's block from (11, 4) to (14, 11).
    EXPECT_EQ(at(plate, 32, 11, 4)[3], 255);
    EXPECT_EQ(at(plate, 32, 11, 4)[0], 0);
    EXPECT_EQ(at(plate, 32, 14, 11)[3], 255);
    EXPECT_EQ(at(plate, 32, 10, 4)[3], 0);   // the cell's clear left column
    EXPECT_EQ(at(plate, 32, 11, 3)[3], 0);   // its top line, the marker row
    EXPECT_EQ(at(plate, 32, 17, 4)[3], 255); // the second digit
    EXPECT_EQ(at(plate, 32, 22, 4)[3], 0);
}

TEST_F(NumberPlate, WideNumbersSwitchToTheCondensedFont) {
    std::vector<uint8_t> plate = blank(24, 16);
    // Five digits are 30 pixels, more than 9/8 of 24: the condensed ones are 15.
    blit_number_text(plate.data(), 24, 16, 1, 1, 1, 1, "12345");
    EXPECT_EQ(at(plate, 24, 6, 4)[3], 255); // from x = 12 - 7 = 5, block at 6
    EXPECT_EQ(at(plate, 24, 7, 4)[3], 0);
    EXPECT_EQ(at(plate, 24, 9, 4)[3], 255);
    // Four digits (24 pixels) fit the normal font.
    plate = blank(24, 16);
    blit_number_text(plate.data(), 24, 16, 1, 1, 1, 1, "1234");
    EXPECT_EQ(at(plate, 24, 1, 4)[3], 255);
    EXPECT_EQ(at(plate, 24, 4, 4)[3], 255);
}

TEST_F(NumberPlate, EscapesAreSkippedAndWideTextIsClipped) {
    std::vector<uint8_t> plate = blank(8, 8);
    blit_number_text(plate.data(), 8, 8, 1, 1, 1, 1, "\033[31m9999999");
    EXPECT_EQ(at(plate, 8, 1, 0)[3], 255); // condensed, from x = -6 and y = -1, clipped
    std::vector<uint8_t> none = blank(8, 8);
    font_numbers.pixels = nullptr;
    blit_number_text(none.data(), 8, 8, 1, 1, 1, 1, "1");
    EXPECT_EQ(none, blank(8, 8)); // no font: nothing happens
}

TEST_F(NumberPlate, HalfTransparentGlyphsBlendAllFourChannels) {
    make_fonts(128);
    std::vector<uint8_t> plate = blank(32, 16);
    blit_number_text(plate.data(), 32, 16, 1, 1, 1, 1, "1");
    const uint8_t* p = at(plate, 32, 15, 6);
    // s = 128 / 255: colour 0 * s + 255 * (1 - s), alpha s * s.
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(p[3], 64);
}

TEST_F(NumberPlate, PlateColoursAndTransparentBorderOnEveryLevel) {
    const uint8_t background[3] = {0, 0, 200}, foreground[3] = {250, 250, 0};
    MipChainImage* plate = number_plate_pixels("7", 16, 16, background, foreground);
    ASSERT_NE(plate, nullptr);
    const uint8_t* digit = plate + (7 * 16 + 7) * 4; // inside the block at (6..9, 4..11)
    EXPECT_EQ(digit[0], 250);
    EXPECT_EQ(digit[1], 250);
    EXPECT_EQ(digit[2], 0);
    EXPECT_EQ(digit[3], 255);
    const uint8_t* clear = plate + (2 * 16 + 2) * 4;
    EXPECT_EQ(clear[2], 200); // the background colour, transparent
    EXPECT_EQ(clear[3], 0);
    uint8_t* level = plate;
    for (int32_t w = 16; w >= 1; level += w * w * 4, w /= 2) {
        for (int32_t i = 0; i < w; i++) {
            const uint8_t* edges[4] = {level + i * 4, level + ((w - 1) * w + i) * 4,
                                       level + (i * w) * 4, level + (i * w + w - 1) * 4};
            for (const uint8_t* e : edges) {
                EXPECT_EQ(e[0], 255) << w;
                EXPECT_EQ(e[3], 0) << w;
            }
        }
    }
    mem_free(plate);
}

} // namespace
