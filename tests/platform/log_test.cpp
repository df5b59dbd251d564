// The log: where the first message sends it, the entry format, and the rules that keep text out.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "platform/kobl.h"
#include "platform/platform_internal.h"

namespace {

// A child that starts with the log and options as at program start.
ChildResult run_fresh(const std::function<void()>& body) {
    // The first message settles where the log goes for the whole process, so every test needs a
    // process that has not logged yet. The environment changes made in the body also end with the
    // child; the parent judges only the exit status and the files left behind.
    return run_in_child([&] {
        log_reset();
        options_reset();
        body();
    });
}

std::string make_temp_dir() {
    // mkdtemp writes the final name over the six X characters, so it needs a buffer it can change.
    // The result is copied because it points into that buffer; a failure gives an empty string.
    std::string pattern = testing::TempDir() + "vt_log_XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A file that cannot be opened reads as empty text, so a missing log shows up as missing
    // entries.
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The lines of a log with their time prefixes checked and taken off.
std::vector<std::string> entries_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line)) {
        size_t n = log_prefix_length(line, 0);
        // A line without a time prefix is kept and marked, so it cannot pass for a proper entry
        // when the lists are compared.
        lines.push_back(n ? line.substr(n) : "NO PREFIX: " + line);
    }
    return lines;
}

void clear_log_env() {
    // Variables inherited from the shell running the tests would override the directive, so every
    // body clears them first.
    unsetenv("KOBL_LOGFILE");
    unsetenv("KOBL_LOGFILE_FLAGS");
}

struct LogTest : testing::Test {
    // Set up anew for each test, so no test sees another's files. It must stay above path, because
    // members are initialised in the order they are declared.
    std::string dir = make_temp_dir();
    std::string path = dir + "/log.txt";
};

TEST(LogPrefix, FormatsHoursMinutesSecondsHundredths) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hundredths are cut, not rounded: 999999
    // microseconds give .99 and never carry into the next second. Hours have no fixed width.
    struct Case {
        int32_t seconds, microseconds;
        const char* expected;
    } cases[] = {
        {3725, 500000, "[1:02:05.50] "}, {0, 0, "[0:00:00.00] "},
        {59, 999999, "[0:00:59.99] "},   {3600 * 100 + 61, 10000, "[100:01:01.01] "},
        {2147483, 0, "[596:31:23.00] "}, // 2^31 ms, where a signed 32-bit clock went negative
    };
    for (const Case& c : cases) {
        char out[LOG_PREFIX_BYTES];
        int length = log_format_prefix(out, c.seconds, c.microseconds);
        EXPECT_STREQ(out, c.expected);
        // The returned length leaves out the terminating zero.
        EXPECT_EQ(length, (int)strlen(c.expected));
    }
}

TEST_F(LogTest, DirectiveWithAppendKeepsOldTextAndIsNotWritten) {
    write_text(path, "old line\n");
    ChildResult r = run_fresh([&] {
        clear_log_env();
        kobl_log("KOBL_LOGFILE=>>%s", path.c_str());
        kobl_log("hello %d\n", 5);
        // NULL closes the log for good: neither the plain message nor the new directive after it
        // opens the file again.
        kobl_log(NULL);
        kobl_log("after the close\n");
        kobl_log("KOBL_LOGFILE=%s", path.c_str());
        kobl_log("still closed\n");
    });
    ASSERT_EQ(r.exit_code, 0);
    std::string text = read_text(path);
    // rfind with position 0 looks only at the start of the text, so this checks that the old line
    // still comes first.
    ASSERT_EQ(text.rfind("old line\n", 0), 0u) << text;
    std::vector<std::string> expected = {"Logfile \"" + path + "\" opened", "KOBL 0.31", "hello 5"};
    // The old line takes 9 characters with its newline; the entries start after them.
    EXPECT_EQ(entries_of(text.substr(9)), expected);
}

TEST_F(LogTest, DirectiveOpensForWritingAndDropsOneAngle) {
    write_text(path, "old line\n");
    ChildResult r = run_fresh([&] {
        clear_log_env();
        // A single angle is no part of the file name and does not append, so the old line is gone
        // from the expected entries.
        kobl_log("KOBL_LOGFILE=>%s", path.c_str());
        kobl_log("new\n");
    });
    ASSERT_EQ(r.exit_code, 0);
    std::vector<std::string> expected = {"Logfile \"" + path + "\" opened", "KOBL 0.31", "new"};
    EXPECT_EQ(entries_of(read_text(path)), expected);
}

TEST_F(LogTest, EnvironmentPathWinsOverDirectiveAndFlagsSetTheMode) {
    std::string named = dir + "/named.txt";
    write_text(path, "kept\n");
    ChildResult r = run_fresh([&] {
        clear_log_env();
        setenv("KOBL_LOGFILE", path.c_str(), 1);
        // "a" makes the log append, which is why the old line, having no time prefix, still heads
        // the expected list.
        setenv("KOBL_LOGFILE_FLAGS", "a", 1);
        kobl_log("KOBL_LOGFILE=%s", named.c_str());
        kobl_log("line\n");
    });
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_FALSE(file_exists(named));
    std::vector<std::string> expected = {"NO PREFIX: kept", "Logfile \"" + path + "\" opened",
                                         "KOBL 0.31", "line"};
    EXPECT_EQ(entries_of(read_text(path)), expected);
}

TEST_F(LogTest, EnvironmentPathOpensOnAnOrdinaryFirstMessage) {
    ChildResult r = run_fresh([&] {
        clear_log_env();
        setenv("KOBL_LOGFILE", path.c_str(), 1);
        // With the path in the environment no directive is needed, and the message that opens the
        // log is itself written after the two header entries.
        kobl_log("first %s\n", "message");
    });
    ASSERT_EQ(r.exit_code, 0);
    std::vector<std::string> expected = {"Logfile \"" + path + "\" opened", "KOBL 0.31",
                                         "first message"};
    EXPECT_EQ(entries_of(read_text(path)), expected);
}

TEST_F(LogTest, OrdinaryFirstMessageKeepsTheLogOffForTheRun) {
    ChildResult r = run_fresh([&] {
        clear_log_env();
        // With neither a directive nor a path in the environment, this first message turns the log
        // off, and the directive that follows comes too late.
        kobl_log("too early\n");
        kobl_log("KOBL_LOGFILE=%s", path.c_str());
        kobl_log("never written\n");
    });
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_FALSE(file_exists(path));
}

TEST_F(LogTest, MessagesMarkedWith0x13AreNotWritten) {
    ChildResult r = run_fresh([&] {
        clear_log_env();
        kobl_log("KOBL_LOGFILE=%s", path.c_str());
        // The hex escape ends before the h, which is not a hex digit, so the message starts with
        // the single byte 0x13.
        kobl_log("\x13hidden\n");
        set_last_error("no pixel format");
    });
    ASSERT_EQ(r.exit_code, 0);
    std::vector<std::string> expected = {"Logfile \"" + path + "\" opened", "KOBL 0.31",
                                         "Error: no pixel format"};
    EXPECT_EQ(entries_of(read_text(path)), expected);
}

// A path holding conversions must come out as it is, never be read as a format.
TEST_F(LogTest, PathIsNeverReadAsAFormat) {
    // If the path were used as a format, %s and %n would read and write through arguments that
    // were never passed; the check on the signal would catch the crash.
    std::string odd_dir = dir + "/100%s%n%d";
    ASSERT_EQ(mkdir(odd_dir.c_str(), 0755), 0);
    std::string odd = odd_dir + "/log.txt";
    ChildResult r = run_fresh([&] {
        clear_log_env();
        kobl_log("KOBL_LOGFILE=%s", odd.c_str());
    });
    ASSERT_EQ(r.exit_code, 0);
    ASSERT_EQ(r.signal, 0);
    std::vector<std::string> expected = {"Logfile \"" + odd + "\" opened", "KOBL 0.31"};
    EXPECT_EQ(entries_of(read_text(odd)), expected);
}

TEST_F(LogTest, EntriesFromSeveralThreadsStayWhole) {
    enum { THREADS = 8, LINES = 400 };
    ChildResult r = run_fresh([&] {
        clear_log_env();
        kobl_log("KOBL_LOGFILE=%s", path.c_str());
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; t++)
            threads.emplace_back([t] {
                for (int i = 0; i < LINES; i++)
                    kobl_log("thread %d line %d %s\n", t, i, "............................");
            });
        // All threads are joined before the body returns, so every entry has been logged when the
        // child ends.
        for (std::thread& thread : threads) thread.join();
    });
    ASSERT_EQ(r.exit_code, 0);
    std::vector<std::string> lines = entries_of(read_text(path));
    // Two header entries and 8 * 400 messages make 3202 lines.
    ASSERT_EQ(lines.size(), 2u + THREADS * LINES);
    // Threads may interleave freely, but the lines of one thread must keep their order, so each
    // has its own expected number.
    std::vector<int> next(THREADS, 0);
    for (size_t i = 2; i < lines.size(); i++) {
        int t = -1, n = -1, length = 0;
        char dots[64] = "";
        // %n is not counted in the result, so a full match returns 3. The width 63 leaves room in
        // dots for the terminating zero.
        ASSERT_EQ(sscanf(lines[i].c_str(), "thread %d line %d %63s%n", &t, &n, dots, &length), 3)
            << lines[i];
        // The match has to reach the end of the line; text from another thread behind the dots
        // would make the line longer.
        ASSERT_EQ((size_t)length, lines[i].size()) << lines[i];
        ASSERT_EQ(std::string(dots), std::string(28, '.')) << lines[i];
        // Must come before the next line, which uses t as an index.
        ASSERT_TRUE(t >= 0 && t < THREADS) << lines[i];
        EXPECT_EQ(n, next[t]++);
    }
}

} // namespace
