// What the end-to-end tests share: the game folder, real key presses on the game's own X server,
// saved screenshots read back and the rider's eye positions the game prints each frame.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_process.h"
#include "core/core.h"

inline std::string game_dir() {
    const char* dir = getenv("VT_GAME_DIR");
    return dir ? dir : "";
}

// What a race view needs of the generated data (the gate and grid, the sky, the riders' models)
// and the generator left out, as a list; empty when all is there.
inline std::string missing_race_data() {
    std::string missing;
    const std::string track = game_dir() + "/rabbithill/";
    if (!std::filesystem::exists(track + "timing_gates")) missing += " timing_gates";
    if (!std::filesystem::exists(track + "lighting") &&
        !std::filesystem::exists(game_dir() + "/sky-n.ppm"))
        missing += " sky pictures";
    if (!std::filesystem::exists(game_dir() + "/rider_body.hm")) missing += " bike models";
    return missing;
}

// Sends real key presses to the X server the game runs on; false when xdotool failed.
inline bool send_keys(const std::string& display, const std::string& keys) {
    std::string command = "DISPLAY=" + display + " xdotool " + keys + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

inline void press_key(const std::string& display, const char* key) {
    ASSERT_TRUE(send_keys(display, std::string("key ") + key)) << key;
}

// Holding a key down for a while, as a player does.
inline void hold_key(const std::string& display, const char* key, double seconds,
                     GameProcess* game) {
    ASSERT_TRUE(send_keys(display, std::string("keydown ") + key));
    game->pump(seconds, [] { return false; });
    ASSERT_TRUE(send_keys(display, std::string("keyup ") + key));
}

struct Picture {
    std::vector<uint8_t> rgb; // rows top first
    int32_t width = 0, height = 0;
};

inline bool read_picture(const std::string& path, Picture* picture) {
    MipChainImage* pixels = NULL;
    char* info = NULL;
    int32_t bpp = 0;
    if (!read_png_texture(path.c_str(), &pixels, &picture->width, &picture->height, &bpp, &info))
        return false;
    picture->rgb.clear();
    for (int32_t i = 0; i < picture->width * picture->height; i++)
        for (int k = 0; k < 3; k++) picture->rgb.push_back(pixels[i * bpp + k]);
    mem_free(pixels);
    mem_free(info);
    return true;
}

// How many pixels of two same-sized pictures differ by more than `threshold` summed over RGB.
inline size_t changed_pixels(const Picture& a, const Picture& b, int threshold = 24) {
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        if (abs(a.rgb[i] - b.rgb[i]) + abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                abs(a.rgb[i + 2] - b.rgb[i + 2]) >
            threshold)
            changed++;
    return changed;
}

// The eye positions the rider view printed (--print-orientation), one per frame, with the race
// clock of that frame. Only whole lines count: the pipe may have handed over half of the last.
struct Eye {
    double t, x, y, z;
};
inline std::vector<Eye> eye_positions(const std::string& out) {
    std::vector<Eye> eyes;
    size_t at = 0;
    while ((at = out.find(" p0=", at)) != std::string::npos) {
        if (out.find('\n', at) == std::string::npos) break;
        Eye e;
        size_t line = out.rfind('\n', at);
        line = line == std::string::npos ? 0 : line + 1;
        if (sscanf(out.c_str() + at, " p0=%lf p1=%lf p2=%lf", &e.x, &e.y, &e.z) == 3) {
            if (sscanf(out.c_str() + line, "t=%lf", &e.t) != 1) e.t = -1;
            eyes.push_back(e);
        }
        at += 4;
    }
    return eyes;
}
