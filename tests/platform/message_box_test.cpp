// Message boxes must never wait for a click where nobody can give one.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "child_process.h"
#include "platform/kobl.h"
#include "platform/platform_internal.h"

namespace {

// A child that starts with the log and options as at program start.
ChildResult run_fresh(const std::function<void()>& body) {
    return run_in_child([&] {
        log_reset();
        options_reset();
        body();
    });
}

TEST(MessageBox, WithoutADisplayGoesToStandardError) {
    ChildResult r = run_fresh([] {
        unsetenv("KOBL_OPTIONS");
        kobl_message_box("Problem starting Vantrel", "Can't find game data\n");
        kobl_message_box("Error", "Out of %s memory", "virtual");
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "Problem starting Vantrel: Can't find game data\n"
                     "Error: Out of virtual memory\n");
}

TEST(MessageBox, TextIsCutTo1023Characters) {
    std::string long_text(2000, 'x');
    ChildResult r = run_fresh([&] { kobl_message_box("C", "%s", long_text.c_str()); });
    EXPECT_EQ(r.err, "C: " + std::string(1023, 'x') + "\n");
}

// Even with a window reported open, the option keeps the box off the screen.
TEST(MessageBox, OptionNomsgboxWins) {
    ChildResult r = run_fresh([] {
        setenv("KOBL_OPTIONS", "[nomsgbox:on]", 1);
        platform_set_display_open(1);
        kobl_message_box("Cap", "text");
    });
    EXPECT_EQ(r.err, "Cap: text\n");
}

TEST(MessageBox, DisplayCountsAsOpenOnlyWithVideoAndAWindow) {
    ChildResult r = run_fresh([] {
        platform_set_display_open(1);
        printf("%d", platform_display_open());
    });
    EXPECT_EQ(r.out, "0");
}

} // namespace
