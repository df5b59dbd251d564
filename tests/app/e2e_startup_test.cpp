// The whole program as a player starts it: the built game on a data tree, in an X server of its
// own, with a temporary home; its exit status, its messages and its log.
#include <algorithm>
#include <gtest/gtest.h>
#include <math.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_process.h"

namespace {

std::string game_dir() {
    const char* dir = getenv("VT_GAME_DIR");
    return dir ? dir : "";
}

std::string game_program() {
    return game_dir() + "/vantrel";
}

// A data tree holding the genuine game-data archive and, when asked, one track folder: the
// default track when the build generates it, else a folder that only looks like a track.
std::string make_data_tree(const TemporaryHome& home, bool with_track) {
    std::string tree = home.base + "/data/";
    std::filesystem::create_directories(tree);
    std::filesystem::create_symlink(game_dir() + "/zzzz.saf", tree + "zzzz.saf");
    if (with_track) {
        if (std::filesystem::exists(game_dir() + "/rabbithill/terrain.hf")) return game_dir();
        write_whole_file(tree + "rabbithill/terrain.hf", "");
        write_whole_file(tree + "rabbithill/desc", "Rabbit Hill\n");
    }
    return tree;
}

// The order of the log lines the start-up and shutdown write, each found after the one before.
void expect_in_order(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "\"" << line << "\" missing after offset " << at;
        if (found != std::string::npos) at = found + line.size();
    }
}

class E2eStartup : public ::testing::Test {
  protected:
    OwnXServer x;
    TemporaryHome home;
    void SetUp() override {
        ASSERT_FALSE(game_dir().empty());
        ASSERT_TRUE(std::filesystem::exists(game_program()));
        ASSERT_TRUE(x.start());
    }
    GameResult run(const std::string& vt_home, const std::vector<std::string>& args) {
        GameProcess game;
        EXPECT_TRUE(game.start(game_program(), args, home.environment(vt_home, x.display)));
        return game.finish(60);
    }
};

TEST_F(E2eStartup, MissingGameDataIsAMessageAndAFailure) {
    std::string empty = home.base + "/empty";
    std::filesystem::create_directories(empty);
    GameResult r = run(empty, {});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find("Problem starting Vantrel: Can't find game data"), std::string::npos)
        << r.err;
}

TEST_F(E2eStartup, NoTracksEndsBeforeAnyWindow) {
    GameResult r = run(make_data_tree(home, false), {"--track", "rabbithill"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("No tracks found\n"), std::string::npos) << r.err;
    EXPECT_EQ(home.log().find("Creating window"), std::string::npos);
}

TEST_F(E2eStartup, CommandLineErrorsEndWithStatusOne) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--nonsense"}, "bad option '--nonsense'\n"},
        {{"--lock-fps", "fast"}, "Bad arg for --lock-fps\n"},
        {{"one.vtdemo", "two.vtdemo"}, "Too many files!\n"},
    };
    std::string tree = make_data_tree(home, true);
    for (const Case& c : cases) {
        GameResult r = run(tree, c.args);
        EXPECT_EQ(r.exit_code, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(E2eStartup, AnAudioFileThatCannotBeOpenedIsAFailure) {
    // A folder of that name: there is no file to write.
    std::filesystem::create_directories(home.base + "/sound.raw");
    GameResult r = run(make_data_tree(home, true), {"--record-audio", home.base + "/sound.raw"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("to record audio"), std::string::npos) << r.err;
}

// The start-up and shutdown steps as the log names them, in their order.
const std::vector<std::string> start_and_shutdown_steps = {
    "Vantrel version ",       "Creating window",      "GL_VENDOR: ",
    "GL_RENDERER: ",          "GL_VERSION: ",         "GL_EXTENSIONS: ",
    "Entering the main loop", "Freeing memory (1)",   "Closing input devices",
    "Closing audio",          "Writing config files", "Freeing memory (2)",
    "Freeing memory (3)",     "Freeing file list",    "Freeing memory (4)",
    "Deleting textures",      "Deleting models",      "Deleting OpenGL context"};

TEST_F(E2eStartup, TheCloseSignalsShutDownInOrder) {
    std::string tree = make_data_tree(home, true);
    // A windowed mode for the settings file to give, once it is read.
    write_whole_file(home.user_folder() + "config", "xres=320\nyres=240\nvideo_mode=Windowed\n");
    for (int signal_number : {SIGTERM, SIGINT}) {
        std::filesystem::remove(home.user_folder() + "lastlog.txt");
        GameProcess game;
        ASSERT_TRUE(game.start(game_program(), {"--track", "rabbithill", "--lock-fps", "32"},
                               home.environment(tree, x.display)));
        bool looping = game.pump(
            60, [&] { return home.log().find("Entering the main loop") != std::string::npos; });
        ASSERT_TRUE(looping) << home.log() << game.result.err;
        // Some frames of the loop before the close request.
        game.pump(0.5, [] { return false; });
        kill(game.pid, signal_number);
        GameResult r = game.finish(30);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0) << strsignal(r.signal);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::string log = home.log();
        expect_in_order(log, start_and_shutdown_steps);
        EXPECT_NE(log.find("Window shutdown complete"), std::string::npos) << log;
    }
}

// Frames of a P6 stream, each "P6\n<w> <h>\n255\n" and w * h * 3 bytes; -1 when malformed.
int count_ppm_frames(const std::string& bytes, int* width, int* height) {
    size_t at = 0;
    int frames = 0;
    while (at < bytes.size()) {
        int w = 0, h = 0, consumed = 0;
        if (sscanf(bytes.c_str() + at, "P6\n%d %d\n255\n%n", &w, &h, &consumed) != 2 ||
            consumed == 0 || w <= 0 || h <= 0)
            return -1;
        at += (size_t)consumed + (size_t)w * h * 3;
        if (at > bytes.size()) return -1;
        *width = w;
        *height = h;
        frames++;
    }
    return frames;
}

// Both recorders on one run; what they write is whole frames and whole tick blocks, the same
// on two runs. (The title screen steps no ticks and records no frames: until a race runs at
// start-up both stay empty.)
TEST_F(E2eStartup, RecordingsAreWholeFramesAndWholeTickBlocks) {
    std::string tree = make_data_tree(home, true);
    std::string audio[2];
    for (int run = 0; run < 2; run++) {
        std::string sound = home.base + "/sound" + std::to_string(run) + ".raw";
        GameProcess game;
        ASSERT_TRUE(game.start(game_program(),
                               {"--track", "rabbithill", "--lock-fps", "32", "--record-video",
                                "--record-audio", sound},
                               home.environment(tree, x.display)));
        ASSERT_TRUE(game.pump(
            60, [&] { return home.log().find("Entering the main loop") != std::string::npos; }));
        game.pump(1.0, [] { return false; });
        kill(game.pid, SIGTERM);
        GameResult r = game.finish(30);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        int width = 0, height = 0;
        EXPECT_GE(count_ppm_frames(r.out, &width, &height), 0) << "malformed video stream";
        ASSERT_TRUE(std::filesystem::exists(sound));
        audio[run] = read_whole_file(sound);
        EXPECT_EQ(audio[run].size() % 1380, 0u);
    }
    // A race runs now, so how many blocks a run records depends on when SIGTERM arrives; the
    // blocks both runs recorded are the same.
    size_t common = std::min(audio[0].size(), audio[1].size());
    EXPECT_TRUE(audio[0].compare(0, common, audio[1], 0, common) == 0);
}

// The value of a "key=value" line of a settings file, NaN when the key is missing.
double config_number(const std::string& config, const std::string& key) {
    size_t at = config.find("\n" + key + "=");
    if (at == std::string::npos) return NAN;
    return atof(config.c_str() + at + key.size() + 2);
}

// A first start has no settings file: the game rides the default stability level's own values
// and writes them, not the setup's static starting numbers.
TEST_F(E2eStartup, AFirstStartSavesTheDefaultStabilityLevelsValues) {
    std::filesystem::remove(home.user_folder() + "config");
    GameProcess game;
    ASSERT_TRUE(game.start(game_program(), {"--lock-fps", "32"},
                           home.environment(make_data_tree(home, true), x.display)));
    ASSERT_TRUE(game.pump(
        60, [&] { return home.log().find("Entering the main loop") != std::string::npos; }))
        << home.log() << game.result.err;
    kill(game.pid, SIGTERM);
    GameResult r = game.finish(30);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string config = "\n" + read_whole_file(home.user_folder() + "config");
    struct Expected {
        const char* key;
        double value;
    } expected[] = {{"stability", 100},       {"roll_damping", 80},       {"roll_limit_factor", 32},
                    {"steering_damping", 60}, {"direct_steering", 0.125}, {"restricted_lock", 1}};
    for (const Expected& e : expected)
        EXPECT_DOUBLE_EQ(config_number(config, e.key), e.value) << e.key << "\n" << config;
}

} // namespace
