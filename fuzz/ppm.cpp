// The text-headed pictures: the input is one file in the per-user folder, read the ways the
// game reads such files: as an RGB picture (PPM "P6"/"P3" or "H6", the terrain's shading), as
// a grey picture (PGM "P5"/"P2", the shadows) and by name as RGBA ("H7").
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("fuzz/picture.ppm", data, size);
    MipChainImage* pixels = NULL;
    int32_t width = 0, height = 0;
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return 0;
    if (read_rgb_image(stream, &pixels, &width, &height)) mem_free(pixels);
    stream_close(stream);
    stream = stream_open(name, "rb");
    uint8_t* grey = NULL;
    if (read_pgm(stream, &grey, &width, &height)) mem_free(grey);
    stream_close(stream);
    if (read_rgba_image(name, &pixels, &width, &height)) mem_free(pixels);
    return 0;
}
