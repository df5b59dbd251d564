// Font pictures cut into glyph cells by their marker pixels, and the text walk over them:
// advances, tabs, line breaks and colour escapes.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/core_internal.h"

namespace {

const uint8_t marker[4] = {255, 0, 255, 255};

// A picture of the given size, transparent white, with markers at the given cell starts of the
// rows starting at row_starts (column 0 of each row is always marked).
struct Picture {
    int32_t width, height;
    std::vector<uint8_t> rgba;
    Picture(int32_t w, int32_t h) : width(w), height(h), rgba((size_t)w * h * 4, 0) {
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    }
    uint8_t* at(int32_t x, int32_t y) { return &rgba[((size_t)y * width + x) * 4]; }
    void mark(int32_t x, int32_t y) { memcpy(at(x, y), marker, 4); }
};

// Two rows of 10 pixels: the first 0-3-8-end (cells 3, 5 and 2 wide), the second from y = 4
// with cells 0-6-end; height 10, so the second row is 6 high.
Picture two_row_picture() {
    Picture p(10, 10);
    p.mark(0, 0);
    p.mark(3, 0);
    p.mark(8, 0);
    p.mark(0, 4);
    p.mark(6, 4);
    p.at(5, 2)[3] = 200; // a glyph pixel, left alone
    return p;
}

class FontLayoutTest : public ::testing::Test {
  protected:
    Font font;
    void SetUp() override { font_clear(&font); }
};

TEST_F(FontLayoutTest, CellsFromMarkersGiveRectanglesAndAdvances) {
    Picture p = two_row_picture();
    font_layout(&font, p.rgba.data(), p.width, p.height, "ab-de");
    struct Case {
        char c;
        float s0, t0, s1, t1, advance;
    } cases[] = {
        {'a', 0.0f, 0.0f, 0.3f, 0.4f, 3.0f / 4.0f}, {'b', 0.3f, 0.0f, 0.8f, 0.4f, 5.0f / 4.0f},
        {'-', 0.8f, 0.0f, 1.0f, 0.4f, 2.0f / 4.0f}, {'d', 0.0f, 0.4f, 0.6f, 1.0f, 6.0f / 6.0f},
        {'e', 0.6f, 0.4f, 1.0f, 1.0f, 4.0f / 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        const float* r = font.rects[(unsigned char)c.c];
        EXPECT_FLOAT_EQ(r[0], c.s0);
        EXPECT_FLOAT_EQ(r[1], c.t0);
        EXPECT_FLOAT_EQ(r[2], c.s1);
        EXPECT_FLOAT_EQ(r[3], c.t1);
        EXPECT_FLOAT_EQ(font.advances[(unsigned char)c.c], c.advance);
    }
    // The blank takes the minus sign's advance; characters not in the font keep 2/3 and no
    // rectangle.
    EXPECT_FLOAT_EQ(font.advances[' '], 0.5f);
    EXPECT_FLOAT_EQ(font.advances['z'], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(font.advances[200], 2.0f / 3.0f);
    EXPECT_EQ(font.rects['z'][2], 0.0f);
}

TEST_F(FontLayoutTest, CharsetLongerThanTheCellsWrapsToTheTop) {
    Picture p = two_row_picture();
    font_layout(&font, p.rgba.data(), p.width, p.height, "abcdef");
    EXPECT_FLOAT_EQ(font.rects['f'][0], 0.0f);
    EXPECT_FLOAT_EQ(font.rects['f'][1], 0.0f);
    EXPECT_FLOAT_EQ(font.advances['f'], 3.0f / 4.0f);
}

TEST_F(FontLayoutTest, MarkersBecomeTransparentWhiteAndGlyphsStay) {
    Picture p = two_row_picture();
    font_layout(&font, p.rgba.data(), p.width, p.height, "abcde");
    const int32_t marks[][2] = {{0, 0}, {3, 0}, {8, 0}, {0, 4}, {6, 4}};
    for (const auto& m : marks) {
        const uint8_t* px = p.at(m[0], m[1]);
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[1], 255);
        EXPECT_EQ(px[2], 255);
        EXPECT_EQ(px[3], 0) << m[0] << "," << m[1];
    }
    EXPECT_EQ(p.at(5, 2)[3], 200);
}

// A font with simple advances for the text walk: 'a' 0.5, 'b' 0.25, '-' (and so blank) 0.125.
class TextWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font_clear(&font_main);
        font_main.advances['a'] = 0.5f;
        font_main.advances['b'] = 0.25f;
        font_main.advances[' '] = 0.125f;
        font_main.rects['a'][2] = 0.5f;
        font_main.rects['a'][3] = 1.0f;
    }
    void TearDown() override { font_clear(&font_main); }
};

TEST_F(TextWalkTest, MeasureSkipsEscapesAndTakesTheLastLine) {
    struct Case {
        const char* text;
        float width;
    } cases[] = {
        {"", 0.0f},
        {"ab", 0.75f},
        {"a b", 0.875f},
        {"\033[1;31mab\033[0m", 0.75f},
        {"aaaa\nb", 0.25f},
        {"aaaa\rab", 0.75f},
        {"a\tb", 8 * 0.125f + 0.25f},   // a tab after a narrow glyph goes to the first stop
        {"aa\tb", 2.0f * 1.0f + 0.25f}, // a pen exactly on a stop moves to the next
        {"ab\033[3", 0.75f},            // a text may end inside a sequence
        {"\xc8", 2.0f / 3.0f},          // bytes outside the font advance by 2/3
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(measure_text_width(c.text), c.width) << c.text;
}

TEST(TextEscapeTest, SequenceLengthEndsAtTheFinalByte) {
    EXPECT_EQ(text_escape_length("\033[1;31mx"), 7);
    EXPECT_EQ(text_escape_length("\033Ax"), 2);
    EXPECT_EQ(text_escape_length("\033[3"), 3);
    EXPECT_EQ(text_escape_length("\033"), 1);
}

TEST(TextEscapeTest, ColourCodesChangeTheFlags) {
    struct Case {
        const char* sequence;
        int32_t flags_in, flags_out;
    } cases[] = {
        {"\033[1;31m", 16, 9},          // bold red: palette entry 9
        {"\033[31m", 16, 1},            // red
        {"\033[0m", 9, 16},             // back to the caller's colour
        {"\033[m", 9, 16},              // no numbers resets too
        {"\033[1m", 16, 24},            // bold with the caller's colour
        {"\033[22m", 24, 16},           // bold off
        {"\033[31m", 48, 48},           // shadow pass: foreground ignored
        {"\033[44m", 48, 4},            // shadow pass: background picks palette entry 4
        {"\033[44m", 16, 16},           // normal pass: background ignored
        {"\033[31m", 16 | 64, 16 | 64}, // hidden escapes are not interpreted
        {"\033[31", 16, 16},            // cut off: no final byte
        {"\033[31H", 16, 16},           // not a colour sequence
        {"\033A", 16, 16},              // no bracket
        {"\033[99m", 16, 16},           // unknown numbers are ignored
    };
    for (const Case& c : cases) {
        int32_t length = text_escape_length(c.sequence);
        EXPECT_EQ(text_apply_escape(c.sequence, length, c.flags_in), c.flags_out)
            << c.sequence + 1 << " from " << c.flags_in;
    }
}

TEST(TextColourTest, CallerColourBoldAndPalette) {
    const float caller[4] = {0.5f, 0.9f, 0.1f, 0.6f};
    float out[4];
    text_glyph_colour(16, caller, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[3], 0.6f);
    text_glyph_colour(16 | 8, caller, out);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1], 1.0f); // capped
    EXPECT_FLOAT_EQ(out[2], 0.35f);
    text_glyph_colour(9, caller, out); // bright red
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 0.6f);     // palette colours keep the caller's alpha
    text_glyph_colour(6, caller, out); // cyan
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.75f);
    EXPECT_FLOAT_EQ(out[2], 0.75f);
    text_glyph_colour(8, caller, out); // entry 8 is black
    EXPECT_FLOAT_EQ(out[0] + out[1] + out[2], 0.0f);
}

struct Quad {
    float x0, y0, x1, y1;
    float colour[4];
};

void collect(const TextQuadBatch* batch, void* context) {
    auto* quads = (std::vector<std::vector<Quad>>*)context;
    std::vector<Quad> b;
    for (int32_t q = 0; q < batch->count; q++) {
        const float* p = batch->positions + q * 12;
        Quad quad = {p[6], p[7], p[3], p[4], {}};
        memcpy(quad.colour, batch->colours + q * 16, sizeof quad.colour);
        b.push_back(quad);
    }
    quads->push_back(b);
}

TEST_F(TextWalkTest, QuadsFollowThePenAndTheEscapes) {
    std::vector<std::vector<Quad>> batches;
    const float white[4] = {1, 1, 1, 1};
    text_layout(&font_main, "a\033[1;31mb\na\033[0mb", white, 16, collect, &batches);
    ASSERT_EQ(batches.size(), 1u);
    const std::vector<Quad>& q = batches[0];
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[0].x0, 0.0f);
    EXPECT_FLOAT_EQ(q[0].x1, 0.5f);
    EXPECT_FLOAT_EQ(q[0].y0, 0.0f);
    EXPECT_FLOAT_EQ(q[0].y1, 1.0f);
    EXPECT_FLOAT_EQ(q[1].x0, 0.5f);
    EXPECT_FLOAT_EQ(q[1].colour[0], 1.0f); // bright red
    EXPECT_FLOAT_EQ(q[1].colour[1], 0.0f);
    EXPECT_FLOAT_EQ(q[2].x0, 0.0f); // next line, one unit down
    EXPECT_FLOAT_EQ(q[2].y0, -1.0f);
    EXPECT_FLOAT_EQ(q[2].colour[1], 0.0f); // still red
    EXPECT_FLOAT_EQ(q[3].colour[1], 1.0f); // the caller's white again
}

TEST_F(TextWalkTest, BlanksMakeNoQuadsAndLongTextsSplitIntoBatches) {
    std::vector<std::vector<Quad>> batches;
    const float white[4] = {1, 1, 1, 1};
    text_layout(&font_main, "   ", white, 16, collect, &batches);
    EXPECT_TRUE(batches.empty());
    std::string long_text(600, 'a');
    text_layout(&font_main, long_text.c_str(), white, 16, collect, &batches);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 256u);
    EXPECT_EQ(batches[1].size(), 256u);
    EXPECT_EQ(batches[2].size(), 88u);
    EXPECT_FLOAT_EQ(batches[1][0].x0, 128.0f);
}

TEST_F(TextWalkTest, HiddenEscapesKeepTheCallerColour) {
    std::vector<std::vector<Quad>> batches;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    text_layout(&font_main, "\033[31ma", grey, 16 | 64, collect, &batches);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_FLOAT_EQ(batches[0][0].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(batches[0][0].x0, 0.0f);
}

TEST(TextIndicesTest, TwoTrianglesAQuad) {
    uint32_t indices[12];
    text_quad_indices(indices, 2);
    const uint32_t expected[12] = {2, 1, 0, 2, 3, 1, 6, 5, 4, 6, 7, 5};
    for (int i = 0; i < 12; i++) EXPECT_EQ(indices[i], expected[i]);
}

} // namespace
