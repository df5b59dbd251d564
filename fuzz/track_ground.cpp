// One ground file of a track folder (FUZZ_TRACK_FILE: "terrain.hf", "tilemap", "tileinfo",
// "shading.ppm", ...): the input is that file in the per-user copy of the folder, which the load
// finds before the game's own; the whole track is loaded as a restart loads it, then freed.
// Pictures of a whole ground are larger than a fuzzer's inputs should be, so an input that is
// gzip data goes where the game also looks, under the name with ".gz" added.
#include <unistd.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"

namespace {
const char file[] = "fuzztrack/" FUZZ_TRACK_FILE;
const char packed[] = "fuzztrack/" FUZZ_TRACK_FILE ".gz";

void remove_user_file(const char* relative) {
    char path[1100];
    snprintf(path, sizeof path, "%s%s", fuzz_user_root(), relative);
    unlink(path);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_make_track();
    // The texture list is read only where a folder has no tile info.
    if (strcmp(FUZZ_TRACK_FILE, "texturelist") == 0) {
        char path[1100];
        snprintf(path, sizeof path, "%sfuzztrack/tileinfo", fuzz_game_root());
        unlink(path);
        fuzz_forget_files();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    remove_user_file(gzip ? file : packed);
    fuzz_write_user_file(gzip ? packed : file, data, size);
    fuzz_load_track();
    fuzz_free_track();
    return 0;
}
