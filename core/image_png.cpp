// PNG reading through libpng over a FileStream: textures with their text notes, and 16-bit grey
// height maps. libpng reports errors by jumping back to setjmp, so every call that can fail runs
// inside one small function per reader, and what it allocates lives in a record outside it.
#include <png.h>
#include <setjmp.h>
#include <stdlib.h>

#include "core/core_internal.h"

void png_read_from_stream(png_struct_def* png, uint8_t* data, size_t length) {
    FileStream* stream = (FileStream*)png_get_io_ptr(png);
    if ((size_t)stream_read(stream, data, (int32_t)length) != length)
        png_error(png, "unexpected end of PNG data");
}

// What one read owns; freed by png_read_finish whatever happened.
struct PngRead {
    FileStream* stream;
    png_structp png;
    png_infop info;
    png_infop end;
    uint8_t* pixels;
    png_bytep* rows;
    char* text;
    int32_t width;
    int32_t height;
    int32_t bytes_per_pixel;
    int32_t bit_depth;
};

// libpng's allocations, each bounded: its own rows and buffers stay far below the bound, so only
// a chunk whose length word is huge (a note claiming 2 GiB) meets a refusal, and the read fails
// as for any damaged file instead of asking for the memory.
static png_voidp png_bounded_alloc(png_structp, png_alloc_size_t size) {
    return size <= IMAGE_CHUNK_MAX ? malloc(size) : NULL;
}

static void png_bounded_free(png_structp, png_voidp block) {
    free(block);
}

// Opens the file, checks the signature and makes libpng's structures; 0 when any step fails.
static int png_read_start(PngRead* r, const char* name) {
    memset(r, 0, sizeof *r);
    r->stream = stream_open(name, "rb");
    if (!r->stream) return 0;
    png_byte signature[8];
    if (stream_read(r->stream, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) return 0;
    r->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL, NULL,
                                      png_bounded_alloc, png_bounded_free);
    if (!r->png) return 0;
    r->info = png_create_info_struct(r->png);
    r->end = png_create_info_struct(r->png);
    if (!r->info || !r->end) return 0;
    png_set_read_fn(r->png, r->stream, (png_rw_ptr)png_read_from_stream);
    png_set_sig_bytes(r->png, 8);
    png_set_user_limits(r->png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
    return 1;
}

static void png_read_finish(PngRead* r) {
    if (r->png)
        png_destroy_read_struct(&r->png, r->info ? &r->info : NULL, r->end ? &r->end : NULL);
    if (r->rows) mem_free(r->rows);
    if (r->stream) stream_close(r->stream);
    r->png = NULL;
    r->rows = NULL;
    r->stream = NULL;
}

// The texts of the text chunks of one info structure, appended in file order.
static void collect_text(PngRead* r, png_infop info) {
    png_textp texts = NULL;
    int count = png_get_text(r->png, info, &texts, NULL);
    for (int i = 0; i < count; i++) {
        const char* t = texts[i].text ? texts[i].text : "";
        size_t old = r->text ? strlen(r->text) : 0, add = strlen(t);
        char* grown = (char*)xmalloc((uint32_t)(old + add + 1));
        if (old) memcpy(grown, r->text, old);
        memcpy(grown + old, t, add + 1);
        if (r->text) mem_free(r->text);
        r->text = grown;
    }
}

// Row pointers at rows of row_bytes, top row first, into r->pixels.
static void point_rows(PngRead* r, size_t row_bytes) {
    r->rows = (png_bytep*)xmalloc((uint32_t)((size_t)r->height * sizeof(png_bytep)));
    for (int32_t y = 0; y < r->height; y++) r->rows[y] = r->pixels + (size_t)y * row_bytes;
}

// The header: sides checked against the readers' bound.
static int read_header(PngRead* r, int* colour) {
    png_read_info(r->png, r->info);
    png_uint_32 w, h;
    int depth, interlace;
    png_get_IHDR(r->png, r->info, &w, &h, &depth, colour, &interlace, NULL, NULL);
    if (w < 1 || h < 1 || w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE) return 0;
    r->width = (int32_t)w;
    r->height = (int32_t)h;
    r->bit_depth = depth;
    return 1;
}

static int read_texture_body(PngRead* r) {
    if (setjmp(png_jmpbuf(r->png))) return 0;
    int colour;
    if (!read_header(r, &colour)) return 0;
    r->bytes_per_pixel = (colour & PNG_COLOR_MASK_ALPHA) ? 4 : 3;
    if (png_get_valid(r->png, r->info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(r->png);
        r->bytes_per_pixel = 4;
    }
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r->png);
    if (colour == PNG_COLOR_TYPE_GRAY && r->bit_depth < 8) png_set_expand_gray_1_2_4_to_8(r->png);
    if (r->bit_depth == 16) png_set_strip_16(r->png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r->png);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    size_t row_bytes = (size_t)r->width * (size_t)r->bytes_per_pixel;
    if (png_get_rowbytes(r->png, r->info) != row_bytes) return 0;
    r->pixels = mip_chain_alloc(r->width, r->height, r->bytes_per_pixel);
    point_rows(r, row_bytes);
    png_read_image(r->png, r->rows);
    png_read_end(r->png, r->end);
    collect_text(r, r->info);
    collect_text(r, r->end);
    return 1;
}

int read_png_texture(const char* name, MipChainImage** pixels, int32_t* width, int32_t* height,
                     int32_t* bytes_per_pixel, char** info) {
    PngRead r;
    int ok = png_read_start(&r, name) && read_texture_body(&r);
    png_read_finish(&r);
    if (!ok) {
        if (r.pixels) mem_free(r.pixels);
        if (r.text) mem_free(r.text);
        return 0;
    }
    char* text = info_append_side_file(r.text, name);
    int32_t flags = info_has_key(text, "[mip_max_alpha]") ? MIP_MAX_ALPHA : 0;
    MipChainImage* image = r.pixels;
    int32_t h = r.height;
    if (!info_has_key(text, "[mip_custom]")) {
        make_mips(image, r.width, h, r.bytes_per_pixel, flags);
    } else {
        int32_t level0_height;
        MipChainImage* arranged =
            arrange_custom_mips(image, r.width, h, r.bytes_per_pixel, &level0_height);
        if (arranged) {
            mem_free(image);
            image = arranged;
            h = level0_height;
        } else {
            console_printf("Warning: Invalid height for custom MIP map in '%.950s'", name);
            // The picture stays as it is; its levels are still made so none is left undefined.
            make_mips(image, r.width, h, r.bytes_per_pixel, flags);
        }
    }
    *pixels = image;
    *width = r.width;
    *height = h;
    *bytes_per_pixel = r.bytes_per_pixel;
    *info = text;
    return 1;
}

static int read_gray16_body(PngRead* r) {
    if (setjmp(png_jmpbuf(r->png))) return 0;
    int colour;
    if (!read_header(r, &colour)) return 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r->png);
    if (colour == PNG_COLOR_TYPE_GRAY && r->bit_depth < 8) png_set_expand_gray_1_2_4_to_8(r->png);
    png_set_swap(r->png);
    if (colour & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(r->png);
    if (colour & PNG_COLOR_MASK_COLOR) png_set_rgb_to_gray_fixed(r->png, 1, -1, -1);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    size_t row_bytes = (size_t)r->width * 2;
    size_t delivered = (size_t)r->width * (r->bit_depth > 8 ? 2 : 1);
    if (png_get_rowbytes(r->png, r->info) != delivered) return 0;
    r->pixels = (uint8_t*)xmalloc((uint32_t)(row_bytes * (size_t)r->height));
    point_rows(r, row_bytes);
    png_read_image(r->png, r->rows);
    png_read_end(r->png, r->end);
    return 1;
}

int read_png_gray16(const char* name, uint16_t** values, int32_t* width, int32_t* height) {
    PngRead r;
    int ok = png_read_start(&r, name) && read_gray16_body(&r);
    png_read_finish(&r);
    if (!ok) {
        if (r.pixels) mem_free(r.pixels);
        return 0;
    }
    uint16_t* out = (uint16_t*)r.pixels;
    size_t row_bytes = (size_t)r.width * 2;
    for (int32_t y = 0; y < r.height; y++) {
        uint8_t* row = r.pixels + (size_t)y * row_bytes;
        uint16_t* row16 = out + (size_t)y * (size_t)r.width;
        if (r.bit_depth <= 8) {
            // Widen in place from the end: 8-bit v becomes v * 257 (both bytes v).
            for (int32_t x = r.width - 1; x >= 0; x--) row16[x] = (uint16_t)(row[x] * 257);
        } else {
            // libpng delivered little-endian samples.
            for (int32_t x = 0; x < r.width; x++)
                row16[x] = (uint16_t)(row[2 * x] | (row[2 * x + 1] << 8));
        }
    }
    *values = out;
    *width = r.width;
    *height = r.height;
    return 1;
}
