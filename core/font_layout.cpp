// Cutting a font picture into glyph cells. The pixel (0, 0) holds the marker colour; a marker in
// column 0 starts a text row, a marker on a row's top line starts a glyph cell, and the right and
// bottom edges close the last cell and row. So fonts are drawn in any picture editor.
#include <string.h>

#include "core/core_internal.h"

Font font_main;
Font font_numbers;
Font font_numbers_condensed;

void font_clear(Font* font) {
    font->texture = 0;
    font->pixels = NULL;
    font->width = 0;
    font->height = 0;
    memset(font->rects, 0, sizeof font->rects);
    for (int i = 0; i < 256; i++) font->advances[i] = 2.0f / 3.0f;
}

static int is_marker(const uint8_t* pixels, int32_t width, int32_t x, int32_t y,
                     const uint8_t marker[4]) {
    return memcmp(pixels + ((size_t)y * width + x) * 4, marker, 4) == 0;
}

// The bottom of the text row starting at y0: the next row marker in column 0, or the height.
static int32_t row_bottom(const uint8_t* pixels, int32_t width, int32_t height, int32_t y0,
                          const uint8_t marker[4]) {
    int32_t y = y0 + 1;
    while (y < height && !is_marker(pixels, width, 0, y, marker)) y++;
    return y;
}

// The right end of the glyph cell starting at x0 in the row whose top line is y0.
static int32_t cell_right(const uint8_t* pixels, int32_t width, int32_t x0, int32_t y0,
                          const uint8_t marker[4]) {
    int32_t x = x0 + 1;
    while (x < width && !is_marker(pixels, width, x, y0, marker)) x++;
    return x;
}

void font_layout(Font* font, uint8_t* pixels, int32_t width, int32_t height, const char* charset) {
    if (width <= 0 || height <= 0) return;
    uint8_t marker[4];
    memcpy(marker, pixels, 4);

    int32_t x0 = 0, y0 = 0;
    int32_t y1 = row_bottom(pixels, width, height, 0, marker);
    for (const unsigned char* c = (const unsigned char*)charset; *c; c++) {
        int32_t x1 = cell_right(pixels, width, x0, y0, marker);
        float* rect = font->rects[*c];
        rect[0] = (float)x0 / (float)width;
        rect[1] = (float)y0 / (float)height;
        rect[2] = (float)x1 / (float)width;
        rect[3] = (float)y1 / (float)height;
        font->advances[*c] = (float)(x1 - x0) / (float)(y1 - y0);
        x0 = x1;
        if (x0 >= width) {
            x0 = 0;
            y0 = y1 >= height ? 0 : y1;
            y1 = row_bottom(pixels, width, height, y0, marker);
        }
    }
    font->advances[' '] = font->advances['-'];

    // The markers must not show: on every row's top line they become transparent white, the
    // pixel (0, 0) last since it is the colour compared against.
    for (int32_t y = 0; y < height; y = row_bottom(pixels, width, height, y, marker)) {
        for (int32_t x = (y == 0 ? 1 : 0); x < width; x++) {
            if (is_marker(pixels, width, x, y, marker)) {
                uint8_t* p = pixels + ((size_t)y * width + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = 0;
            }
        }
    }
    pixels[0] = pixels[1] = pixels[2] = 255;
    pixels[3] = 0;
}
