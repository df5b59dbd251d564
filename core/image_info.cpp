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
    size_t length = info ? strlen(info) : 0;
    char* text = (char*)xmalloc((uint32_t)(length + IMAGE_INFO_FILE_MAX + 1));
    if (length) memcpy(text, info, length);
    int32_t got = stream_read(stream, text + length, IMAGE_INFO_FILE_MAX);
    if (got > 0) length += (size_t)got;
    char probe;
    if (got == IMAGE_INFO_FILE_MAX && stream_read(stream, &probe, 1) == 1)
        console_printf("Warning: side file longer than %d bytes, the rest ignored: '%.900s.info'",
                       (int)IMAGE_INFO_FILE_MAX, name);
    text[length] = 0;
    stream_close(stream);
    if (info) mem_free(info);
    return text;
}

// Where each level sits: level 0 at the top left; a level goes under the previous one while that
// stays inside the picture, else to its right. Copies each level into out when it is given;
// 0 when a level's place lies outside the picture (a picture narrower than its layout).
static int walk_custom_levels(const MipChainImage* picture, int32_t width, int32_t height,
                              int32_t level0_height, size_t bpp, MipChainImage* out) {
    size_t stride = (size_t)width * bpp;
    int32_t x = 0, y = 0, cw = width, ch = level0_height;
    for (;;) {
        if (x + cw > width || y + ch > height) return 0;
        if (out) {
            for (int32_t row = 0; row < ch; row++)
                memcpy(out + (size_t)row * cw * bpp, picture + (size_t)(y + row) * stride + x * bpp,
                       (size_t)cw * bpp);
            out += (size_t)cw * ch * bpp;
        }
        if (cw == 1 && ch == 1) return 1;
        if (y + ch < height)
            y += ch;
        else
            x += cw;
        cw = cw > 1 ? cw / 2 : 1;
        ch = ch > 1 ? ch / 2 : 1;
    }
}

MipChainImage* arrange_custom_mips(const MipChainImage* picture, int32_t width, int32_t height,
                                   int32_t bytes_per_pixel, int32_t* level0_height) {
    if ((2 * (int64_t)height) % 3 != 0) return NULL;
    int32_t h0 = (int32_t)(2 * (int64_t)height / 3);
    size_t bpp = (size_t)bytes_per_pixel;
    // Checked before anything is copied, so a refused layout is never read past its edge.
    if (h0 < 1 || !walk_custom_levels(picture, width, height, h0, bpp, NULL)) return NULL;
    MipChainImage* chain = mip_chain_alloc(width, h0, bytes_per_pixel);
    walk_custom_levels(picture, width, height, h0, bpp, chain);
    *level0_height = h0;
    return chain;
}
