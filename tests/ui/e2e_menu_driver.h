// The game driven through its menus as a player drives it: started on its own X server with a
// temporary home, real key presses a tenth of a second apart, screenshots taken with the
// screenshot key, a race ridden off the gate and the game left through the quit page.
#pragma once

#include <gtest/gtest.h>

#include <math.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

class E2eMenuDriver : public ::testing::Test {
  protected:
    OwnXServer x;
    TemporaryHome home;
    void SetUp() override {
        ASSERT_FALSE(game_dir().empty());
        ASSERT_TRUE(std::filesystem::exists(game_dir() + "/vantrel"));
        ASSERT_TRUE(x.start("640x480x24"));
    }
    std::string config_path() const { return home.user_folder() + "config"; }
    std::string screenshot(int n) const {
        char name[32];
        snprintf(name, sizeof name, "screenshot%03d.png", n);
        return home.user_folder() + name;
    }
    // Starts the game without a track and waits until the main menu takes keys.
    void start_to_main_menu(GameProcess* game) {
        std::filesystem::remove(home.user_folder() + "lastlog.txt");
        ASSERT_TRUE(game->start(game_dir() + "/vantrel", {"--print-orientation"},
                                home.environment(game_dir(), x.display)));
        ASSERT_TRUE(game->pump(60, [&] {
            return home.log().find("Entering the main loop") != std::string::npos;
        })) << home.log();
        // The window takes the keyboard; on a loaded machine a key sent sooner can be lost.
        game->pump(2.0, [] { return false; });
    }
    // Key presses a tenth of a second apart, so a page change never swallows the next key.
    void keys(GameProcess* game, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            ASSERT_TRUE(send_keys(x.display, "key " + name)) << name;
            game->pump(0.1, [] { return false; });
        }
    }
    // Text typed into the focused field, one character a tenth of a second.
    void type(GameProcess* game, const std::string& text) {
        for (char c : text) {
            ASSERT_TRUE(send_keys(x.display, "type '" + std::string(1, c) + "'")) << c;
            game->pump(0.1, [] { return false; });
        }
    }
    // From a race just started (its frames in the output after `from`): waits for the grid,
    // holds the throttle from before the drop and lets go 6 s after the latest drop; the bike
    // stayed behind its gate until it fell, then rode more than 20 ft from the grid.
    void ride_off_the_gate(GameProcess* game, size_t from) {
        auto race_eyes = [&] { return eye_positions(game->result.out.substr(from)); };
        ASSERT_TRUE(game->pump(90, [&] { return race_eyes().size() > 10; })) << home.log();
        game->pump(0.5, [] { return false; });
        const Eye grid = race_eyes().back();
        ASSERT_LT(grid.t, 12.9) << "the race clock ran past the earliest gate drop while loading";
        ASSERT_TRUE(send_keys(x.display, "keydown x"));
        // The gate drops 13 to 15 s into the race: 6 s after the latest drop the bike is away.
        bool clocked = game->pump(120, [&] {
            std::vector<Eye> eyes = race_eyes();
            return !eyes.empty() && eyes.back().t >= 21.0;
        });
        ASSERT_TRUE(send_keys(x.display, "keyup x"));
        ASSERT_TRUE(clocked) << "the race clock stood still";
        std::vector<Eye> eyes = race_eyes();
        const Eye& last = eyes.back();
        EXPECT_GT(last.y, grid.y - 20.0) << "the rider fell through the ground";
        EXPECT_GT(hypot(last.x - grid.x, last.z - grid.z), 20.0)
            << "the bike stayed at the gate; race time " << last.t;
        for (const Eye& e : eyes) {
            if (e.t >= grid.t && e.t < 12.9) {
                EXPECT_LT(hypot(e.x - grid.x, e.z - grid.z), 5.0)
                    << "through the gate at t=" << e.t;
            }
        }
    }
    static std::vector<std::string> repeat(const char* name, int n) {
        return std::vector<std::string>((size_t)n, name);
    }
    bool take_screenshot(GameProcess* game, int n) {
        if (!send_keys(x.display, "key s")) return false;
        std::string name = screenshot(n).substr(home.user_folder().size());
        return game->pump(20, [&] { return home.log().find(name) != std::string::npos; });
    }
    // Main menu: "Quit" (the last of nine items), then any key but Esc on the quit page.
    GameResult quit_from_main_menu(GameProcess* game) {
        keys(game, repeat("Down", 8));
        keys(game, {"Return"});
        game->pump(1.0, [] { return false; }); // a slow frame must not swallow the next key
        keys(game, {"Return"});
        return game->finish(60);
    }
};
