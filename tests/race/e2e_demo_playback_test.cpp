// A demo named on the command line, as a player starts one: the game loads the demo's track and
// replays its rider, whose view moves the way the recording moves him.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "race_test_support.h"

namespace {

void put32(std::string* out, uint32_t v) {
    for (int k = 0; k < 4; k++) out->push_back((char)(uint8_t)(v >> (8 * k)));
}

// A robot's packed pose on the grid of the default track, made headless.
class GridPose : public GeneratedTrackTest {
  public:
    PackedRiderState pose = {};
    std::string model;
    void make() {
        load_generated("rabbithill");
        LineupEntry lineup[RIDER_SLOTS] = {};
        lineup[0] = LINEUP_ROBOT;
        restart_race(lineup, 0, 0, 0, 3, 1);
        bike_pack_state(slot_bike[0], &pose);
        model = bike_get_model_name(slot_bike[0]);
        unload_generated();
    }
};

// Ten seconds of one rider gliding along +x from the grid pose, a block every 16 ticks.
std::string gliding_demo(const PackedRiderState& pose, const std::string& model) {
    std::string file = "VT06 1 0 3 1792\nrabbithill\n" + model + "||||\n7\nGlider\n\n";
    uint32_t x0 = pose.bytes[0] | pose.bytes[1] << 8 | pose.bytes[2] << 16;
    uint32_t previous = 0;
    for (int32_t block = 0; block <= 10 * 128; block += 16) {
        put32(&file, (4 * 44) ^ previous);
        put32(&file, (uint32_t)block);
        file.push_back(1);
        for (int32_t t = block - 12; t <= block; t += 4) {
            PackedRiderState s = pose;
            uint32_t x = x0 + (uint32_t)(t < 0 ? 0 : t) * 2000;
            if (x > 0xffffff) x = 0xffffff;
            for (int k = 0; k < 3; k++) s.bytes[k] = (uint8_t)(x >> (8 * k));
            file.push_back(0);
            put32(&file, (uint32_t)(t < 0 ? 0 : t));
            file.append((const char*)s.bytes, PACKED_STATE_BYTES);
        }
        previous = 4 * 44;
    }
    return file;
}

TEST(E2eDemoPlayback, DemoOnTheCommandLineReplaysItsRiderOnItsTrack) {
    ASSERT_FALSE(game_dir().empty());
    ASSERT_EQ(missing_race_data(), "") << "the generated data lacks what a race needs";
    GridPose grid;
    ASSERT_NO_FATAL_FAILURE(grid.make());
    OwnXServer x;
    ASSERT_TRUE(x.start("640x480x24"));
    TemporaryHome home;
    write_whole_file(home.user_folder() + "config", "video_mode=Windowed\nxres=640\nyres=480\n");
    std::string demo = home.user_folder() + "demos/glide.vtdemo";
    std::filesystem::create_directories(home.user_folder() + "demos");
    write_whole_file(demo, gliding_demo(grid.pose, grid.model));

    GameProcess game;
    ASSERT_TRUE(game.start(game_dir() + "/vantrel", {demo, "--print-orientation"},
                           home.environment(game_dir(), x.display)));
    ASSERT_TRUE(game.pump(60, [&] {
        return home.log().find("Entering the main loop") != std::string::npos;
    })) << home.log();
    size_t from = game.result.out.size();
    game.pump(4.0, [] { return false; });
    std::vector<Eye> eyes = eye_positions(game.result.out.substr(from));
    kill(game.pid, SIGTERM);
    GameResult r = game.finish(60);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string log = home.log();
    EXPECT_EQ(log.find("is not installed"), std::string::npos) << log;
    EXPECT_EQ(log.find("has no readable header"), std::string::npos) << log;
    ASSERT_GE(eyes.size(), 4u) << log;
    // The view follows the glider along +x (2000 steps of the field every tick) and no other way.
    EXPECT_GT(eyes.back().x - eyes.front().x, 5.0);
    EXPECT_LT(fabs(eyes.back().z - eyes.front().z), 2.0);
}

} // namespace
