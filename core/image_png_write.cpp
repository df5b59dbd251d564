// PNG writing through libpng over a FileStream: 16-bit grey height maps and 8-bit RGB
// screenshots. As in reading, libpng's error jump lands in one small function per write.
#include <png.h>
#include <setjmp.h>

#include "core/core_internal.h"

void png_write_to_stream(png_struct_def* png, uint8_t* data, size_t length) {
    FileStream* stream = (FileStream*)png_get_io_ptr(png);
    if ((size_t)stream_write(stream, data, (int32_t)length) != length)
        png_error(png, "write error");
}

void png_flush_stream(png_struct_def* png) {
    stream_flush((FileStream*)png_get_io_ptr(png));
}

struct PngWrite {
    png_structp png;
    png_infop info;
    png_bytep* rows;
};

static int write_body(PngWrite* w, FileStream* stream, int32_t width, int32_t height, int depth,
                      int colour, int transforms) {
    if (setjmp(png_jmpbuf(w->png))) return 0;
    png_set_write_fn(w->png, stream, (png_rw_ptr)png_write_to_stream,
                     (png_flush_ptr)png_flush_stream);
    png_set_IHDR(w->png, w->info, (png_uint_32)width, (png_uint_32)height, depth, colour,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(w->png, w->info, w->rows);
    png_write_png(w->png, w->info, transforms, NULL);
    return 1;
}

// rows[k] is the k-th row written (top row of the file first).
static int write_png(const char* name, png_bytep* rows, int32_t width, int32_t height, int depth,
                     int colour, int transforms) {
    FileStream* stream = stream_open(name, "wb");
    if (!stream) return 0;
    PngWrite w = {NULL, NULL, rows};
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    if (w.png) w.info = png_create_info_struct(w.png);
    int ok = w.png && w.info && write_body(&w, stream, width, height, depth, colour, transforms) &&
             stream_flush(stream) == 0;
    if (w.png) png_destroy_write_struct(&w.png, w.info ? &w.info : NULL);
    stream_close(stream);
    return ok;
}

int write_png_gray16(const char* name, const uint16_t* values, int32_t width, int32_t height) {
    if (!image_sides_valid(width, height)) return 0;
    png_bytep* rows = (png_bytep*)xmalloc((uint32_t)((size_t)height * sizeof(png_bytep)));
    for (int32_t y = 0; y < height; y++) rows[y] = (png_bytep)(values + (size_t)y * (size_t)width);
    // The values sit little-endian in memory; PNG stores them big-endian.
    int ok =
        write_png(name, rows, width, height, 16, PNG_COLOR_TYPE_GRAY, PNG_TRANSFORM_SWAP_ENDIAN);
    mem_free(rows);
    return ok;
}

int write_png_rgb(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!image_sides_valid(width, height)) return 0;
    png_bytep* rows = (png_bytep*)xmalloc((uint32_t)((size_t)height * sizeof(png_bytep)));
    size_t stride = (size_t)width * 3;
    // The buffer holds the bottom row first, as the frame buffer is read back.
    for (int32_t k = 0; k < height; k++)
        rows[k] = (png_bytep)(pixels + (size_t)(height - 1 - k) * stride);
    int ok = write_png(name, rows, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_TRANSFORM_IDENTITY);
    mem_free(rows);
    return ok;
}
