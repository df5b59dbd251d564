// The pictures the texture code itself relies on: "colors/white.png", what every link stands for
// while its target loads and what a link with a missing target shows. Written with the game's
// own PNG writer, so the generator tests that writer on every build too.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "core/core.h"
#include "tools/gen.h"

// One flat RGB picture as the PNG file name under the game folder.
static int gen_flat_picture(const char* name, uint8_t red, uint8_t green, uint8_t blue,
                            int32_t side) {
    std::vector<uint8_t> pixels((size_t)side * side * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = red;
        pixels[i + 1] = green;
        pixels[i + 2] = blue;
    }
    // The writer takes a file name; the bytes then go through gen_write_file, which leaves an
    // unchanged file alone.
    char scratch[1100];
    snprintf(scratch, sizeof scratch, "%s.gen_picture.png", gen_output_folder());
    if (!write_png_rgb(scratch, pixels.data(), side, side)) return 0;
    return gen_publish_scratch(scratch, name);
}

int gen_pictures(void) {
    return gen_flat_picture("colors/white.png", 255, 255, 255, 8);
}
