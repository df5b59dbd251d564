// A series' standings file: the input is the per-user standings of the generated series,
// read with the series; a damaged file is set aside as the game does, and the next input
// writes a new one.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "race/points_series.h"

namespace {
const char series_file[] = "series/rabbithill_cup.series";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    // The events name tracks, which count only when listed.
    fuzz_list_track("rabbithill", "Rabbit Hill");
    if (!fuzz_copy_generated(series_file, series_file)) {
        fprintf(stderr, "standings: no generated %s (set VT_GAME_DIR)\n", series_file);
        exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("series/rabbithill_cup.series_standings", data, size);
    PointsSeries series;
    if (read_points_series(series_file, &series)) free_points_series(&series);
    return 0;
}
