// Rider numbers painted with the numbers fonts into RGBA pictures: the number plates of the
// bikes. These fonts stay pixels; nothing here touches GL except the final upload.
#include <string.h>

#include "core/core_internal.h"

struct GlyphBox {
    int32_t x, y, width, height; // in the font picture
};

static GlyphBox glyph_box(const Font* font, unsigned char c) {
    const float* r = font->rects[c];
    GlyphBox box;
    box.x = (int32_t)(r[0] * (float)font->width);
    box.y = (int32_t)(r[1] * (float)font->height);
    box.width = (int32_t)(r[2] * (float)font->width) - box.x;
    box.height = (int32_t)(r[3] * (float)font->height) - box.y;
    return box;
}

// The text's width (sum of glyph widths) and height (tallest glyph) in font pixels.
static void measure_number_text(const Font* font, const char* text, int32_t* width,
                                int32_t* height) {
    *width = 0;
    *height = 0;
    for (const char* p = text; *p;) {
        if (*p == 27) {
            p += text_escape_length(p);
            continue;
        }
        GlyphBox box = glyph_box(font, (unsigned char)*p++);
        *width += box.width;
        if (box.height > *height) *height = box.height;
    }
}

// Alpha blending of one source pixel over one destination pixel, all four channels by the
// SRC_ALPHA, ONE_MINUS_SRC_ALPHA rule; channel values kept as 0..255 so that an untouched
// channel keeps its exact value.
static void blend_pixel(uint8_t* d, const uint8_t* s, const float tint[4]) {
    double k = s[3] / 255.0 * tint[3];
    for (int i = 0; i < 3; i++) d[i] = (uint8_t)(s[i] * (double)tint[i] * k + d[i] * (1.0 - k));
    d[3] = (uint8_t)(k * k * 255.0 + d[3] * (1.0 - k));
}

void blit_number_text(uint8_t* pixels, int32_t width, int32_t height, float r, float g, float b,
                      float a, const char* text) {
    const Font* font = &font_numbers;
    if (!font->pixels) return;
    int32_t text_width, text_height;
    measure_number_text(font, text, &text_width, &text_height);
    if (text_width > 9 * width / 8 && font_numbers_condensed.pixels) {
        font = &font_numbers_condensed;
        measure_number_text(font, text, &text_width, &text_height);
    }
    const float tint[4] = {r, g, b, a};
    int32_t x = width / 2 - text_width / 2;
    int32_t y = height / 2 - text_height / 2;
    for (const char* p = text; *p;) {
        if (*p == 27) {
            p += text_escape_length(p);
            continue;
        }
        GlyphBox box = glyph_box(font, (unsigned char)*p++);
        for (int32_t row = 0; row < box.height; row++) {
            int32_t sy = box.y + row, dy = y + row;
            if (sy < 0 || sy >= font->height || dy < 0 || dy >= height) continue;
            for (int32_t col = 0; col < box.width; col++) {
                int32_t sx = box.x + col, dx = x + col;
                if (sx < 0 || sx >= font->width || dx < 0 || dx >= width) continue;
                blend_pixel(pixels + ((size_t)dy * width + dx) * 4,
                            font->pixels + ((size_t)sy * font->width + sx) * 4, tint);
            }
        }
        x += box.width;
    }
}

MipChainImage* number_plate_pixels(const char* text, int32_t width, int32_t height,
                                   const uint8_t background[3], const uint8_t foreground[3]) {
    size_t bytes = mip_chain_bytes(width, height, 4);
    if (!bytes) return NULL;
    MipChainImage* pixels = (MipChainImage*)xmalloc((uint32_t)bytes);
    for (size_t i = 0; i < (size_t)width * height * 4; i += 4) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
        pixels[i + 3] = 0;
    }
    blit_number_text(pixels, width, height, 1.0f, 1.0f, 1.0f, 1.0f, text);
    // The glyphs are dark on light: 0 becomes the foreground colour, 255 the background.
    for (size_t i = 0; i < (size_t)width * height * 4; i += 4)
        for (int c = 0; c < 3; c++)
            pixels[i + c] = (uint8_t)(foreground[c] + (background[c] - foreground[c]) *
                                                          (int32_t)pixels[i + c] / 255);
    make_mips_rgba(pixels, width, height);
    // A transparent one-pixel border on every level keeps the plate's edge clean however the
    // texture is filtered.
    uint8_t* level = pixels;
    for (int32_t w = width, h = height; w >= 1 && h >= 1;
         level += (size_t)w * h * 4, w /= 2, h /= 2) {
        for (int32_t y = 0; y < h; y++) {
            for (int32_t x = 0; x < w; x++) {
                if (y != 0 && y != h - 1 && x != 0 && x != w - 1) continue;
                uint8_t* p = level + ((size_t)y * w + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = 0;
            }
        }
    }
    return pixels;
}

TextureId make_number_texture(const char* text, int32_t width, int32_t height,
                              const uint8_t background[3], const uint8_t foreground[3]) {
    MipChainImage* pixels = number_plate_pixels(text, width, height, background, foreground);
    if (!pixels) return 0;
    TextureId texture = main_window ? upload_texture(pixels, width, height, 4, 0) : 0;
    mem_free(pixels);
    return texture;
}
