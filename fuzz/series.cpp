// Points series: the input is a ".series" file under "series/" in the per-user folder, read as
// the series list reads it (with its standings, when it has any, from the last input).
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "race/points_series.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    // The events name tracks, which count only when listed.
    fuzz_list_track("rabbithill", "Rabbit Hill");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("series/fuzz.series", data, size);
    PointsSeries series;
    if (read_points_series("series/fuzz.series", &series)) free_points_series(&series);
    return 0;
}
