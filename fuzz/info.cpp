// A picture's ".info" side file: the input is the side file of a small valid PNG, read with the
// picture as a texture's info text.
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

namespace {
const char picture[] = "fuzz/picture.png";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    const uint8_t grey[4 * 4 * 3] = {200, 10, 10};
    // The picture is written through the game's own writer.
    char name[64];
    snprintf(name, sizeof name, "@%s", picture);
    uint8_t* pixels = (uint8_t*)xmalloc(sizeof grey);
    memcpy(pixels, grey, sizeof grey);
    if (!write_png_rgb(name, pixels, 4, 4)) {
        fprintf(stderr, "info: can't write the picture\n");
        exit(1);
    }
    mem_free(pixels);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("fuzz/picture.png.info", data, size);
    char name[64];
    snprintf(name, sizeof name, "@%s", picture);
    MipChainImage* pixels = NULL;
    int32_t width = 0, height = 0, bpp = 0;
    char* info = NULL;
    if (read_png_texture(name, &pixels, &width, &height, &bpp, &info)) {
        info_has_key(info, "[mip_custom]");
        mem_free(pixels);
        if (info) mem_free(info);
    }
    return 0;
}
