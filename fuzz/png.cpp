// PNG pictures: the input is "picture.png" in the per-user folder, read as a texture, as a
// height map and as an RGBA picture (fonts, ground pieces).
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("fuzz/picture.png", data, size);
    MipChainImage* pixels = NULL;
    int32_t width = 0, height = 0, bpp = 0;
    char* info = NULL;
    if (read_png_texture(name, &pixels, &width, &height, &bpp, &info)) {
        info_has_key(info, "[compress]");
        mem_free(pixels);
        if (info) mem_free(info);
    }
    uint16_t* values = NULL;
    if (read_png_gray16(name, &values, &width, &height)) mem_free(values);
    if (read_rgba_image(name, &pixels, &width, &height)) mem_free(pixels);
    return 0;
}
