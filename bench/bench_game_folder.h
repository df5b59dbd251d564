// The game folder the benchmarks read: VT_GAME_DIR, else the one beside the benchmark's own
// folder, as the build lays them out.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

inline std::string game_folder() {
    if (const char* game = getenv("VT_GAME_DIR")) return game;
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "game";
    self[length] = 0;
    std::string path = self;
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/game";
}
