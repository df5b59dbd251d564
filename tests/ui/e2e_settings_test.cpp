// The settings file across runs of the whole program: what one run reads comes back in the
// file it writes at shutdown, and a settings file with a size no window can have still starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

class E2eSettings : public ::testing::Test {
  protected:
    OwnXServer x;
    TemporaryHome home;
    void SetUp() override {
        ASSERT_FALSE(game_dir().empty());
        ASSERT_TRUE(std::filesystem::exists(game_dir() + "/vantrel"));
        ASSERT_TRUE(x.start());
    }
    std::string config_path() const { return home.user_folder() + "config"; }
    // One run that reaches the main loop and is closed as a player's desktop would close it.
    GameResult run_until_looping() {
        std::filesystem::remove(home.user_folder() + "lastlog.txt");
        GameProcess game;
        EXPECT_TRUE(game.start(game_dir() + "/vantrel", {"--lock-fps", "32"},
                               home.environment(game_dir(), x.display)));
        bool looping = game.pump(
            60, [&] { return home.log().find("Entering the main loop") != std::string::npos; });
        EXPECT_TRUE(looping) << home.log() << game.result.err;
        game.pump(0.5, [] { return false; });
        kill(game.pid, SIGTERM);
        return game.finish(30);
    }
};

TEST_F(E2eSettings, SettingsReadAtStartAreWrittenBackAtShutdown) {
    std::string history(127, 'h');
    write_whole_file(config_path(), "video_mode=Windowed\nxres=320\nyres=240\nfov=95\n"
                                    "skill=Expert\nslot00=Robot\nthrottle_key=(k)a\n"
                                    "message_lines=5000\nmap_scale=nan\nserver_name_hist02=" +
                                        history + "\r\n");
    GameResult r = run_until_looping();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string text = read_whole_file(config_path());
    for (const char* line :
         {"xres=320\n", "yres=240\n", "video_mode=Windowed\n", "fov=95.000000\n", "skill=Expert\n",
          "slot00=Robot\n", "slot19=Human\n", "throttle_key=(k)a\n", "message_lines=1000\n",
          "map_scale=1.000000\n", "render_texture=Software\n", "ground_texture_dim=64x64\n",
          "texture_compress=No\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_NE(text.find("server_name_hist02=" + history + "\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home.user_folder() + "config.new"));
    // The next start reads what this one wrote.
    r = run_until_looping();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_whole_file(config_path()), text);
}

TEST_F(E2eSettings, WindowSizeNoWindowCanHaveFallsBack) {
    write_whole_file(config_path(), "video_mode=Windowed\nxres=0\nyres=99999\n");
    GameResult r = run_until_looping();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string log = home.log();
    EXPECT_NE(log.find("xres=0 is no window size; using 640"), std::string::npos) << log;
    EXPECT_NE(log.find("yres=99999 is no window size; using 480"), std::string::npos) << log;
    std::string text = read_whole_file(config_path());
    EXPECT_NE(text.find("xres=640\nyres=480\n"), std::string::npos) << text;
}

} // namespace
