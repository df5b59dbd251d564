// The message routine: what reaches the log, what the ring keeps, and the overlay's count.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "child_process.h"
#include "core/core.h"
#include "log_text.h"
// Only to start the child's log afresh: the parent has logged already.
#include "platform/platform_internal.h"

namespace {

// Checks where a console message ends up: the log, the ring of lines and the overlay's counters.
// Log checks run the printing in a forked child, whose standard error serves as the log, and
// compare the text without its time prefixes. Ring and overlay checks print in the test process
// and read the shared globals, which are reset before each test.
struct ConsoleTest : testing::Test {
    void SetUp() override {
        memset(&console_ring, 0, sizeof console_ring);
        message_lines = 5;
        game_clock_total = 0.0;
    }
};

// The log entries of the given messages, with the log on standard error and the time prefixes
// taken off.
std::string logged_text(void (*print_all)(void)) {
    ChildResult r = run_in_child([&] {
        // The child inherits the parent's log state, so it is reset before the environment
        // settings below are read.
        log_reset();
        unsetenv("KOBL_LOGFILE_FLAGS");
        setenv("KOBL_LOGFILE", "/dev/stderr", 1);
        kobl_log("start\n");
        print_all();
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.signal, 0);
    // The 6 is the length of "start\n": the log is compared from just after that marker, which
    // leaves out anything written before it.
    return strip_log_prefixes(r.err.substr(r.err.find("start\n") + 6));
}

TEST_F(ConsoleTest, LineEndsAndColourResetInTheLog) {
    std::string text = logged_text([] {
        console_print("ends\n");
        console_print("plain");
        console_print("\033[31mred");
        console_print("\033[32mgreen\n");
        console_print("\x13screen only");
        // The percent signs must come out untouched: console_print takes its argument as text, not
        // as a format.
        console_print("100%s %n %d");
        console_print("last");
    });
    EXPECT_EQ(text, "ends\n"
                    "plain\n"
                    "\033[31mred\033[0m\n"
                    "\033[32mgreen\n"
                    "\033[0m" // the reset lands after the text's own newline
                    "100%s %n %d\n"
                    "last\n");
}

TEST_F(ConsoleTest, LongTextIsLoggedWholeAndCutInTheRing) {
    // Static, because only a lambda without captures converts to the plain function pointer that
    // logged_text takes.
    static std::string long_text;
    long_text.clear();
    for (int i = 0; i < 200; i++) long_text += (char)('a' + i % 26);
    EXPECT_EQ(logged_text([] { console_print(long_text.c_str()); }), long_text + "\n");
    console_print(long_text.c_str());
    EXPECT_EQ(std::string(console_ring.lines[0]), long_text.substr(0, 127));
    // One line, not two: the child's print changed only its own copy of the ring.
    EXPECT_EQ(console_ring.next_line, 1);
}

// A missing texture's long path told through console_printf: the log keeps its end too.
TEST_F(ConsoleTest, FormattedTextIsLoggedWholeAtAnyLength) {
    static std::string path;
    for (size_t length : {128u, 200u, 1023u, 1024u, 3000u}) {
        path.clear();
        for (size_t i = 0; i < length; i++) path += (char)('a' + i % 26);
        EXPECT_EQ(logged_text([] { console_printf("Can't load '%s'", path.c_str()); }),
                  "Can't load '" + path + "'\n")
            << length;
        console_ring.next_line = 0;
        console_printf("Can't load '%s'", path.c_str());
        // The closing quote can be left out of the expected text: 12 characters of prefix and 115
        // of the path already fill the 127 that are kept.
        EXPECT_EQ(std::string(console_ring.lines[0]), ("Can't load '" + path).substr(0, 127));
    }
}

TEST_F(ConsoleTest, RingKeepsNewlinesAndEscapesWithinItsLine) {
    console_print("\033[31mred\n");
    EXPECT_STREQ(console_ring.lines[0], "\033[31mred\n");
    std::string exact(127, 'x');
    // The newline sits at index 126, the last character a line can keep, so cutting one character
    // too early would lose it.
    exact[126] = '\n';
    console_print(exact.c_str());
    EXPECT_EQ(std::string(console_ring.lines[1]), exact);
    console_printf("%s %d", std::string(300, 'y').c_str(), 5);
    EXPECT_EQ(std::string(console_ring.lines[2]), std::string(127, 'y'));
}

TEST_F(ConsoleTest, RingWrapsAfter1000Lines) {
    console_print("first");
    // "first" and 997 fillers take indexes 0 to 997, which leaves two lines before the wrap.
    for (int i = 1; i < 998; i++) console_print("filler");
    EXPECT_EQ(console_ring.next_line, 998);
    console_print("998");
    EXPECT_EQ(console_ring.next_line, 999);
    console_print("999");
    EXPECT_EQ(console_ring.next_line, 0);
    EXPECT_STREQ(console_ring.lines[0], "first");
    console_print("short");
    EXPECT_STREQ(console_ring.lines[0], "short");
    EXPECT_EQ(console_ring.lines[0][6], 0) << "the rest of an overwritten line is emptied";
    console_clear();
    for (int i = 0; i < CONSOLE_LINES; i++) ASSERT_EQ(console_ring.lines[i][0], 0);
}

TEST_F(ConsoleTest, OverlayCountIsCappedByMessageLines) {
    struct Case {
        int32_t lines;
        int messages;
        int32_t expected;
    } cases[] = {{5, 7, 5}, {5, 3, 3}, {2, 7, 2}, {0, 4, 0}};
    for (const Case& c : cases) {
        // The fixture resets the ring once per test, not per case, so the count is cleared here.
        console_ring.overlay_count = 0;
        message_lines = c.lines;
        game_clock_total = 10.25;
        for (int i = 0; i < c.messages; i++) console_print("message");
        EXPECT_EQ(console_ring.overlay_count, c.expected) << c.lines << " " << c.messages;
        // The end time is the clock plus 2, set even when message_lines is 0 and nothing is
        // counted. Both values are exact in binary, so plain equality holds.
        EXPECT_EQ(console_ring.overlay_until, 12.25);
    }
}

} // namespace
