// The option matcher and the option loop, as tables of command lines.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/app_internal.h"
#include "test_settings.h"

namespace {

// Owns the strings of one command line and offers them as a C argv. The entries in pointers lead
// into the strings in texts, so texts must stay unchanged after construction and the Argv must
// outlive every cursor or option that still points into it. A copy would point into the strings of
// its source.
struct Argv {
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    explicit Argv(std::vector<std::string> args) : texts(std::move(args)) {
        // The program name takes index 0, so the arguments under test start at 1. It has to go in
        // before the pointers are collected, because the insertion moves the strings already
        // there.
        texts.insert(texts.begin(), "vantrel");
        for (std::string& t : texts) pointers.push_back(t.data());
        // Closes the array with null as main's argv is closed. argc() counts texts, so the null
        // stays out of it: {"--warp"} gives an argc of 2 and three pointers.
        pointers.push_back(nullptr);
    }
    int argc() const { return (int)texts.size(); }
    char** argv() { return pointers.data(); }
};

// One call of the matcher on a fresh cursor, with the cursor's state afterwards. remaining_after
// leaves the program name out: of "--track dunes x" the option and its value are used up, so 1 is
// left.
struct MatchCase {
    std::vector<std::string> args;
    const char* name;
    bool takes_value;
    int matched;
    // Looked at only when the row matches and takes a value. An empty string and nullptr differ:
    // "--track=" gives an empty value, a final "--track" gives none.
    const char* value; // expected value; nullptr for none
    int remaining_after;
    // Becomes 1 when the search for a value option meets "--", which is then used up: of {"--",
    // "--track"} one argument remains.
    int ended_after;
};

TEST(OptionMatcher, MatchesFlagsAndBothValueForms) {
    const MatchCase cases[] = {
        {{"--warp"}, "--warp", false, 1, nullptr, 0, 0},
        {{"--warp=1"}, "--warp", false, 0, nullptr, 1, 0},
        {{"--warpx"}, "--warp", false, 0, nullptr, 1, 0},
        {{"--"}, "--warp", false, 0, nullptr, 1, 0}, // a flag never looks for "--"
        {{"--track", "dunes", "x"}, "--track", true, 1, "dunes", 1, 0},
        {{"--track=dunes", "x"}, "--track", true, 1, "dunes", 1, 0},
        {{"--track="}, "--track", true, 1, "", 0, 0},
        {{"--track"}, "--track", true, 1, nullptr, 0, 0}, // last argument: no value
        {{"--trackx=1"}, "--track", true, 0, nullptr, 1, 0},
        {{"--", "--track"}, "--track", true, 0, nullptr, 1, 1},
        {{"plain"}, "--track", true, 0, nullptr, 1, 0},
    };
    for (const MatchCase& c : cases) {
        Argv args(c.args);
        OptionCursor cursor;
        option_cursor_init(&cursor, args.argc(), args.argv());
        // A marker that no row expects, so a match that fails to write the value shows up even
        // where the expected value is null.
        const char* value = "untouched";
        // A null value pointer asks for a plain flag. That is why "--warp=1" is no match for
        // "--warp", while "--track=dunes" matches when a value is wanted.
        int matched = match_option(&cursor, c.name, c.takes_value ? &value : nullptr);
        std::string label = c.args[0] + " vs " + c.name;
        EXPECT_EQ(matched, c.matched) << label;
        if (c.matched && c.takes_value) {
            if (c.value)
                EXPECT_STREQ(value, c.value) << label;
            else
                EXPECT_EQ(value, nullptr) << label;
        }
        EXPECT_EQ(cursor.remaining, c.remaining_after) << label;
        EXPECT_EQ(cursor.ended, c.ended_after) << label;
    }
}

// The order of the two calls matters. The value option is asked for first because that search is
// what uses up "--" and ends the cursor. After that even the flag standing next in line is
// refused, and it stays counted as the one remaining argument.
TEST(OptionMatcher, EndedCursorMatchesNothing) {
    Argv args({"--", "--warp"});
    OptionCursor cursor;
    option_cursor_init(&cursor, args.argc(), args.argv());
    const char* value;
    EXPECT_EQ(match_option(&cursor, "--track", &value), 0);
    EXPECT_EQ(match_option(&cursor, "--warp", nullptr), 0);
    EXPECT_EQ(cursor.remaining, 1);
}

// One whole command line put through the loop. The error text is compared in full, newline
// included, so a row with "" also proves that nothing was printed.
struct LoopCase {
    std::vector<std::string> args;
    int status;
    const char* error; // what standard error must hold, "" for nothing
    // Runs on the options after the loop has returned. It is nullptr where the status and the
    // error text say enough; the lambdas capture nothing, so they convert to this plain function
    // pointer.
    void (*check)(const CommandLineOptions& o);
};

// Parses one command line from default options and returns the loop's status, with the captured
// standard error in *error. The parsed values are left in the global command_line_options for the
// caller to read.
int run_loop(std::vector<std::string> arguments, std::string* error) {
    // Without this a value set by an earlier row would still be there in the next one, and the
    // rows that expect defaults would depend on their order.
    reset_command_line_options();
    // Static, so the texts outlive this call and the caller can still read option strings. They
    // last until the next call, which frees them; on the first call the delete meets null and does
    // nothing.
    static Argv* args; // the options keep pointers into the arguments
    delete args;
    args = new Argv(std::move(arguments));
    OptionCursor cursor;
    option_cursor_init(&cursor, args->argc(), args->argv());
    // Googletest allows one capture of standard error at a time, so the matching GetCapturedStderr
    // has to run before the next row starts.
    testing::internal::CaptureStderr();
    int status = run_option_loop(&cursor);
    *error = testing::internal::GetCapturedStderr();
    return status;
}

TEST(OptionLoop, ValuesClampsAndErrors) {
    const LoopCase cases[] = {
        {{},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             // No arguments at all: these are the defaults that later rows build on, such as the
             // width of 640 that survives a missing or unreadable value.
             EXPECT_EQ(o.hud, 1);
             EXPECT_EQ(o.window_width, 640);
             EXPECT_FLOAT_EQ(o.chase_center[1], 2.52f);
         }},
        {{"--lod-scale=0"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_FLOAT_EQ(o.lod_scale, 1e-6f); }},
        {{"--lod-scale", "1e9"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_FLOAT_EQ(o.lod_scale, 1e6f); }},
        {{"--texture-detail", "9"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             // 9 is cut to the upper limit of 4, and the general detail also sets the one for the
             // ground.
             EXPECT_EQ(o.texture_detail, 4);
             EXPECT_EQ(o.ground_texture_detail, 4);
         }},
        {{"--ground-texture-detail=-3"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.ground_texture_detail, 0); }},
        {{"--fake-lag", "2500"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_DOUBLE_EQ(o.fake_lag, 1.0); }},
        {{"--fake-lag", "250"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_NEAR(o.fake_lag, 0.25, 1e-9); }},
        {{"--fake-loss=150", "--roostfrequency", "-5", "--erode", "400"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             // Three limits on one line: 150 falls to 100, -5 rises to 0 and 400 falls to 100. The
             // "-5" is taken as a value although it starts with a dash.
             EXPECT_EQ(o.fake_loss, 100);
             EXPECT_EQ(o.roost_frequency, 0);
             EXPECT_FLOAT_EQ(o.erode, 100.0f);
         }},
        {{"--texture-detail", "many"},
         OPTION_LOOP_FAILED,
         "Bad arg for --texture-detail\n",
         nullptr},
        {{"--lock-fps=fast"}, OPTION_LOOP_FAILED, "Bad arg for --lock-fps\n", nullptr},
        {{"--erode", "nan"}, OPTION_LOOP_FAILED, "Bad arg for --erode\n", nullptr},
        {{"--max-detail-distance", "far"},
         OPTION_LOOP_FAILED,
         "Bad arg for --max-detail-distance\n",
         nullptr},
        {{"--chase-center=1,2"}, OPTION_LOOP_FAILED, "Bad arg for --chase-center\n", nullptr},
        {{"--chase-center", "1,2,3.5"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_FLOAT_EQ(o.chase_center[2], 3.5f); }},
        // A checked option at the very end has no value to read: a bad argument.
        {{"--warp", "--detail"}, OPTION_LOOP_FAILED, "Bad arg for --detail\n", nullptr},
        // Unchecked and text options at the end are ignored.
        {{"--width"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.window_width, 640); }},
        {{"--track"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.track_name, nullptr); }},
        {{"--width", "wide", "--height=300"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             // The width is unchecked: "wide" is used up as its value, changes nothing and does
             // not stop the loop from reading the height.
             EXPECT_EQ(o.window_width, 640);
             EXPECT_EQ(o.window_height, 300);
         }},
        {{"--depth", "deep", "--draw-fps=1"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.colour_bits, 0);
             EXPECT_EQ(o.draw_fps, 1);
         }},
        {{"--track", "dunes"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_STREQ(o.track_name, "dunes"); }},
        {{"--track=dunes"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_STREQ(o.track_name, "dunes"); }},
        {{"--lock-fps", "32", "--record-audio", "out.raw"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             EXPECT_FLOAT_EQ(o.lock_rate, 32.0f);
             EXPECT_STREQ(o.record_audio, "out.raw");
         }},
        {{"--warp=1"}, OPTION_LOOP_FAILED, "bad option '--warp=1'\n", nullptr},
        {{"-x"}, OPTION_LOOP_FAILED, "bad option '-x'\n", nullptr},
        {{"--", "-x"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_STREQ(o.demo_file, "-x"); }},
        {{"--warp", "--"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             // A closing "--" with nothing behind it is no error and names no demo file.
             EXPECT_EQ(o.warp, 1);
             EXPECT_EQ(o.demo_file, nullptr);
         }},
        {{"race.vtdemo", "--warp"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             // A plain argument becomes the demo file without ending the options, so the flag
             // behind it still counts.
             EXPECT_STREQ(o.demo_file, "race.vtdemo");
             EXPECT_EQ(o.warp, 1);
         }},
        {{"a.vtdemo", "b.vtdemo"}, OPTION_LOOP_FAILED, "Too many files!\n", nullptr},
        {{"--bikes", "4"}, OPTION_LOOP_DONE, "--bikes doesn't do anything anymore\n", nullptr},
        {{"--hidden-hud", "--hidden-pause", "--nosound", "--super-debug"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.hud, 0);
             EXPECT_EQ(o.show_paused, 0);
             EXPECT_EQ(o.no_sound, 1);
             EXPECT_EQ(o.debug_level, 2);
         }},
        {{"--learn", "--nolearn"},
         OPTION_LOOP_DONE,
         "",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.learn, 0); }},
        {{"--warp", "--open-home"}, OPTION_LOOP_OPEN_HOME, "", nullptr},
    };
    for (const LoopCase& c : cases) {
        std::string label;
        // The rows have no names, so a failure is labelled with the joined arguments; the row
        // without arguments has an empty label.
        for (const std::string& a : c.args) label += a + " ";
        std::string error;
        EXPECT_EQ(run_loop(c.args, &error), c.status) << label;
        EXPECT_EQ(error, c.error) << label;
        if (c.check) c.check(command_line_options);
    }
}

// The history is a global list with the newest address first. Connecting puts the address in slot
// 0 and moves the others down by one.
TEST(OptionLoop, ConnectDropsTheTrackAndKeepsTheServerHistory) {
    TestTextSetting server_name{"server_name", ""};
    memset(server_history, 0, sizeof server_history);
    // Filling only the first and the last slot shows both ends of the move: slot 0 must reach slot
    // 1, and slot 15 must drop out.
    snprintf(server_history[0], sizeof server_history[0], "old.example");
    snprintf(server_history[15], sizeof server_history[15], "oldest.example");
    std::string error;
    ASSERT_EQ(run_loop({"--track", "dunes", "--connect", "vantrel:race.example:19800"}, &error),
              OPTION_LOOP_DONE);
    // The track came earlier on the same command line, and the later --connect takes it back.
    EXPECT_EQ(command_line_options.track_name, nullptr);
    // The leading "vantrel:" is cut off while the port stays, and the same shortened text goes
    // into the setting and the history.
    EXPECT_STREQ(command_line_options.server_address, "race.example:19800");
    EXPECT_STREQ(get_setting_text("server_name"), "race.example:19800");
    EXPECT_STREQ(server_history[0], "race.example:19800");
    EXPECT_STREQ(server_history[1], "old.example");
    EXPECT_STREQ(server_history[15], ""); // the last entry is lost, the empty 14th moves in
    EXPECT_EQ(server_history_cursor, -1);

    // The same address again is already first: the history stays.
    ASSERT_EQ(run_loop({"--connect=race.example:19800"}, &error), OPTION_LOOP_DONE);
    EXPECT_STREQ(server_history[0], "race.example:19800");
    // A second insertion would have put the repeated address here and pushed this one to slot 2.
    EXPECT_STREQ(server_history[1], "old.example");
}

} // namespace
