// The default track "rabbithill" loaded without a window in a physics world of its own, with a
// temporary per-user folder removed at exit: what the race benchmarks ride on.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/bench_game_folder.h"
#include "race/race_internal.h"
#include "terrain/terrain.h"

inline std::string bench_user_folder;

inline void remove_bench_user_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(bench_user_folder, ignored);
}

// Once for the program; 0 when the track won't load.
inline int set_up_bench_race_world(void) {
    static int ready = -1;
    if (ready >= 0) return ready;
    char pattern[] = "/tmp/vt_race_bench_XXXXXX";
    if (!mkdtemp(pattern)) return ready = 0;
    bench_user_folder = pattern;
    atexit(remove_bench_user_folder);
    setenv("XDG_DATA_HOME", bench_user_folder.c_str(), 1);
    setenv("VT_HOME", game_folder().c_str(), 1);
    dInitODE2(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
    current_terrain = (Heightfield*)calloc(1, sizeof(Heightfield));
    track_folder = "rabbithill";
    return ready = load_track();
}
