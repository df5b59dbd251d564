// Options from KOBL_OPTIONS. They are read once per run, so every case runs in a child of its own.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "child_process.h"
#include "platform/kobl.h"
#include "platform/platform_internal.h"

namespace {

// A child that starts with the log and options as at program start.
ChildResult run_fresh(const std::function<void()>& body) {
    return run_in_child([&] {
        // Both resets run inside the child and before the body, so the environment the body sets
        // up is what the first option query reads.
        log_reset();
        options_reset();
        body();
    });
}

// Queries one option in a child with KOBL_OPTIONS as given (NULL: unset) and the log on
// standard output; returns the value, and what was logged through *logged.
int query_in_child(const char* options, bool as_int, const char* name, int default_value,
                   std::string* logged) {
    ChildResult r = run_fresh([&] {
        unsetenv("KOBL_LOGFILE_FLAGS");
        // The log goes to standard error and the value to standard output, so r.err and r.out keep
        // the two apart.
        setenv("KOBL_LOGFILE", "/dev/stderr", 1);
        if (options)
            setenv("KOBL_OPTIONS", options, 1);
        else
            unsetenv("KOBL_OPTIONS");
        // This entry marks where the opening lines end. It has to come before the query, so that a
        // warning from the query lands behind it; the six characters of "start\n" are then cut off
        // with the rest.
        kobl_log("start\n");
        int value =
            as_int ? kobl_option_int(name, default_value) : kobl_option_flag(name, default_value);
        printf("%d", value);
    });
    // atoi turns missing output into 0, which several rows expect, so a child that died has to be
    // caught by its exit code.
    EXPECT_EQ(r.exit_code, 0);
    // Everything after the opening lines and the "start" entry.
    size_t start = r.err.find("start\n");
    *logged = start == std::string::npos ? r.err : r.err.substr(start + 6);
    return atoi(r.out.c_str());
}

// The defaults differ from the expected value wherever the setting should be accepted, so a
// default can't pass for a parsed value. The rows also fix that the first of two equal names wins:
// "[a:yes][a:no]" gives 1. A number ends at the first character that doesn't belong to it, so
// "44100x" gives 44100, while a value without digits gives the default and a warning.
TEST(Options, FlagsAndIntegers) {
    struct Case {
        const char* options;
        bool as_int;
        const char* name;
        int default_value;
        int expected;
        bool unrecognized;
    } cases[] = {
        {NULL, false, "threaded", 0, 0, false},
        {NULL, true, "sound-rate", 22050, 22050, false},
        {"[threaded:on]", false, "threaded", 0, 1, false},
        {"[threaded:yes]", false, "threaded", 0, 1, false},
        {"[threaded:off]", false, "threaded", 1, 0, false},
        {"[threaded:no]", false, "threaded", 1, 0, false},
        {"[threaded:maybe]", false, "threaded", 0, 0, true},
        {"[threaded:yes", false, "threaded", 0, 0, true},
        {"[dsnd:no][threaded:yes]", false, "threaded", 0, 1, false},
        {"[a:yes][a:no]", false, "a", 0, 1, false},
        {"[a:no][a:yes]", false, "a", 1, 0, false},
        {"[fullscreen:yes]", false, "threaded", 0, 0, false},
        {"[sound-rate:44100]", true, "sound-rate", 22050, 44100, false},
        {"[sound-rate:44100x]", true, "sound-rate", 22050, 44100, false},
        {"[sound-rate: -7]", true, "sound-rate", 22050, -7, false},
        {"[sound-rate:x]", true, "sound-rate", 22050, 22050, true},
        {"[sound-rate:]", true, "sound-rate", 22050, 22050, true},
        {"[sound-rate:2147483647]", true, "sound-rate", 22050, 2147483647, false},
        {"[sound-rate:-2147483648]", true, "sound-rate", 22050, -2147483647 - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options ? c.options : "(unset)");
        std::string logged;
        EXPECT_EQ(query_in_child(c.options, c.as_int, c.name, c.default_value, &logged),
                  c.expected);
        std::string warning = std::string("unrecognized setting for ") + c.name + "\n";
        // A row without a warning wants nothing at all logged after the marker, not merely no
        // warning for its own name.
        if (c.unrecognized)
            EXPECT_NE(logged.find(warning), std::string::npos) << logged;
        else
            EXPECT_EQ(logged, "");
    }
}

TEST(Options, IntegersBeyondAnIntTakeItsNearestEndAndSaySo) {
    struct Case {
        const char* options;
        // The lowest int is written as -2147483647 - 1, because 2147483648 by itself doesn't fit
        // an int.
        int expected;
        const char* logged;
    } cases[] = {
        {"[sound-rate:2147483648]", 2147483647, "setting for sound-rate out of range, 2147483647"},
        {"[sound-rate:99999999999999999999999]", 2147483647, "out of range, 2147483647 taken"},
        {"[sound-rate:-2147483649]", -2147483647 - 1, "out of range, -2147483648 taken"},
    };
    for (const Case& c : cases) {
        std::string logged;
        EXPECT_EQ(query_in_child(c.options, true, "sound-rate", 22050, &logged), c.expected)
            << c.options;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << c.options << logged;
    }
}

TEST(Options, ReadOncePerRun) {
    // Both queries share one child. The second setenv does change the environment, but the answer
    // stays 1 because the options were already taken in by the first query.
    ChildResult r = run_fresh([] {
        setenv("KOBL_OPTIONS", "[threaded:yes]", 1);
        int first = kobl_option_flag("threaded", 0);
        setenv("KOBL_OPTIONS", "[threaded:no]", 1);
        printf("%d %d", first, kobl_option_flag("threaded", 0));
    });
    EXPECT_EQ(r.out, "1 1");
}

// Only the first 60 characters of a name make the key.
TEST(Options, LongNamesAreCutTo60Characters) {
    // The option string holds 60 letters and the query asks with 70. A comparison over the whole
    // name would miss the option and print the default 0.
    std::string name(70, 'n');
    std::string options = "[" + name.substr(0, 60) + ":yes]";
    ChildResult r = run_fresh([&] {
        setenv("KOBL_OPTIONS", options.c_str(), 1);
        printf("%d", kobl_option_flag(name.c_str(), 0));
    });
    EXPECT_EQ(r.out, "1");
}

} // namespace
