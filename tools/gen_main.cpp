// The default-data generator: writes the game's own data tree into the game folder. Run by the
// build as "vt_gen_data <game folder>"; every step below runs in this fixed order.
#include <stdio.h>

#include "tools/gen.h"

struct GenStep {
    const char* name;
    int (*run)(void);
};

// New steps go here, each from its own gen_*.cpp.
// clang-format off
static const GenStep gen_steps[] = {
    {"archive", gen_archive},
    {"pictures", gen_pictures},
    {"fonts", gen_fonts},
    {"title", gen_title},
    {"tracks", gen_tracks},
    {"shapes", gen_shapes},
    {"bike models", gen_bike_models},
    {"rider models", gen_rider_models},
    {"track objects", gen_track_objects},
    {"lines", gen_lines},
    {"engine sounds", gen_engine_sounds},
    {"hud", gen_hud},
};
// clang-format on

int main(int argc, char** argv) {
    if (argc != 2 || !gen_set_output_folder(argv[1])) {
        fprintf(stderr, "usage: vt_gen_data <game folder>\n");
        return 2;
    }
    for (const GenStep& step : gen_steps) {
        if (!step.run()) {
            fprintf(stderr, "vt_gen_data: step '%s' failed\n", step.name);
            return 1;
        }
    }
    if (!gen_write_archive()) {
        fprintf(stderr, "vt_gen_data: can't write zzzz.saf\n");
        return 1;
    }
    return 0;
}
