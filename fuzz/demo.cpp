// Demos: the input is a recording in the per-user "demos/" folder, played as the playback page
// plays it: a restart that opens it, reads its header and loads the track it names (the fuzz
// track, the one listed), then ticks of playback with seeks back and forth.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "race/race.h"
#include "ui/ui.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    fuzz_make_track();
    fuzz_list_track("fuzztrack", "Fuzz track");
    track_choice.selected = 0;
    demo_backups = 0;
    time_trial_mode = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    demo_explicit_path = fuzz_write_user_file("demos/fuzz.vtdemo", data, size);
    LineupEntry lineup[RIDER_SLOTS] = {};
    restart_race(lineup, 1, 0, 0, 3, 1);
    if (track_folder) {
        // A seek replays the world tick by tick: short ones keep an input quick.
        for (int tick = 0; tick < 256; tick++) step_world();
        demo_seek(-1.0f);
        for (int tick = 0; tick < 32; tick++) step_world();
        demo_seek(2.0f);
        for (int tick = 0; tick < 32; tick++) step_world();
    }
    demo_close_playback();
    playback_rider_count = 0;
    demo_explicit_path = NULL;
    return 0;
}
