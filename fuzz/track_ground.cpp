// One ground file of a track folder (FUZZ_TRACK_FILE: "terrain.hf", "tilemap", "tileinfo",
// "shading.ppm", ...): the input is that file in the per-user copy of the folder, which the load
// finds before the game's own; the whole track is loaded as a restart loads it, then freed.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_make_track();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_user_file("fuzztrack/" FUZZ_TRACK_FILE, data, size);
    fuzz_load_track();
    fuzz_free_track();
    return 0;
}
