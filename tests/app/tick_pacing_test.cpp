// The frame advance and the ticks it makes due, against an injected clock and event queue.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_internal.h"

namespace {

const double dt = 1.0 / 128.0;

// A clock that moves only when the code under test sleeps or the test says so.
double fake_time;
std::vector<double> sleeps;
double fake_now(void) {
    return fake_time;
}
void fake_sleep(double seconds) {
    sleeps.push_back(seconds);
    fake_time += seconds;
}
const TimeSource fake_clock = {fake_now, fake_sleep};

struct PacingTest : ::testing::Test {
    FrameClock clock;
    void SetUp() override {
        clock = frame_clock;
        clock.lock_rate = 0.0f;
        clock.warp = 0;
        fake_time = 1000.0;
        sleeps.clear();
        frame_clock_start(&clock, fake_time);
        game_clock_total = 0.0;
    }
    // One frame that took `work` seconds of real time; the ticks it runs.
    int32_t frame(double work, const OnlinePace* online = nullptr) {
        fake_time += work;
        double now = advance_frame(&clock, &fake_clock, online);
        return run_due_ticks(&clock, now, [](double, double) {});
    }
};

TEST_F(PacingTest, SlowFrameAdvancesAnEighthOfASecond) {
    EXPECT_EQ(frame(0.5), 16);
    EXPECT_DOUBLE_EQ(clock.target, 0.125);
    EXPECT_DOUBLE_EQ(game_clock_total, 0.125);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(clock.histogram[7], 1); // 0.5 s is 64 ticks: the last bucket
}

TEST_F(PacingTest, ShortFrameSleepsUpToATick) {
    EXPECT_EQ(frame(0.003), 1);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(sleeps[0], dt - 0.003, 1e-9); // about 4.8 ms
    EXPECT_NEAR(clock.target, dt, 1e-9);      // the measured time after the sleep
    EXPECT_EQ(clock.histogram[0], 1);
}

TEST_F(PacingTest, LockedRateAdvancesExactlyOneFramePeriod) {
    clock.lock_rate = 30.0f;
    clock.warp = 1; // a positive lock rate wins over warp
    int32_t total = 0;
    for (int i = 0; i < 30; i++) {
        int32_t ticks = frame(0.010);
        EXPECT_TRUE(ticks == 4 || ticks == 5) << ticks;
        total += ticks;
    }
    ASSERT_EQ(sleeps.size(), 30u);
    EXPECT_NEAR(sleeps[0], 1.0 / 30 - 0.010, 1e-6);
    EXPECT_NEAR(clock.target, 1.0, 1e-6);
    EXPECT_EQ(total, 128);
    // A frame longer than the period is not padded, and still advances one period.
    frame(0.5);
    EXPECT_EQ(sleeps.size(), 30u);
    EXPECT_NEAR(clock.target, 31.0 / 30, 1e-6);
}

TEST_F(PacingTest, WarpRunsAHundredTicks) {
    clock.warp = 1;
    EXPECT_EQ(frame(0.0), 100);
}

TEST_F(PacingTest, OnlineIgnoresLockAndWarp) {
    clock.lock_rate = 30.0f;
    clock.warp = 1;
    OnlinePace pace = {2000, 1999, 1664}; // in step with the server: no scaling
    EXPECT_EQ(frame(0.5, &pace), 16);
}

TEST_F(PacingTest, MinimumAndMaximumFollowTheUnscaledAdvance) {
    frame(0.02);
    frame(0.5);
    EXPECT_NEAR(clock.advance_min, 0.02, 1e-9);
    EXPECT_DOUBLE_EQ(clock.advance_max, 0.125);
}

TEST(OnlineScaling, StretchesOrSqueezesTowardTheServerTick) {
    struct Case {
        int32_t lag_ticks; // ticks the server is ahead of the next local tick
        bool started;
        double factor;
    } cases[] = {
        {8, true, 1.0625}, {32, false, 1.75}, {-64, true, 0.75}, {-64, false, 0.75},
        {128, false, 4.0}, {384, false, 4.0}, {16, true, 1.125}, {128, true, 1.125},
        {-256, true, 0.5}, {0, true, 1.0},    {0, false, 1.0},
    };
    for (const Case& c : cases) {
        int32_t current = 5000;
        int32_t server = current + 1 + c.lag_ticks;
        int32_t start = c.started ? current : current + 1;
        EXPECT_NEAR(scale_online_advance(0.1, dt, server, current, start), 0.1 * c.factor, 1e-12)
            << c.lag_ticks << (c.started ? " after" : " before") << " the start";
    }
}

TEST(FrameHistogram, BucketsByPowersOfTwoTicks) {
    struct Case {
        double ticks;
        int32_t bucket;
    } cases[] = {{0, 0}, {0.99, 0}, {1, 1},  {1.99, 1}, {2, 2},  {3.9, 2},
                 {4, 3}, {31, 5},   {32, 6}, {63.9, 6}, {64, 7}, {1000, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(advance_histogram_bucket(c.ticks * dt, dt), c.bucket) << c.ticks;
}

TEST(SplitSeconds, WholeSecondsAndMicroseconds) {
    int32_t s, us;
    split_seconds(12.25, &s, &us);
    EXPECT_EQ(s, 12);
    EXPECT_EQ(us, 250000);
    split_seconds(0.0048125, &s, &us);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(us, 4812);
}

// An event queue of time-stamped events for the tick rule.
struct StampedEvent {
    KoblEventCode code;
    double stamp;
};
std::vector<StampedEvent> queue;
std::vector<std::pair<KoblEventCode, int>> taken; // code, tick it was taken in
int current_tick_index;

int queue_next(KoblEventCode* code, int* pressed) {
    if (queue.empty()) return 0;
    *code = queue.front().code;
    *pressed = 1;
    queue.erase(queue.begin());
    return 1;
}
int queue_next_until(KoblEventCode* code, int* pressed, int32_t s, int32_t us) {
    if (queue.empty() || queue.front().stamp > s + us * 1e-6) return 0;
    return queue_next(code, pressed);
}
const EventSource test_queue = {queue_next, queue_next_until};

TEST(TickEvents, EachEventLandsOnTheTickWhoseDeadlineFollowsItsStamp) {
    FrameClock clock = frame_clock;
    clock.lock_rate = 0.0f;
    clock.warp = 0;
    frame_clock_start(&clock, 100.0);
    // A frame of exactly 4 ticks measured at 100 + 4 dt: deadlines at 100 + k dt.
    double now = 100.0 + 4 * dt;
    queue = {{1, 100.0 + 0.5 * dt},
             {2, 100.0 + 1.5 * dt},
             {3, 100.0 + 1.9 * dt},
             {4, 100.0 + 3.5 * dt},
             {5, 100.0 + 9 * dt}};
    taken.clear();
    fake_time = now;
    clock.last = 100.0;
    double measured = advance_frame(&clock, &fake_clock, nullptr);
    ASSERT_DOUBLE_EQ(measured, now);
    current_tick_index = 0;
    int32_t ticks = run_due_ticks(&clock, measured, [](double deadline, double at) {
        take_tick_events(&test_queue, deadline, at, [](KoblEventCode code, int) {
            taken.push_back({code, current_tick_index});
        });
        current_tick_index++;
    });
    EXPECT_EQ(ticks, 4);
    // The last tick's deadline is now itself: it takes everything still queued.
    EXPECT_EQ(taken,
              (std::vector<std::pair<KoblEventCode, int>>{{1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 3}}));
}

TEST(TickEvents, TheCloseEventSetsTheQuitFlag) {
    quit_requested = 0;
    handle_tick_event(12345, 1);
    EXPECT_EQ(quit_requested, 0);
    handle_tick_event(KOBL_EVENT_CLOSE, 1);
    EXPECT_EQ(quit_requested, 1);
    quit_requested = 0;
}

} // namespace

namespace {

TEST(ViewMode, CorrectedEveryFrame) {
    struct Case {
        int32_t view;
        int track, player, bike;
        int32_t after;
    } cases[] = {
        {VIEW_TITLE, 1, 1, 1, VIEW_RIDER}, // a track came: the rider view
        {VIEW_TV, 1, 1, 1, VIEW_RIDER},    // riding: only the rider and chase views
        {VIEW_THIRD_PERSON, 1, 1, 1, VIEW_THIRD_PERSON},
        {VIEW_EDITOR, 1, 1, 1, VIEW_EDITOR},
        {VIEW_TV, 1, 0, 1, VIEW_TV},    // watching another rider: any view
        {VIEW_RIDER, 1, 0, 0, VIEW_TV}, // the followed slot is empty
        {VIEW_EDITOR, 1, 1, 0, VIEW_TV},
        {VIEW_RIDER, 0, 1, 1, VIEW_TITLE}, // no track: the title screen
        {VIEW_TITLE, 0, 0, 0, VIEW_TITLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjust_view(c.view, c.track, c.player, c.bike), c.after)
            << c.view << " track " << c.track << " player " << c.player << " bike " << c.bike;
}

} // namespace
