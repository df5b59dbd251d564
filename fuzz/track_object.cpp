// One object file of a loaded track (FUZZ_TRACK_FILE: "timing_gates", "statues", "billboards",
// "flaggers", "lighting" or "cameras"): the track is loaded once, and for each input the object
// lists are emptied and the file is read again by its reader, as the track load calls it, with
// the statue grid rebuilt after.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "race/race_internal.h"

namespace {

void read_with(void (*read)(FileStream*, const char*), const char* name) {
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return;
    read(stream, "Loading");
    stream_close(stream);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_make_track();
    fuzz_load_track_or_exit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* file = FUZZ_TRACK_FILE;
    const char* name = fuzz_write_user_file("fuzztrack/" FUZZ_TRACK_FILE, data, size);
    free_timing_gates();
    starting_spot_count = 0;
    free_track_object_lists();
    flaggers.starter_billboard = -1;
    flaggers.finish_billboard = -1;
    create_track_object_lists();
    if (strcmp(file, "timing_gates") == 0) load_timing_gates(name);
    if (strcmp(file, "statues") == 0) read_with(read_statues_file, name);
    if (strcmp(file, "billboards") == 0) read_with(read_billboards_file, name);
    if (strcmp(file, "flaggers") == 0) load_flaggers(name);
    if (strcmp(file, "lighting") == 0) load_lighting(name);
    if (strcmp(file, "cameras") == 0) load_cameras(name);
    statue_grid_rebuild();
    return 0;
}
