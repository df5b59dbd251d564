// The engine note a player hears on the throttle, from the game's own audio capture: a time
// trial started from the menus with real keys, the throttle key held, and the last second of the
// recording measured.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "note_spectrum.h"

namespace {

// The capture's rate: 690 stereo sample frames for every tick of 1/128 s.
const double capture_rate = 88320;

TEST(E2eEngineNote, FullThrottleIsLoudAndBright) {
    ASSERT_EQ(missing_race_data(), "") << "the generated data lacks what a race needs";
    OwnXServer x;
    ASSERT_TRUE(x.start("640x480x24"));
    TemporaryHome home;
    GameProcess game;
    std::string sound = home.base + "/sound.raw";
    ASSERT_TRUE(game.start(game_dir() + "/vantrel",
                           {"--print-orientation", "--record-audio", sound},
                           home.environment(game_dir(), x.display)));
    ASSERT_TRUE(game.pump(60, [&] {
        return home.log().find("Entering the main loop") != std::string::npos;
    })) << home.log();
    game.pump(0.5, [] { return false; });
    // Main menu: "Time Trial" (the fourth item), then its "Start".
    for (const char* key : {"Down", "Down", "Down", "Return", "Down", "Return"}) {
        press_key(x.display, key);
        game.pump(0.2, [] { return false; });
    }
    ASSERT_TRUE(game.pump(60, [&] { return eye_positions(game.result.out).size() > 10; }))
        << home.log();
    game.pump(1.0, [] { return false; });
    hold_key(x.display, "x", 3.0, &game);
    kill(game.pid, SIGTERM);
    GameResult r = game.finish(60);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string bytes = read_whole_file(sound);
    size_t frames = bytes.size() / 2, second = (size_t)capture_rate;
    ASSERT_GT(frames, 3 * second);
    // The last second but the last tenth, all of it on the throttle.
    NoteFigures f =
        measure_note(bytes, capture_rate, frames - second - second / 10, second, 4, 250);
    EXPECT_GT(f.level_dbfs, -30.0);
    EXPECT_GT(f.share_above_300, 0.20);
    printf(
        "full throttle: %.1f dBFS, %.0f%% above 300 Hz, %.0f%% above 1 kHz, %.0f%% in 60-200 Hz, "
        "fundamental %.1f Hz\n",
        f.level_dbfs, 100 * f.share_above_300, 100 * f.share_above_1000, 100 * f.share_60_to_200,
        f.fundamental);
}

} // namespace
