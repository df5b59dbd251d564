// The console's command lines: what each changes and prints, how the words match, what bad
// arguments and unknown commands give, and the numbers that are refused.
#include <math.h>

#include "console_test_support.h"

namespace {

// One command line and its expected effect. The taken field is what run_console_line returns, 0
// for a line it refuses. A refused line can still print something, as /namedemo does.
struct CommandCase {
    const char* line;
    int taken;
    const char* printed; // every line printed, joined by "|"
    const char* setting; // a setting to check afterwards, or NULL
    double value;
};

// Cases that start from the default settings. Matching differs by command: fov takes whatever
// follows its name, so "/fov90" works and "/fovea" gets the usage text, while "/messagelines12"
// and "/togglefps now" are refused. Numbers out of range are clamped, as 500 to 170 for fov, and a
// missing number leaves the setting as it was. For nan, fov prints its usage and mapscale falls
// back to 1. Case matters, so "/FOV 90" is unknown.
const CommandCase command_cases[] = {
    {"/fov 90", 1, "fov set", "fov", 90},
    {"/fov90", 1, "fov set", "fov", 90},
    {"\\fov 90", 1, "fov set", "fov", 90},
    {"/fov 500", 1, "fov set", "fov", 170},
    {"/fovea", 1, "Usage: fov <degrees>", "fov", 110},
    {"/fov nan", 1, "Usage: fov <degrees>", "fov", 110},
    {"/fov -inf", 1, "Usage: fov <degrees>", "fov", 110},
    {"/togglefps", 1, "FPS display ON", "draw_fps", 1},
    {"/togglefps now", 0, "", "draw_fps", 0},
    {"/toggleping", 1, "Ping display OFF", "draw_ping", 0},
    {"/toggletime", 1, "Time display ON", "draw_time", 1},
    {"/togglespeed", 1, "Speed display ON", "draw_speed", 1},
    {"/togglespy", 1, "Spy mode ON", "spy", 1},
    {"/messagelines 12", 1, "Maximum showing messages is now 12", "message_lines", 12},
    {"/  messagelines   7", 1, "Maximum showing messages is now 7", "message_lines", 7},
    {"/messagelines 5000", 1, "Maximum showing messages is now 1000", "message_lines", 1000},
    {"/messagelines", 1, "Maximum showing messages is now 5", "message_lines", 5},
    {"/messagelines12", 0, "", "message_lines", 5},
    {"/demobackups 3", 1, "Now keeping 3 demo backups", "demo_backups", 3},
    {"/mapscale 2.5", 1, "Map scale set to 2.500000", "map_scale", 2.5},
    {"/mapscale 20", 1, "Map scale set to 8.000000", "map_scale", 8},
    {"/mapscale nan", 1, "Map scale set to 1.000000", "map_scale", 1},
    {"/bbopt 12", 1, "Billboard optimization window is now 12", "billboard_optimize_lookahead", 12},
    {"/bbopt", 1, "Billboard optimization window is now 8", "billboard_optimize_lookahead", 8},
    {"/forcereload", 1, "Track will be reloaded on next restart", NULL, 0},
    {"/clearkeys", 1, "Keyframes cleared", NULL, 0},
    {"/renderstats", 1, "", NULL, 0},
    {"/fpshist", 1, "128=0 64=0 32=0 16=0 8=0 4=0 2=0 1=0 ", NULL, 0},
    {"/nosuchcommand", 0, "", NULL, 0},
    {"/", 0, "", NULL, 0},
    {"/FOV 90", 0, "", "fov", 110},
    // Without a rider in the followed slot these do nothing.
    {"/pipe 1 2 3", 0, "", NULL, 0},
    {"/camangle 10 20", 0, "", NULL, 0},
    {"/namedemo race", 0, "Not currently recording a demo", NULL, 0},
};

TEST_F(ConsoleTest, CommandLinesChangeSettingsAndPrint) {
    for (const CommandCase& c : command_cases) {
        // The reset puts the settings and the printed lines back, so no case depends on the one
        // before it.
        reset_console_for_test();
        EXPECT_EQ(run_console_line(c.line), c.taken) << c.line;
        EXPECT_EQ(printed_text(), c.printed) << c.line;
        if (c.setting) {
            EXPECT_DOUBLE_EQ(get_setting_number(c.setting), c.value) << c.line;
        }
    }
}

TEST_F(ConsoleTest, TogglesSwitchBackAndForth) {
    struct Toggle {
        const char* line;
        int32_t* flag;
        const char* name;
    } toggles[] = {
        {"/togglegraph", &telemetry_on, "Suspension graph"},
        {"/togglekeycam", &keycam_mode, "Keycam mode"},
        {"/togglespy", &spy_setting, "Spy mode"},
    };
    for (const Toggle& t : toggles) {
        *t.flag = 7; // anything but 0 turns off
        // The mark makes printed_text start here, so the text checked below holds just the two
        // lines of this toggle, for example "Spy mode OFF|Spy mode ON".
        mark_console();
        EXPECT_EQ(run_console_line(t.line), 1);
        EXPECT_EQ(*t.flag, 0) << t.line;
        EXPECT_EQ(run_console_line(t.line), 1);
        EXPECT_EQ(*t.flag, 1) << t.line;
        EXPECT_EQ(printed_text(), std::string(t.name) + " OFF|" + t.name + " ON");
    }
}

TEST_F(ConsoleTest, ForceReloadAndRenderStatsSetTheirFlags) {
    // The flag is cleared first, so that a 1 afterwards can only come from the command.
    command_line_options.draw_render_stats = 0;
    run_console_line("/forcereload");
    run_console_line("/renderstats");
    EXPECT_EQ(track_reload_requested, 1);
    EXPECT_EQ(command_line_options.draw_render_stats, 1);
}

TEST_F(ConsoleTest, FrameHistogramIsPrintedAndCleared) {
    // Different counts in the buckets show that each one is printed beside its own label. Bucket 0
    // belongs to 128 and the label halves with each bucket, down to 1 for the eighth.
    for (int32_t i = 0; i < ADVANCE_HISTOGRAM_BUCKETS; i++) frame_clock.histogram[i] = i + 1;
    EXPECT_EQ(run_console_line("/fpshist"), 1);
    EXPECT_EQ(printed_text(), "128=1 64=2 32=3 16=4 8=5 4=6 2=7 1=8 ");
    // Printing empties the buckets, so the next /fpshist counts from that moment on.
    for (int32_t i = 0; i < ADVANCE_HISTOGRAM_BUCKETS; i++) EXPECT_EQ(frame_clock.histogram[i], 0);
}

TEST_F(ConsoleTest, DemoNameTakesTheFirstWordWithItsEnding) {
    // Leading blanks are skipped and the name ends at the next blank. The ending is added unless
    // the word already has it, and that comparison minds case, so "a.VTDEMO" gets a second one.
    struct {
        const char* text;
        int good;
        const char* name;
    } cases[] = {
        {" final lap", 1, "final.vtdemo"},
        {"\tkept.vtdemo more", 1, "kept.vtdemo"},
        {"a.VTDEMO", 1, "a.VTDEMO.vtdemo"},
    };
    for (const auto& c : cases) {
        char name[1024];
        EXPECT_EQ(demo_name_from_text(c.text, name, sizeof name), c.good) << c.text;
        EXPECT_STREQ(name, c.name);
    }
    char name[1024];
    // The limit is the buffer: 1016 characters, 7 for ".vtdemo" and the terminator fill its 1024
    // bytes exactly. One more character and the name is refused rather than cut.
    std::string longest(1016, 'n'), too_long(1017, 'n');
    EXPECT_EQ(demo_name_from_text(longest.c_str(), name, sizeof name), 1);
    EXPECT_EQ(std::string(name), longest + ".vtdemo");
    EXPECT_EQ(demo_name_from_text(too_long.c_str(), name, sizeof name), 0);
}

TEST_F(ConsoleTest, TimeTrialHasNoDemoToName) {
    time_trial_mode = 1;
    EXPECT_EQ(run_console_line("/namedemo x"), 0);
    // The player sees the same message as when no demo is being recorded.
    EXPECT_EQ(printed_text(), "Not currently recording a demo");
}

TEST_F(ConsoleTest, SetupNamesAreTrimmedAndBounded) {
    char name[1024];
    // Blanks and line ends are trimmed from both ends, while the space inside the name stays.
    EXPECT_EQ(setup_file_name("  my setup \r\n", name, sizeof name), 1);
    EXPECT_STREQ(name, "@setups/my setup");
    // The prefix "@setups/" takes 8 bytes, so 1016 characters and the terminator need 1025, one
    // more than the buffer has.
    std::string long_name(1016, 's');
    EXPECT_EQ(setup_file_name(long_name.c_str(), name, sizeof name), 0);
}

// ---- Chat -------------------------------------------------------------------------------------

TEST_F(ConsoleTest, ChatIsHeldToOneLineEveryTwoSeconds) {
    game_clock_total = 10.0;
    // Chat without a connection still counts as taken, so this line starts the two-second wait.
    EXPECT_EQ(run_console_line("hello"), 1);
    EXPECT_EQ(printed_text(), "Not connected to server");
    struct {
        double clock;
        int taken;
    } later[] = {{11.5, 0}, {12.0, 0}, {12.01, 1}, {13.0, 0}, {14.5, 1}};
    for (const auto& l : later) {
        game_clock_total = l.clock;
        mark_console();
        EXPECT_EQ(run_console_line("again"), l.taken) << l.clock;
        EXPECT_EQ(printed_text(), l.taken ? "Not connected to server" : "No one likes a spammer");
    }
    EXPECT_TRUE(queued_messages.empty());
}

TEST_F(ConsoleTest, ChatGoesToTheServerCutToOnePayload) {
    test_server_online = 1;
    std::string line(600, 'x');
    // The repeating alphabet makes the text differ from place to place, so a cut at the wrong end
    // or a shifted copy would fail the comparison.
    for (size_t i = 0; i < line.size(); i++) line[i] = (char)('a' + i % 26);
    EXPECT_EQ(run_console_line(line.c_str()), 1);
    // Once the line goes to the server, nothing is printed locally.
    EXPECT_EQ(printed_text(), "");
    ASSERT_EQ(queued_messages.size(), 1u);
    EXPECT_EQ(queued_messages[0].subtype, 19);
    EXPECT_EQ(queued_messages[0].payload, line.substr(0, 466));
    // Three seconds take the clock past the chat wait. The short line then shows that a payload is
    // as long as its text, with nothing left over from the long one.
    game_clock_total += 3.0;
    EXPECT_EQ(run_console_line("short"), 1);
    ASSERT_EQ(queued_messages.size(), 2u);
    EXPECT_EQ(queued_messages[1].payload, "short");
}

TEST_F(ConsoleTest, CommandsAreNotChat) {
    test_server_online = 1;
    run_console_line("/fov 100");
    // A line that starts with a slash or backslash is kept from the server even when the command
    // is unknown, so a mistyped command is not shown as chat.
    run_console_line("\\nosuchcommand");
    EXPECT_TRUE(queued_messages.empty());
    // The clock has not moved since the commands ran, so this also shows that they do not start
    // the chat wait.
    EXPECT_EQ(run_console_line("first chat"), 1);
    EXPECT_EQ(queued_messages.size(), 1u);
}

} // namespace
