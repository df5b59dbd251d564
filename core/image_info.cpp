// A texture's info text: the notes of its PNG plus its ".info" side file, the keys read from it,
// and pictures that carry their own mip levels ("[mip_custom]").
#include "core/core_internal.h"

int info_has_key(const char* info, const char* key) {
    return info && strstr(info, key) != NULL;
}

char* info_append_side_file(char* info, const char* name) {
    size_t name_length = strlen(name);
    char* side_name = (char*)xmalloc((uint32_t)(name_length + 6));
    memcpy(side_name, name, name_length);
    memcpy(side_name + name_length, ".info", 6);
    FileStream* stream = stream_open(side_name, "rb");
    mem_free(side_name);
    if (!stream) return info;
    size_t length = info ? strlen(info) : 0, capacity = length + 256;
    char* text = (char*)xmalloc((uint32_t)capacity);
    if (length) memcpy(text, info, length);
    for (;;) {
        if (capacity - length < 129) {
            capacity *= 2;
            char* grown = (char*)xmalloc((uint32_t)capacity);
            memcpy(grown, text, length);
            mem_free(text);
            text = grown;
        }
        int32_t got = stream_read(stream, text + length, 128);
        if (got <= 0) break;
        length += (size_t)got;
    }
    text[length] = 0;
    stream_close(stream);
    if (info) mem_free(info);
    return text;
}

// Where each level sits: level 0 at the top left; a level goes under the previous one while that
// stays inside the picture, else to its right.
MipChainImage* arrange_custom_mips(const MipChainImage* picture, int32_t width, int32_t height,
                                   int32_t bytes_per_pixel, int32_t* level0_height) {
    if ((2 * (int64_t)height) % 3 != 0) return NULL;
    int32_t h0 = (int32_t)(2 * (int64_t)height / 3);
    if (h0 < 1) return NULL;
    // A picture narrower than its layout would be read past its right edge: refuse it first.
    int32_t x = 0, y = 0, cw = width, ch = h0;
    for (;;) {
        if (x + cw > width || y + ch > height) return NULL;
        if (cw == 1 && ch == 1) break;
        if (y + ch < height)
            y += ch;
        else
            x += cw;
        cw = cw > 1 ? cw / 2 : 1;
        ch = ch > 1 ? ch / 2 : 1;
    }
    size_t bpp = (size_t)bytes_per_pixel, stride = (size_t)width * bpp;
    MipChainImage* chain = mip_chain_alloc(width, h0, bytes_per_pixel);
    MipChainImage* out = chain;
    x = 0, y = 0, cw = width, ch = h0;
    for (;;) {
        for (int32_t row = 0; row < ch; row++)
            memcpy(out + (size_t)row * cw * bpp, picture + (size_t)(y + row) * stride + x * bpp,
                   (size_t)cw * bpp);
        if (cw == 1 && ch == 1) break;
        out += (size_t)cw * ch * bpp;
        if (y + ch < height)
            y += ch;
        else
            x += cw;
        cw = cw > 1 ? cw / 2 : 1;
        ch = ch > 1 ? ch / 2 : 1;
    }
    *level0_height = h0;
    return chain;
}
