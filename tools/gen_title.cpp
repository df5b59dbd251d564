// The title picture of the default data: an evening sky over dirt hills with the game's name,
// 2:1, drawn behind the title and progress screens. The name is set in DejaVu Sans Bold.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "tools/gen.h"

namespace {

const char* const title_font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const int32_t title_width = 1024, title_height = 512;

void put(std::vector<float>& rgb, int32_t x, int32_t y, const float c[3], float a) {
    if (x < 0 || y < 0 || x >= title_width || y >= title_height) return;
    float* p = &rgb[((size_t)y * title_width + x) * 3];
    for (int k = 0; k < 3; k++) p[k] = p[k] * (1.0f - a) + c[k] * a;
}

// The skyline of a range of hills at column x: a few fixed waves, so every run draws the same.
float hill_top(int32_t x, float base, float scale, float phase) {
    float t = (float)x / (float)title_width * 6.2831853f;
    return base - scale * (0.55f * sinf(t * 1.3f + phase) + 0.3f * sinf(t * 3.1f + 2.0f * phase) +
                           0.15f * sinf(t * 7.7f + 0.5f * phase));
}

void draw_landscape(std::vector<float>& rgb) {
    const float sky_top[3] = {0.10f, 0.16f, 0.34f}, sky_low[3] = {0.93f, 0.55f, 0.25f};
    const float far_hill[3] = {0.36f, 0.24f, 0.17f}, near_hill[3] = {0.22f, 0.14f, 0.09f};
    for (int32_t y = 0; y < title_height; y++) {
        float f = powf((float)y / (float)(title_height * 0.72f), 1.4f);
        if (f > 1.0f) f = 1.0f;
        float c[3];
        for (int k = 0; k < 3; k++) c[k] = sky_top[k] + (sky_low[k] - sky_top[k]) * f;
        for (int32_t x = 0; x < title_width; x++) put(rgb, x, y, c, 1.0f);
    }
    for (int32_t x = 0; x < title_width; x++) {
        float far_top = hill_top(x, 370.0f, 40.0f, 0.7f);
        float near_top = hill_top(x, 430.0f, 30.0f, 2.1f);
        for (int32_t y = (int32_t)far_top; y < title_height; y++) {
            float edge = fminf(1.0f, (float)y + 1.0f - far_top);
            put(rgb, x, y, far_hill, edge);
        }
        for (int32_t y = (int32_t)near_top; y < title_height; y++) {
            float edge = fminf(1.0f, (float)y + 1.0f - near_top);
            put(rgb, x, y, near_hill, edge);
        }
    }
}

// Renders text centred on the column centre_x at the given baseline, with a dark drop shadow.
int draw_name(std::vector<float>& rgb, const char* text, int32_t pixel_size, int32_t baseline,
              int32_t centre_x) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return 0;
    FT_Face face;
    if (FT_New_Face(library, title_font_file, 0, &face)) {
        fprintf(stderr, "gen_title: can't open %s\n", title_font_file);
        FT_Done_FreeType(library);
        return 0;
    }
    FT_Set_Pixel_Sizes(face, 0, pixel_size);
    int32_t width = 0;
    for (const char* p = text; *p; p++) {
        if (FT_Load_Char(face, (unsigned char)*p, FT_LOAD_DEFAULT)) continue;
        width += (int32_t)(face->glyph->advance.x >> 6);
    }
    const float white[3] = {0.98f, 0.96f, 0.90f}, shadow[3] = {0.05f, 0.03f, 0.02f};
    const int32_t shadow_offset = pixel_size / 24;
    for (int pass = 0; pass < 2; pass++) {
        int32_t pen = centre_x - width / 2 + (pass == 0 ? shadow_offset : 0);
        int32_t line = baseline + (pass == 0 ? shadow_offset : 0);
        for (const char* p = text; *p; p++) {
            if (FT_Load_Char(face, (unsigned char)*p, FT_LOAD_RENDER)) continue;
            const FT_Bitmap* b = &face->glyph->bitmap;
            for (uint32_t row = 0; row < b->rows; row++)
                for (uint32_t col = 0; col < b->width; col++) {
                    float a = b->buffer[row * b->pitch + col] / 255.0f;
                    if (a > 0.0f)
                        put(rgb, pen + face->glyph->bitmap_left + (int32_t)col,
                            line - face->glyph->bitmap_top + (int32_t)row,
                            pass == 0 ? shadow : white, pass == 0 ? a * 0.7f : a);
                }
            pen += (int32_t)(face->glyph->advance.x >> 6);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 1;
}

} // namespace

int gen_title(void) {
    std::vector<float> rgb((size_t)title_width * title_height * 3);
    draw_landscape(rgb);
    // The main menu's column covers the left third of the screen; the picture is cut at the
    // sides on screens narrower than 2:1 (a sixth of it on each side at 4:3). The name sits in
    // what stays clear right of the column on every screen from 4:3 to 2:1.
    if (!draw_name(rgb, "Vantrel", 100, 250, title_width * 62 / 100)) return 0;
    // The PNG writer takes frame-buffer order: bottom row first.
    std::vector<uint8_t> bytes(rgb.size());
    for (int32_t y = 0; y < title_height; y++) {
        const float* src = &rgb[(size_t)(title_height - 1 - y) * title_width * 3];
        uint8_t* dst = &bytes[(size_t)y * title_width * 3];
        for (int32_t i = 0; i < title_width * 3; i++) dst[i] = (uint8_t)(src[i] * 255.0f + 0.5f);
    }
    // The game's own PNG writer writes a scratch file; its bytes then go out like every other
    // generated file, so a rerun leaves an unchanged picture untouched.
    std::string scratch = std::string(gen_output_folder()) + "title.png.scratch";
    if (!write_png_rgb(scratch.c_str(), bytes.data(), title_width, title_height)) return 0;
    std::vector<uint8_t> png;
    if (FILE* file = fopen(scratch.c_str(), "rb")) {
        uint8_t piece[65536];
        size_t got;
        while ((got = fread(piece, 1, sizeof piece, file)) > 0)
            png.insert(png.end(), piece, piece + got);
        fclose(file);
    }
    remove(scratch.c_str());
    return !png.empty() && gen_write_file("title.png", png.data(), (uint32_t)png.size());
}
