// The three bitmap font pictures of the default data, rendered from DejaVu Sans with FreeType.
// Glyph cells are marked the way the game's font loader reads them: the pixel (0, 0) holds the
// marker colour, a marker in column 0 starts a text row and a marker on a row's top line starts
// a glyph cell. The loader takes a cell's width over the row's height as the glyph's advance.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "tools/gen.h"

namespace {

const char* const font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const uint8_t marker[4] = {255, 0, 255, 255};

struct Atlas {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> rgba;
};

struct GlyphCell {
    int32_t x0, y0, x1, y1; // the cell in the atlas
};

void atlas_init(Atlas* atlas, int32_t width, int32_t height, uint8_t grey) {
    atlas->width = width;
    atlas->height = height;
    atlas->rgba.assign((size_t)width * height * 4, 0);
    for (size_t i = 0; i < atlas->rgba.size(); i += 4) {
        atlas->rgba[i] = atlas->rgba[i + 1] = atlas->rgba[i + 2] = grey;
    }
}

void atlas_mark(Atlas* atlas, int32_t x, int32_t y) {
    if (x < atlas->width && y < atlas->height)
        memcpy(&atlas->rgba[((size_t)y * atlas->width + x) * 4], marker, 4);
}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = (std::vector<uint8_t>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// An 8-bit RGBA PNG in memory, with no time or text chunks: equal pixels give equal bytes.
int encode_png_rgba(const uint8_t* rgba, int32_t width, int32_t height, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png ? png_create_info_struct(png) : NULL;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; y++)
        png_write_row(png, (png_bytep)&rgba[(size_t)y * width * 4]);
    png_write_end(png, NULL);
    png_destroy_write_struct(&png, &info);
    return 1;
}

int write_atlas(const char* name, const Atlas* atlas) {
    return gen_write_png_rgba(name, atlas->rgba.data(), atlas->width, atlas->height);
}

// Renders glyph c with its pen at (pen_x, baseline) into the cell, clipped to the cell. The
// glyph's coverage becomes the alpha of the given colour; the cell's top line stays clear for
// the markers.
void draw_glyph(FT_Face face, Atlas* atlas, const GlyphCell* cell, int32_t baseline, uint8_t grey) {
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap* bitmap = &slot->bitmap;
    int32_t left = cell->x0 + slot->bitmap_left;
    int32_t top = baseline - slot->bitmap_top;
    for (uint32_t row = 0; row < bitmap->rows; row++) {
        int32_t y = top + (int32_t)row;
        if (y <= cell->y0 || y >= cell->y1) continue;
        for (uint32_t col = 0; col < bitmap->width; col++) {
            int32_t x = left + (int32_t)col;
            if (x < cell->x0 || x >= cell->x1) continue;
            uint8_t coverage = bitmap->buffer[row * bitmap->pitch + col];
            if (coverage == 0) continue;
            uint8_t* p = &atlas->rgba[((size_t)y * atlas->width + x) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = coverage;
        }
    }
}

int load_char(FT_Face face, int c) {
    return FT_Load_Char(face, c, FT_LOAD_RENDER) == 0;
}

// Splits the glyph widths into rows of the atlas width. Every row but the last must end exactly
// at the right edge, because the edge closes its last cell: the breaks are chosen to leave as
// little slack as possible, and the slack is then spread over the row's cells one pixel each.
std::vector<std::vector<int32_t>> pack_rows(const std::vector<int32_t>& widths, int32_t width) {
    // Greedy filling gives the fewest rows; then choose, among splits into that many rows, the
    // one with the least squared slack in the rows that must be full.
    size_t n = widths.size();
    int32_t row_count = 1;
    for (int32_t sum = 0; int32_t w : widths) {
        if (sum + w > width) {
            row_count++;
            sum = 0;
        }
        sum += w;
    }
    const double none = 1e300;
    // best[k][e]: least cost of k rows holding the first e glyphs; from[k][e]: where row k starts.
    std::vector<std::vector<double>> best(row_count + 1, std::vector<double>(n + 1, none));
    std::vector<std::vector<size_t>> from(row_count + 1, std::vector<size_t>(n + 1, 0));
    best[0][0] = 0;
    for (int32_t k = 1; k <= row_count; k++) {
        for (size_t end = 1; end <= n; end++) {
            int32_t sum = 0;
            for (size_t start = end; start-- > 0;) {
                sum += widths[start];
                if (sum > width) break;
                if (best[k - 1][start] >= none) continue;
                double slack = (double)(width - sum);
                double cost = best[k - 1][start] + (end == n ? 0.0 : slack * slack);
                if (cost < best[k][end]) {
                    best[k][end] = cost;
                    from[k][end] = start;
                }
            }
        }
    }
    std::vector<std::vector<int32_t>> packed(row_count);
    for (int32_t k = row_count, end = (int32_t)n; k > 0; k--) {
        size_t start = from[k][end];
        packed[k - 1].assign(widths.begin() + start, widths.begin() + end);
        end = (int32_t)start;
    }
    for (size_t r = 0; r + 1 < packed.size(); r++) {
        int32_t sum = 0;
        for (int32_t w : packed[r]) sum += w;
        for (size_t i = 0; sum < width; i = (i + 1) % packed[r].size(), sum++) packed[r][i]++;
    }
    return packed;
}

int32_t next_power_of_two(int32_t v) {
    int32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The main font: the 94 printable ASCII characters, white, in rows of 64-pixel cells.
int make_main_font(FT_Face face, Atlas* atlas) {
    const int32_t width = 1024, cell_height = 64;
    FT_Set_Pixel_Sizes(face, 0, 52);
    int32_t ascender = (int32_t)(face->size->metrics.ascender >> 6);
    std::vector<int32_t> widths;
    for (int c = 33; c <= 126; c++) {
        if (!load_char(face, c)) return 0;
        widths.push_back((int32_t)((face->glyph->advance.x + 32) >> 6));
    }
    std::vector<std::vector<int32_t>> rows = pack_rows(widths, width);
    int32_t used = (int32_t)rows.size() * cell_height;
    atlas_init(atlas, width, next_power_of_two(used), 255);
    int c = 33;
    for (size_t r = 0; r < rows.size(); r++) {
        int32_t y0 = (int32_t)r * cell_height, x = 0;
        for (int32_t w : rows[r]) {
            GlyphCell cell = {x, y0, x + w, y0 + cell_height};
            atlas_mark(atlas, x, y0);
            if (!load_char(face, c)) return 0;
            draw_glyph(face, atlas, &cell, y0 + 1 + ascender, 255);
            x += w;
            c++;
        }
        // The last row may end early: one more marker closes its last cell.
        atlas_mark(atlas, x, y0);
    }
    // Rows below the glyphs are padding up to a power-of-two height: one marker makes them a row
    // of their own, so the last glyph row keeps its height.
    atlas_mark(atlas, 0, used);
    return 1;
}

// A numbers font: the ten digits in one row of equal cells cut tight around the digit height,
// black so that the number-plate colouring maps them to the foreground colour. A horizontal
// squeeze below 1 makes the condensed font for long rider numbers.
int make_numbers_font(FT_Face face, Atlas* atlas, double squeeze) {
    FT_Set_Pixel_Sizes(face, 0, 64);
    FT_Matrix matrix = {(FT_Fixed)(squeeze * 65536.0 + 0.5), 0, 0, 0x10000};
    FT_Set_Transform(face, &matrix, NULL);
    if (!load_char(face, '0')) return 0;
    int32_t cell_width = (int32_t)((face->glyph->advance.x + 32) >> 6);
    int32_t digit_height = face->glyph->bitmap_top;
    const int32_t margin = 4;
    int32_t cell_height = digit_height + 2 * margin + 1;
    atlas_init(atlas, cell_width * 10, cell_height, 0);
    for (int d = 0; d < 10; d++) {
        GlyphCell cell = {d * cell_width, 0, (d + 1) * cell_width, cell_height};
        atlas_mark(atlas, cell.x0, 0);
        if (!load_char(face, '0' + d)) return 0;
        draw_glyph(face, atlas, &cell, 1 + margin + digit_height, 0);
    }
    FT_Set_Transform(face, NULL, NULL);
    return 1;
}

} // namespace

int gen_write_png_rgba(const char* name, const uint8_t* rgba, int32_t width, int32_t height) {
    std::vector<uint8_t> bytes;
    return encode_png_rgba(rgba, width, height, &bytes) &&
           gen_write_file(name, bytes.data(), (uint32_t)bytes.size());
}

int gen_fonts(void) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) return 0;
    FT_Face face;
    if (FT_New_Face(library, font_file, 0, &face)) {
        fprintf(stderr, "vt_gen_data: can't open %s\n", font_file);
        FT_Done_FreeType(library);
        return 0;
    }
    Atlas main_font, numbers, condensed;
    int ok = make_main_font(face, &main_font) && make_numbers_font(face, &numbers, 1.0) &&
             make_numbers_font(face, &condensed, 0.62);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok && write_atlas("font.png", &main_font) && write_atlas("numbers.png", &numbers) &&
           write_atlas("numbers-condensed.png", &condensed);
}
