// The player's own rider as a player makes him: a 250, a name and a number chosen on the Bike
// Setup page with real keys, then a recorded New Race. The demo's header describes the player's
// slot with them, and the pitboard in a screenshot shows the typed number where the race before
// showed the new player's 999.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_menu_driver.h"

namespace {

class E2eBikeSetupRace : public E2eMenuDriver {
  protected:
    // Main menu -> "Bike Setup": model typed into the "Bike" choice, the name and the number
    // cleared and typed, back to the main menu.
    void choose_rider(GameProcess* game, const std::string& model, const std::string& name,
                      const std::string& number) {
        keys(game, repeat("Down", 5));
        keys(game, {"Return"});
        game->pump(1.0, [] { return false; });
        keys(game, repeat("Down", 3));
        type(game, model);
        keys(game, {"Down"});
        keys(game, repeat("BackSpace", 63));
        type(game, name);
        keys(game, {"Down", "End"});
        keys(game, repeat("BackSpace", 3));
        type(game, number);
        keys(game, repeat("Up", 5));
        keys(game, {"Return"});
        game->pump(1.0, [] { return false; });
    }
    // Waits until the race just started draws the rider's view, then a second more.
    bool wait_for_race(GameProcess* game, size_t from) {
        auto race_eyes = [&] { return eye_positions(game->result.out.substr(from)); };
        if (!game->pump(90, [&] { return race_eyes().size() > 10; })) return false;
        game->pump(1.0, [] { return false; });
        return true;
    }
    // Main menu -> "New Race": "Record Demo" No -> Yes, then "Start". Returns where the race's
    // output begins.
    size_t start_recorded_race(GameProcess* game) {
        keys(game, {"Return"});
        game->pump(1.0, [] { return false; });
        keys(game, repeat("Down", 3));
        keys(game, {"Right", "Up", "Up"});
        size_t before = game->result.out.size();
        keys(game, {"Return"});
        return before;
    }
};

// The rider described for each slot in a demo's header: model, number and name.
struct DemoRider {
    std::string model, number, name;
};
static std::vector<DemoRider> demo_riders(const std::string& demo) {
    std::vector<DemoRider> riders;
    std::istringstream in(demo);
    std::string magic, track, line;
    int count = 0;
    if (!std::getline(in, magic) || sscanf(magic.c_str(), "VT06 %d", &count) != 1) return riders;
    std::getline(in, track);
    for (int i = 0; i < count; i++) {
        DemoRider r;
        std::string empty;
        if (!std::getline(in, line) || !std::getline(in, r.number) || !std::getline(in, r.name) ||
            !std::getline(in, empty))
            break;
        r.model = line.substr(0, line.find('|'));
        riders.push_back(r);
    }
    return riders;
}

TEST_F(E2eBikeSetupRace, ChosenRiderReachesTheDemoAndThePitboard) {
    ASSERT_EQ(missing_race_data(), "") << "the generated data lacks what a race needs";
    write_whole_file(config_path(), "video_mode=Windowed\nxres=640\nyres=480\n");
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(start_to_main_menu(&game));

    // A first race with the rider as a new player has him: number 999.
    keys(&game, {"Return"});
    game.pump(1.0, [] { return false; });
    keys(&game, {"Down"});
    size_t from = game.result.out.size();
    keys(&game, {"Return"});
    ASSERT_TRUE(wait_for_race(&game, from));
    ASSERT_TRUE(take_screenshot(&game, 1)) << home.log();

    // Esc opens the main menu over the race; the rider is made on the Bike Setup page.
    keys(&game, {"Escape"});
    game.pump(1.0, [] { return false; });
    ASSERT_NO_FATAL_FAILURE(choose_rider(&game, "250uxf", "Ann Tester", "42"));
    from = start_recorded_race(&game);
    ASSERT_TRUE(wait_for_race(&game, from));
    ASSERT_TRUE(take_screenshot(&game, 2)) << home.log();
    hold_key(x.display, "x", 3.0, &game);
    keys(&game, {"Escape"});
    game.pump(2.0, [] { return false; });
    GameResult r = quit_from_main_menu(&game);
    EXPECT_FALSE(r.timed_out) << home.log();
    EXPECT_EQ(r.exit_code, 0) << r.err;

    // The player's slot, and only his, is described with what he chose; nobody is the default.
    std::vector<DemoRider> riders =
        demo_riders(read_whole_file(home.user_folder() + "demos/default.vtdemo"));
    ASSERT_GT(riders.size(), 1u);
    int players = 0;
    for (const DemoRider& rider : riders) {
        EXPECT_NE(rider.name, "Ned Roostly");
        EXPECT_NE(rider.number, "999");
        if (rider.name != "Ann Tester") continue;
        players++;
        EXPECT_EQ(rider.model, "250uxf(2017)");
        EXPECT_EQ(rider.number, "42");
    }
    EXPECT_EQ(players, 1);

    // The pitboard's number line (the HUD's top left box) shows the new number: the same rider
    // slot on the same grid, the rows differ only where "999" became "42".
    Picture first, second;
    ASSERT_TRUE(read_picture(screenshot(1), &first));
    ASSERT_TRUE(read_picture(screenshot(2), &second));
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(second.width, 640);
    size_t changed = 0;
    for (int32_t y = 364; y < 384; y++)
        for (int32_t x = 5; x < 145; x++) {
            size_t i = ((size_t)y * 640 + x) * 3;
            int d = abs(first.rgb[i] - second.rgb[i]) + abs(first.rgb[i + 1] - second.rgb[i + 1]) +
                    abs(first.rgb[i + 2] - second.rgb[i + 2]);
            if (d > 96) changed++;
        }
    EXPECT_GT(changed, 20u) << "the pitboard still shows the number of the first race";
}

} // namespace
