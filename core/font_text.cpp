// The walk over a text shared by drawing and measuring: ANSI-style colour escapes (chat and
// server messages carry them), blanks, tabs and line breaks, and one quad per other byte.
#include <math.h>
#include <stdlib.h>

#include "core/core_internal.h"

// Entries 0-7 at channel value 0.75, 8-15 the same colours bright; bit 0 red, 1 green, 2 blue.
static float palette_channel(int entry, int bit) {
    if (!(entry & bit)) return 0.0f;
    // Entry 9 (8 + 1) gives red 1.0, while entry 8 has no colour bit and stays as black as entry
    // 0.
    return entry & 8 ? 1.0f : 0.75f;
}

#define PALETTE_ENTRY(i)                                                                           \
    { palette_channel(i, 1), palette_channel(i, 2), palette_channel(i, 4), 1.0f }
const float text_palette[16][4] = {
    PALETTE_ENTRY(0),  PALETTE_ENTRY(1),  PALETTE_ENTRY(2),  PALETTE_ENTRY(3),
    PALETTE_ENTRY(4),  PALETTE_ENTRY(5),  PALETTE_ENTRY(6),  PALETTE_ENTRY(7),
    PALETTE_ENTRY(8),  PALETTE_ENTRY(9),  PALETTE_ENTRY(10), PALETTE_ENTRY(11),
    PALETTE_ENTRY(12), PALETTE_ENTRY(13), PALETTE_ENTRY(14), PALETTE_ENTRY(15),
};
#undef PALETTE_ENTRY

// The text must start at the escape byte. The result is at least 1, so a caller stepping by it
// always moves on. For ESC followed by "[1;31m" it is 7.
int32_t text_escape_length(const char* text) {
    int32_t n = 1;
    // '[' itself lies in the final-byte range 0x40 to 0x7E, so it must be stepped over first or
    // the sequence would end there.
    if (text[n] == '[') n++;
    while (text[n] && !((unsigned char)text[n] >= 0x40 && (unsigned char)text[n] <= 0x7E)) n++;
    // The terminating zero is not counted, so after a cut-off sequence the caller's loop lands on
    // it and stops.
    if (text[n]) n++;
    return n;
}

int32_t text_apply_escape(const char* sequence, int32_t length, int32_t flags) {
    if ((flags & TEXT_ESCAPES_HIDDEN) || length < 2 || sequence[1] != '[') return flags;
    long numbers[64];
    int count = 0;
    const char* p = sequence + 2;
    // Parsing ends at the first field without a number: "31;" still yields 31, but ";31" yields
    // none and then counts as a reset below. Numbers past the 64th are ignored.
    while (count < 64) {
        char* end;
        long n = strtol(p, &end, 10);
        if (end == p) break;
        numbers[count++] = n;
        if (*end != ';') break;
        p = end + 1;
    }
    // A sequence cut off by the end of the text has no final byte and changes nothing.
    unsigned char final = (unsigned char)sequence[length - 1];
    if (final != 'm' || length < 3) return flags;
    if (count == 0) return TEXT_CALLER_COLOUR;
    // Codes apply from left to right. A colour code rebuilds the flags from the bold bit and the
    // palette index, which also drops TEXT_CALLER_COLOUR. For "31;44" the result is entry 1
    // without TEXT_SHADOW and entry 4 with it.
    for (int i = 0; i < count; i++) {
        long n = numbers[i];
        if (n == 0)
            flags = TEXT_CALLER_COLOUR;
        else if (n == 1)
            flags |= TEXT_BOLD;
        else if (n == 22)
            flags &= ~TEXT_BOLD;
        else if (n >= 30 && n <= 37 && !(flags & TEXT_SHADOW))
            flags = (flags & TEXT_BOLD) | (int32_t)(n - 30);
        else if (n >= 40 && n <= 47 && (flags & TEXT_SHADOW))
            flags = (flags & TEXT_BOLD) | (int32_t)(n - 40);
    }
    return flags;
}

void text_glyph_colour(int32_t flags, const float caller[4], float out[4]) {
    if (flags & TEXT_CALLER_COLOUR) {
        float raise = (flags & TEXT_BOLD) ? 0.25f : 0.0f;
        for (int i = 0; i < 3; i++) out[i] = fminf(caller[i] + raise, 1.0f);
    } else {
        for (int i = 0; i < 3; i++) out[i] = text_palette[flags & 15][i];
    }
    // Alpha comes from the caller for palette colours too, so fading a text fades its coloured
    // parts as well.
    out[3] = caller[3];
}

// The next tab stop: every 8 blanks; a pen exactly on a stop moves one stop further.
static float next_tab_stop(float x, float space) {
    // With a blank of 0.5 the stops are 4 apart: 3 moves to 4, and 4 moves to 8. The blank must
    // not be zero, since x is divided by this.
    float stop = 8.0f * space;
    return (floorf(x / stop) + 1.0f) * stop;
}

// Advances must match those in text_layout, or measured and drawn text drift apart. A line break
// restarts the count, so the result covers only what follows the last one.
float text_width_in_font(const Font* font, const char* text) {
    float width = 0.0f;
    for (const char* p = text; *p;) {
        unsigned char c = (unsigned char)*p;
        if (c == 27) {
            p += text_escape_length(p);
            continue;
        }
        if (c == '\r' || c == '\n')
            width = 0.0f;
        else if (c == '\t')
            width = next_tab_stop(width, font->advances[' ']);
        else
            width += font->advances[c];
        p++;
    }
    return width;
}

float measure_text_width(const char* text) {
    return text_width_in_font(&font_main, text);
}

// Writes six indices per quad, two triangles sharing the diagonal from corner 2 to corner 1. The
// corner order is that of queue_quad; quad 1 gives 6, 5, 4, 6, 7, 5.
void text_quad_indices(uint32_t* indices, int32_t count) {
    for (uint32_t q = 0; q < (uint32_t)count; q++) {
        uint32_t* i = indices + q * 6;
        i[0] = 4 * q + 2;
        i[1] = 4 * q + 1;
        i[2] = 4 * q;
        i[3] = 4 * q + 2;
        i[4] = 4 * q + 3;
        i[5] = 4 * q + 1;
    }
}

// The batch must have room for one more quad. A glyph is one unit high, and its upper corners take
// the rect's first v, the top of its cell in the picture.
static void queue_quad(TextQuadBatch* batch, const Font* font, unsigned char c, float x, float y,
                       const float colour[4]) {
    float w = font->advances[c];
    const float* r = font->rects[c];
    const float corners[4][2] = {{x, y + 1}, {x + w, y + 1}, {x, y}, {x + w, y}};
    const float st[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[0], r[3]}, {r[2], r[3]}};
    int32_t base = batch->count * 4;
    for (int k = 0; k < 4; k++) {
        float* p = batch->positions + (base + k) * 3;
        p[0] = corners[k][0];
        p[1] = corners[k][1];
        p[2] = 0.0f;
        batch->texcoords[(base + k) * 2] = st[k][0];
        batch->texcoords[(base + k) * 2 + 1] = st[k][1];
        for (int i = 0; i < 4; i++) batch->colours[(base + k) * 4 + i] = colour[i];
    }
    batch->count++;
}

void text_layout(const Font* font, const char* text, const float colour[4], int32_t flags,
                 void (*flush)(const TextQuadBatch* batch, void* context), void* context) {
    // Shared by all calls, so flush must not start another layout and must use the data before it
    // returns.
    static TextQuadBatch batch;
    batch.count = 0;
    float x = 0.0f, y = 0.0f;
    float space = font->advances[' '];
    for (const char* p = text; *p;) {
        unsigned char c = (unsigned char)*p;
        if (c == 27) {
            int32_t length = text_escape_length(p);
            flags = text_apply_escape(p, length, flags);
            p += length;
            continue;
        }
        p++;
        if (c == ' ') {
            x += space;
        } else if (c == '\r') {
            x = 0.0f;
        } else if (c == '\n') {
            // y points up, so the second line spans -1 to 0.
            y -= 1.0f;
            x = 0.0f;
        } else if (c == '\t') {
            x = next_tab_stop(x, space);
        } else {
            float glyph_colour[4];
            text_glyph_colour(flags, colour, glyph_colour);
            queue_quad(&batch, font, c, x, y, glyph_colour);
            x += font->advances[c];
            // Emptying the batch as soon as it is full keeps room for the next glyph.
            if (batch.count == TEXT_BATCH_QUADS) {
                flush(&batch, context);
                batch.count = 0;
            }
        }
    }
    // Text without visible glyphs never reaches flush.
    if (batch.count > 0) flush(&batch, context);
}
