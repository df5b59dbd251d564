// The progress screen's bookkeeping: the slowest step, the spinner and the restart, on a fake
// clock.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "core/core_internal.h"

namespace {

// Feeds the progress bookkeeping with chosen times instead of real waiting. The fixture swaps the
// global clock pointer for one that returns this variable, clears the shared progress state and
// restarts at 100 seconds. Frame tests then pass explicit times and read the slowest step from the
// state, while spinner tests check which calls yield a text and how its dots advance.
double fake_now;
double fake_clock(void) {
    return fake_now;
}

class ProgressTest : public ::testing::Test {
  protected:
    double (*saved_clock)(void);
    void SetUp() override {
        saved_clock = progress_clock;
        progress_clock = fake_clock;
        memset(&progress_state, 0, sizeof progress_state);
        fake_now = 100.0;
        // This comes after the clock, the state and fake_now are set, because the first step is
        // measured from the time read here.
        progress_restart();
    }
    void TearDown() override { progress_clock = saved_clock; }
};

TEST_F(ProgressTest, SlowestStepIsTheOneTheEarlierFrameAnnounced) {
    progress_note_frame("Loading terrain", 100.5, 100.5);
    progress_note_frame("Loading statues", 103.5, 103.5); // terrain took 3 s
    progress_note_frame("Loading riders", 104.0, 104.0);  // statues took 0.5 s
    // A frame ends the step named by the frame before it: 103.5 - 100.5 = 3 s belongs to the
    // terrain.
    EXPECT_DOUBLE_EQ(progress_state.slowest_duration, 3.0);
    EXPECT_STREQ(progress_state.slowest_message, "Loading terrain");
    EXPECT_STREQ(progress_state.message, "Loading riders");
    EXPECT_DOUBLE_EQ(progress_state.last_frame_time, 104.0);
}

TEST_F(ProgressTest, TheTimeOfDrawingCountsForTheNextStep) {
    // The frame itself ends at "after"; the next step is measured from there.
    progress_note_frame("a", 101.0, 101.25);
    progress_note_frame("b", 102.0, 102.0);
    EXPECT_DOUBLE_EQ(progress_state.slowest_duration, 1.0);
    // The slowest step ran from the restart at 100 to 101, before any frame had announced a
    // message, so its name is empty. The step named "a" took only 102 - 101.25 = 0.75 s.
    EXPECT_STREQ(progress_state.slowest_message, "");
}

TEST_F(ProgressTest, MessagesAreKeptToSeventyNineCharacters) {
    std::string long_message(100, 'm');
    progress_note_frame(long_message.c_str(), 101.0, 101.0);
    EXPECT_EQ(strlen(progress_state.message), 79u);
    // This 9 s step beats the first one of 1 s, so the shortened message becomes the slowest.
    progress_note_frame("next", 110.0, 110.0);
    EXPECT_EQ(std::string(progress_state.slowest_message), std::string(79, 'm'));
}

TEST_F(ProgressTest, RestartMeasuresTheFirstStepFromTheRestart) {
    progress_note_frame("Last step of the old race", 101.0, 101.0);
    fake_now = 400.0; // a whole race later
    // Without the restart the next step would count from 101 and last 299.5 s.
    progress_restart();
    EXPECT_DOUBLE_EQ(progress_state.slowest_duration, 0.0);
    progress_note_frame("Loading track", 400.5, 400.5);
    EXPECT_DOUBLE_EQ(progress_state.slowest_duration, 0.5);
}

TEST_F(ProgressTest, SpinnerAtMostEveryEighthOfASecond) {
    char text[128];
    EXPECT_TRUE(progress_spinner_text("Busy", 10.0, text, sizeof text));
    EXPECT_STREQ(text, "Busy");
    EXPECT_FALSE(progress_spinner_text("Busy", 10.1, text, sizeof text));
    // The gap must be greater than 0.125, and a refused call does not move the starting point,
    // which is still 10.0.
    EXPECT_FALSE(progress_spinner_text("Busy", 10.125, text, sizeof text)); // exactly 0.125
    EXPECT_TRUE(progress_spinner_text("Busy", 10.2, text, sizeof text));
    // Only accepted calls add a dot: two refusals lie between, yet there is just one.
    EXPECT_STREQ(text, "Busy.");
}

TEST_F(ProgressTest, SpinnerCyclesItsDots) {
    const char* expected[] = {"Busy", "Busy.", "Busy..", "Busy...", "Busy"};
    char text[128];
    for (int i = 0; i < 5; i++) {
        // Steps of 0.2 s clear the limit each time; the fifth text starts the cycle of four again.
        ASSERT_TRUE(progress_spinner_text("Busy", 10.0 + 0.2 * i, text, sizeof text));
        EXPECT_STREQ(text, expected[i]);
    }
    std::string long_message(100, 'x');
    ASSERT_TRUE(progress_spinner_text(long_message.c_str(), 20.0, text, sizeof text));
    // This is the sixth accepted call, the second place in the cycle, hence one dot.
    EXPECT_EQ(strlen(text), 65u); // 64 characters and one dot
}

} // namespace
