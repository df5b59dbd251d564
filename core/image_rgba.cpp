// Reading a picture by name as RGBA, whatever it is stored as (PNG, "H6" or "H7").
#include "core/core_internal.h"

int read_rgba_image(const char* name, MipChainImage** pixels, int32_t* width, int32_t* height) {
    MipChainImage* image;
    int32_t w, h, bpp;
    char* info;
    if (read_png_texture(name, &image, &w, &h, &bpp, &info)) {
        if (info) mem_free(info);
        if (bpp == 4) {
            *pixels = image;
        } else {
            // Level 0 only: the callers of an RGB file want its pixels, not its levels.
            size_t count = (size_t)w * (size_t)h;
            uint8_t* rgba = (uint8_t*)xmalloc((uint32_t)(count * 4));
            for (size_t i = 0; i < count; i++) {
                rgba[4 * i] = image[3 * i];
                rgba[4 * i + 1] = image[3 * i + 1];
                rgba[4 * i + 2] = image[3 * i + 2];
                rgba[4 * i + 3] = 255;
            }
            mem_free(image);
            *pixels = rgba;
        }
        *width = w;
        *height = h;
        return 1;
    }
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return 0;
    char magic[16];
    int ok = read_magic_word(stream, magic) &&
             (strcmp(magic, "H6") == 0 || strcmp(magic, "H7") == 0) &&
             read_predicted_image(magic, stream, 4, pixels, width, height);
    stream_close(stream);
    return ok;
}
