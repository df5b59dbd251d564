// The pictures the texture code itself relies on: "colors/white.png", what every link stands for
// while its target loads and what a link with a missing target shows, written with the game's
// own PNG writer, so the generator tests that writer on every build too; and "roost.png", the
// clods every surface throws unless its tile names another picture.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "core/core.h"
#include "tools/gen.h"
#include "tools/gen_track_objects.h"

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

// A spray of clods, light grey so the surface's roost colour tints it, with soft edges and a
// darker grain that reads as lumps of dirt at any size the particle grows to.
static int gen_roost_picture(void) {
    const int32_t side = 64;
    std::vector<uint8_t> rgba((size_t)side * side * 4, 0);
    static const float clods[7][3] = {{32, 32, 17}, {18, 24, 9}, {45, 22, 8}, {24, 46, 8},
                                      {44, 44, 9},  {14, 42, 6}, {50, 34, 6}};
    for (int32_t y = 0; y < side; y++) {
        for (int32_t x = 0; x < side; x++) {
            float alpha = 0, shade = 0;
            for (const auto& c : clods) {
                float d = hypotf((float)x + 0.5f - c[0], (float)y + 0.5f - c[1]) / c[2];
                float a = d < 1 ? 1 - d * d : 0;
                if (a > alpha) alpha = a, shade = 0.75f + 0.25f * (1 - d);
            }
            uint32_t h = gen_hash32((uint32_t)(y * side + x) ^ 0x0D1Eu);
            float grain = 0.8f + 0.2f * (float)(h & 0xFF) / 255.0f;
            uint8_t* p = &rgba[((size_t)y * side + x) * 4];
            uint8_t v = (uint8_t)(230.0f * shade * grain);
            p[0] = p[1] = p[2] = v;
            p[3] = (uint8_t)(255.0f * fminf(1.0f, alpha * 1.6f));
        }
    }
    return gen_write_png_rgba("roost.png", rgba.data(), side, side);
}

int gen_pictures(void) {
    return gen_flat_picture("colors/white.png", 255, 255, 255, 8) && gen_roost_picture();
}
