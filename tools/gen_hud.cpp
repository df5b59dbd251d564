// The HUD's pictures of the default data: the tachometer dial (0 to 16000 rpm over 270 degrees,
// red from 13000), a 3 x 3 grid of gear numbers for the gear indicator, and the pitboard the
// rider's number, place and lap times are written on. Drawn with supersampled edges; the
// numbers are set in DejaVu Sans Bold.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <vector>

#include "tools/gen.h"

namespace {

// Both lettered pictures depend on this one file: if it can't be opened, gen_hud prints the path,
// returns 0 and writes nothing, not even the pitboard.
const char* const hud_font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Width and height of every canvas and of the written pictures. The dial's centre (128, 128) and
// the pitboard's edges are plain numbers chosen for 256, so they must change with it.
const int32_t side = 256;

// A square picture of float RGBA in 0 to 1, fully transparent at first. Shapes cover what was
// painted before them, so the order of calls is the stacking order.
struct Canvas {
    std::vector<float> rgba = std::vector<float>((size_t)side * side * 4, 0.0f);
    // Paints colour c over the pixel with coverage a (premultiplied "over").
    void blend(int32_t x, int32_t y, const float c[4], float a) {
        // Clipping here lets glyphs and their outlines run past the picture's edge without a check
        // by the caller.
        if (x < 0 || y < 0 || x >= side || y >= side || a <= 0.0f) return;
        float* p = &rgba[((size_t)y * side + x) * 4];
        // The stored colour is not multiplied by its alpha, hence the division by out. Half
        // coverage of an opaque colour on an empty pixel gives k = 0.5, d = 0, out = 0.5 and the
        // unchanged colour, so edges don't darken.
        float k = c[3] * a, d = p[3] * (1.0f - k), out = k + d;
        for (int i = 0; i < 3; i++) p[i] = out > 0.0f ? (c[i] * k + p[i] * d) / out : 0.0f;
        p[3] = out;
    }
    // Fills the shape (a test of a point in pixel units) with 4 x 4 samples a pixel.
    void fill(const float c[4], const std::function<bool(float, float)>& inside) {
        for (int32_t y = 0; y < side; y++)
            for (int32_t x = 0; x < side; x++) {
                // Counts the samples that hit, taken at 0.125, 0.375, 0.625 and 0.875 of the pixel
                // each way; 8 hits of 16 give coverage 0.5.
                int n = 0;
                for (int sy = 0; sy < 4; sy++)
                    for (int sx = 0; sx < 4; sx++)
                        n += inside((float)x + (sx + 0.5f) / 4.0f, (float)y + (sy + 0.5f) / 4.0f);
                blend(x, y, c, (float)n / 16.0f);
            }
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(rgba.size());
        for (size_t i = 0; i < rgba.size(); i++) {
            float v = rgba[i] < 0.0f ? 0.0f : (rgba[i] > 1.0f ? 1.0f : rgba[i]);
            out[i] = (uint8_t)(v * 255.0f + 0.5f);
        }
        return out;
    }
};

// Text centred on (cx, cy) at a pixel size, with a dark outline of the given width.
int draw_label(Canvas* canvas, FT_Face face, const char* text, float cx, float cy,
               int32_t pixel_size, const float colour[4], int32_t outline) {
    if (FT_Set_Pixel_Sizes(face, 0, pixel_size)) return 0;
    int32_t width = 0;
    // Measures the text first so that it can be centred. Advances are in 1/64 pixel, hence the
    // shift, and must be cut to whole pixels just as the pen is below.
    for (const char* p = text; *p; p++)
        if (!FT_Load_Char(face, (unsigned char)*p, FT_LOAD_DEFAULT))
            width += (int32_t)(face->glyph->advance.x >> 6);
    const float dark[4] = {0.05f, 0.05f, 0.06f, 1.0f};
    // Rows grow downwards, so the baseline lies below the centre by about half a digit's height:
    // at size 20 and cy 128 it is row 135.
    int32_t baseline = (int32_t)(cy + 0.36f * pixel_size);
    // The outlines of the whole text go down before any letter is filled; otherwise a glyph's
    // outline would cut into the neighbour on its left.
    for (int pass = 0; pass < 2; pass++) {
        int32_t pen = (int32_t)(cx - 0.5f * width);
        for (const char* p = text; *p; p++) {
            if (FT_Load_Char(face, (unsigned char)*p, FT_LOAD_RENDER)) return 0;
            const FT_Bitmap* b = &face->glyph->bitmap;
            for (uint32_t row = 0; row < b->rows; row++)
                for (uint32_t col = 0; col < b->width; col++) {
                    float a = b->buffer[row * b->pitch + col] / 255.0f;
                    int32_t x = pen + face->glyph->bitmap_left + (int32_t)col;
                    int32_t y = baseline - face->glyph->bitmap_top + (int32_t)row;
                    if (pass == 1) {
                        canvas->blend(x, y, colour, a);
                        continue;
                    }
                    // Stamps the glyph pixel over a square of 2 * outline + 1 pixels a side, 3 x 3
                    // for an outline of 1.
                    for (int32_t dy = -outline; dy <= outline; dy++)
                        for (int32_t dx = -outline; dx <= outline; dx++)
                            canvas->blend(x + dx, y + dy, dark, a);
                }
            pen += (int32_t)(face->glyph->advance.x >> 6);
        }
    }
    return 1;
}

// The dial's angle (radians clockwise from straight up) of an engine speed, as the needle turns.
float dial_angle(float rpm) {
    // 16000 rpm span 0.75 of a turn, centred on straight up: 0 gives -135 degrees, 8000 gives 0
    // and 16000 gives +135.
    return (rpm * 4.6875e-05f - 0.375f) * 6.2831853f;
}

// Returns 0 if a label can't be drawn, and then leaves *out untouched.
int make_tach(FT_Face face, std::vector<uint8_t>* out) {
    Canvas c;
    const float cx = 128.0f, cy = 128.0f;
    auto radius = [&](float x, float y) { return hypotf(x - cx, y - cy); };
    // The angle of a point, clockwise from up in picture rows (y down).
    auto angle = [&](float x, float y) { return atan2f(x - cx, cy - y); };
    const float rim[4] = {0.78f, 0.79f, 0.82f, 1.0f}, face_colour[4] = {0.09f, 0.09f, 0.11f, 0.9f};
    const float red[4] = {0.85f, 0.08f, 0.06f, 1.0f}, white[4] = {0.95f, 0.95f, 0.92f, 1.0f};
    c.fill(rim, [&](float x, float y) { return radius(x, y) <= 126.0f; });
    // Painted over the opaque rim, the face comes out opaque too, tinted by a tenth of the rim's
    // colour; a ring 7 pixels wide stays bare.
    c.fill(face_colour, [&](float x, float y) { return radius(x, y) <= 119.0f; });
    // About 84 to 135 degrees. Both ends stay below the half turn where atan2f jumps from +180 to
    // -180, so a plain range test works.
    float red_from = dial_angle(13000.0f), red_to = dial_angle(16000.0f);
    c.fill(red, [&](float x, float y) {
        float r = radius(x, y), a = angle(x, y);
        return r >= 100.0f && r <= 116.0f && a >= red_from && a <= red_to;
    });
    // One tick every 500 rpm: even k are full thousands with long, thick ticks, odd k the halves
    // between.
    for (int32_t k = 0; k <= 32; k++) {
        float a = dial_angle(500.0f * (float)k), s = sinf(a), co = cosf(a);
        float inner = k % 2 == 0 ? 92.0f : 104.0f, half = k % 2 == 0 ? 2.2f : 1.2f;
        c.fill(white, [&](float x, float y) {
            // Turns the point into the tick's own axes: along runs outwards from the centre,
            // across sideways. As along is negative on the far side, the tick isn't repeated
            // there.
            float along = (x - cx) * s + (cy - y) * co, across = (x - cx) * co - (cy - y) * s;
            return along >= inner && along <= 116.0f && fabsf(across) <= half;
        });
    }
    // Labels 0, 2, 4 up to 16, in thousands of rpm, centred at radius 74 to stay inside the long
    // ticks, which begin at 92.
    for (int32_t k = 0; k <= 16; k += 2) {
        float a = dial_angle(1000.0f * (float)k);
        char text[8];
        snprintf(text, sizeof text, "%d", k);
        if (!draw_label(&c, face, text, cx + 74.0f * sinf(a), cy - 74.0f * cosf(a), 20, white, 1))
            return 0;
    }
    const float hub[4] = {0.35f, 0.36f, 0.4f, 1.0f};
    c.fill(hub, [&](float x, float y) { return radius(x, y) <= 10.0f; });
    *out = c.bytes();
    return 1;
}

int make_shifter(FT_Face face, std::vector<uint8_t>* out) {
    Canvas c;
    const float plate[4] = {0.1f, 0.1f, 0.12f, 0.75f}, amber[4] = {1.0f, 0.72f, 0.1f, 1.0f};
    const float cell = side / 3.0f;
    // Gears run left to right, then down: g = 5 is column 2, row 1 and shows 6.
    for (int32_t g = 0; g < 9; g++) {
        float x0 = (float)(g % 3) * cell, y0 = (float)(g / 3) * cell;
        float mx = x0 + 0.5f * cell, my = y0 + 0.5f * cell;
        c.fill(plate, [&](float x, float y) { return hypotf(x - mx, y - my) <= 0.4f * cell; });
        char text[4];
        snprintf(text, sizeof text, "%d", g + 1);
        if (!draw_label(&c, face, text, mx, my, 56, amber, 2)) return 0;
    }
    *out = c.bytes();
    return 1;
}

// The board fills picture rows 48 to 224, the part the HUD shows.
std::vector<uint8_t> make_pitboard(void) {
    Canvas c;
    const float frame[4] = {0.12f, 0.12f, 0.13f, 1.0f}, board[4] = {0.97f, 0.95f, 0.86f, 1.0f};
    auto rounded = [](float x, float y, float x0, float y0, float x1, float y1, float r) {
        // dx and dy tell how far the point lies beyond the rectangle shrunk by r. Along a straight
        // side one of them is 0, so the circle test only trims the corners.
        float dx = fmaxf(fmaxf(x0 + r - x, x - (x1 - r)), 0.0f);
        float dy = fmaxf(fmaxf(y0 + r - y, y - (y1 - r)), 0.0f);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= r * r;
    };
    c.fill(frame, [&](float x, float y) { return rounded(x, y, 2, 50, 254, 222, 12); });
    // Inset by 7 pixels on each side, which leaves the frame visible as a border.
    c.fill(board, [&](float x, float y) { return rounded(x, y, 9, 57, 247, 215, 7); });
    return c.bytes();
}

} // namespace

int gen_hud(void) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return 0;
    FT_Face face;
    if (FT_New_Face(library, hud_font_file, 0, &face)) {
        fprintf(stderr, "vt_gen_data: can't open %s\n", hud_font_file);
        FT_Done_FreeType(library);
        return 0;
    }
    std::vector<uint8_t> tach, shifter;
    int ok = make_tach(face, &tach) && make_shifter(face, &shifter);
    // The pictures are already plain bytes, so the font can go; the face is released before the
    // library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::vector<uint8_t> pitboard = make_pitboard();
    // Nothing is written unless both lettered pictures succeeded, and the first failed write skips
    // the rest.
    return ok && gen_write_png_rgba("tach.png", tach.data(), side, side) &&
           gen_write_png_rgba("shifter.png", shifter.data(), side, side) &&
           gen_write_png_rgba("pitboard.png", pitboard.data(), side, side);
}
