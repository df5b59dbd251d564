// Textures by name, as the game loads them with its window open: the input is "tex.png" in the
// per-user folder, whatever its first word says it is (PNG, "P3"/"P6", "H6"/"H7", an "ANIM1"
// sequence or a "LINK" to another name). The cache is emptied after every input, so each load
// reads its file again.
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_open_gl();
    // Names a link or a sequence may lead to.
    const uint8_t red[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    uint8_t* pixels = (uint8_t*)xmalloc(sizeof red);
    memcpy(pixels, red, sizeof red);
    write_png_rgb("@colors/white.png", pixels, 2, 2);
    write_png_rgb("@fuzz/frame.png", pixels, 2, 2);
    mem_free(pixels);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("fuzz/tex.png", data, size);
    texture_generation++;
    TextureId tid = texture_load("@fuzz/tex.png");
    if (tid) {
        texture_start_animation(tid, 0);
        texture_update_animations(1000);
        texture_update_animations(100000);
        texture_stop_animation(tid);
    }
    MipChainImage* pixels = NULL;
    int32_t width = 0, height = 0;
    texture_load_image("@fuzz/tex.png", &pixels, &width, &height);
    texture_purge(1);
    return 0;
}
