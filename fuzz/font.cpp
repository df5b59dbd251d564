// The font pictures: the input is a font picture in the per-user folder, cut into glyph cells
// for the main font's characters and for the numbers fonts' digits.
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("fuzz/font.png", data, size);
    char printable[95];
    for (int c = 33; c <= 126; c++) printable[c - 33] = (char)c;
    printable[94] = 0;
    Font font;
    memset(&font, 0, sizeof font);
    if (load_font(&font, name, printable)) {
        mem_free(font.pixels);
        font.pixels = NULL;
    }
    if (load_font(&font_numbers, name, "0123456789")) {
        uint8_t plate[32 * 16 * 4 * 2];
        blit_number_text(plate, 32, 16, 1, 1, 1, 1, "42");
        mem_free(font_numbers.pixels);
        font_numbers.pixels = NULL;
    }
    return 0;
}
