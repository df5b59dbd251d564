// Riding lines: the input is a lines file of a loaded track (the generated hill track's gates,
// so its own lines files are seeds), read into the robots' table and pruned as a restart does.
#include "ai/ai.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_make_track();
    fuzz_copy_generated("rabbithill/timing_gates", "fuzztrack/timing_gates");
    fuzz_load_track_or_exit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("fuzztrack/lines_novice", data, size);
    autopilot_clear_lines();
    autopilot_load_lines(name);
    autopilot_prune_lines();
    return 0;
}
