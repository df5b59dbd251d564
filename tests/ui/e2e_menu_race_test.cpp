// The menus as a player meets them: New Race picked on the main menu with real key presses, the
// line-up and laps changed, a race started and ridden off the gate, the game left through the
// quit page; the settings file then holds the changes and the next start reads them.
#include <gtest/gtest.h>

#include <math.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_menu_driver.h"

namespace {

class E2eMenuRace : public E2eMenuDriver {};

TEST_F(E2eMenuRace, NewRaceFromTheMenuRideOffTheGateQuitAndTheSettingsStay) {
    ASSERT_EQ(missing_race_data(), "") << "the generated data lacks what a race needs";
    write_whole_file(config_path(), "video_mode=Windowed\nxres=640\nyres=480\n");
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(start_to_main_menu(&game));

    // "New Race"; Laps 5 -> 3; Gate 1 Empty -> Human; Gate 20 Human -> Empty; back up to "Start".
    keys(&game, {"Return"});
    game.pump(1.0, [] { return false; });
    keys(&game, repeat("Down", 6));
    keys(&game, {"Left", "Left", "Down", "Right"});
    keys(&game, repeat("Down", 19));
    keys(&game, {"Left"});
    keys(&game, repeat("Up", 25));
    size_t menu_output = game.result.out.size();
    keys(&game, {"Return"});

    // The race loads: the rider's view draws frames again.
    auto race_eyes = [&] { return eye_positions(game.result.out.substr(menu_output)); };
    ASSERT_TRUE(game.pump(90, [&] { return race_eyes().size() > 10; })) << home.log();
    game.pump(1.0, [] { return false; });
    ASSERT_TRUE(take_screenshot(&game, 1)) << home.log();
    const Eye grid = race_eyes().back();
    ASSERT_LT(grid.t, 12.0) << "the race clock ran past the earliest gate drop while loading";

    // Throttle held from the grid: the gate holds the bike until it drops (13 to 15 s into the
    // race), then falls under its front wheel and the bike rides away.
    ASSERT_NO_FATAL_FAILURE(ride_off_the_gate(&game, menu_output));
    ASSERT_TRUE(take_screenshot(&game, 2)) << home.log();

    // More starts, each through the menu: New Race, its "Start" (the item below the one the page
    // opens on), the throttle held again.
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start + 2);
        keys(&game, {"Escape"});
        game.pump(1.0, [] { return false; });
        keys(&game, {"Return"});
        game.pump(1.0, [] { return false; });
        keys(&game, {"Down"});
        size_t before = game.result.out.size();
        keys(&game, {"Return"});
        ASSERT_NO_FATAL_FAILURE(ride_off_the_gate(&game, before));
    }

    // Esc opens the main menu over the race; "Quit" and a key end the game.
    // The race goes on drawing under the menu; a few frames later the page takes keys.
    keys(&game, {"Escape"});
    size_t frames = race_eyes().size();
    game.pump(10, [&] { return race_eyes().size() > frames + 5; });
    GameResult r = quit_from_main_menu(&game);
    EXPECT_FALSE(r.timed_out) << home.log();
    EXPECT_EQ(r.exit_code, 0) << r.err;

    Picture at_gate, riding;
    ASSERT_TRUE(read_picture(screenshot(1), &at_gate));
    ASSERT_TRUE(read_picture(screenshot(2), &riding));
    ASSERT_EQ(at_gate.width, riding.width);
    EXPECT_GT(changed_pixels(at_gate, riding), at_gate.rgb.size() / 3 / 10);

    std::string text = read_whole_file(config_path());
    for (const char* line : {"video_mode=Windowed\n", "xres=640\n", "yres=480\n", "laps=3.000000\n",
                             "slot00=Human\n", "slot19=Empty\n", "slot17=Robot\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;

    // The next start reads them: quitting straight from the menu writes them back unchanged.
    GameProcess again;
    ASSERT_NO_FATAL_FAILURE(start_to_main_menu(&again));
    r = quit_from_main_menu(&again);
    EXPECT_FALSE(r.timed_out) << home.log();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_whole_file(config_path()), text);
}

} // namespace
