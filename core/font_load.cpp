// Loading the three fonts: the main font becomes a texture, the two numbers fonts stay pixels
// for painting number plates.
#include <GL/gl.h>
#include <string.h>

#include "core/core_internal.h"

int load_font(Font* font, const char* name, const char* charset) {
    font_clear(font);
    MipChainImage* read;
    int32_t width, height;
    if (!read_rgba_image(name, &read, &width, &height)) {
        console_printf("Can't open font '%.512s'", name);
        return 0;
    }
    // The reader may give level 0 alone (an RGB picture): the smaller levels need the room of
    // the whole chain.
    size_t bytes = mip_chain_bytes(width, height, 4);
    MipChainImage* pixels = (MipChainImage*)xmalloc((uint32_t)bytes);
    memcpy(pixels, read, (size_t)width * height * 4);
    mem_free(read);
    font_layout(font, pixels, width, height, charset);
    make_mips_rgba(pixels, width, height);
    font->pixels = pixels;
    font->width = width;
    font->height = height;
    return 1;
}

void load_fonts(void) {
    char printable[95];
    for (int c = 33; c <= 126; c++) printable[c - 33] = (char)c;
    printable[94] = 0;
    if (load_font(&font_main, "@font.png", printable)) {
        if (main_window)
            font_main.texture =
                upload_texture_with_mips(font_main.pixels, font_main.width, font_main.height, 4);
        mem_free(font_main.pixels);
        font_main.pixels = NULL;
    }
    load_font(&font_numbers, "@numbers.png", "0123456789");
    load_font(&font_numbers_condensed, "@numbers-condensed.png", "0123456789");
}

void free_fonts(void) {
    if (font_main.texture) glDeleteTextures(1, &font_main.texture);
    Font* fonts[] = {&font_main, &font_numbers, &font_numbers_condensed};
    for (Font* font : fonts) {
        if (font->pixels) mem_free(font->pixels);
        font_clear(font);
    }
}
