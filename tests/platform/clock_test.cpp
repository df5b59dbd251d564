// The clock: 64 bits that never wrap, on the base of SDL's event stamps; and sleep.
#include <SDL.h>
#include <gtest/gtest.h>

#include "child_process.h"
#include "platform/kobl.h"
#include "platform/platform_internal.h"

namespace {

TEST(Clock, SplitsMillisecondsPastWhereA32BitClockWraps) {
    struct Case {
        uint64_t ms;
        int32_t seconds, microseconds;
    } cases[] = {
        {0, 0, 0},
        {3725500, 3725, 500000},
        {2147483648ull, 2147483, 648000},     // 24.9 days: a signed 32-bit count went negative
        {4294967296ull + 1, 4294967, 297000}, // 49.7 days: a 32-bit count wrapped to 0
        {100ull * 86400 * 1000 + 999, 8640000, 999000},
    };
    for (const Case& c : cases) {
        int32_t seconds = -1, microseconds = -1;
        clock_split_ms(c.ms, &seconds, &microseconds);
        EXPECT_EQ(seconds, c.seconds) << c.ms;
        EXPECT_EQ(microseconds, c.microseconds) << c.ms;
    }
}

TEST(Clock, IsMonotonicAndAgreesWithTheMilliseconds) {
    uint64_t previous = kobl_get_time_ms();
    for (int i = 0; i < 1000; i++) {
        int32_t seconds, microseconds;
        uint64_t before = kobl_get_time_ms();
        ASSERT_EQ(kobl_get_time(&seconds, &microseconds), 1);
        uint64_t after = kobl_get_time_ms();
        uint64_t ms = (uint64_t)seconds * 1000 + (uint64_t)microseconds / 1000;
        EXPECT_EQ(microseconds % 1000, 0);
        EXPECT_LE(before, ms);
        EXPECT_LE(ms, after);
        EXPECT_LE(previous, before);
        previous = after;
    }
}

// Event stamps are what the main loop compares with tick deadlines, so they must be readings
// of this very clock. Works without video: only the event subsystem is started, in a child,
// since SDL's event set-up keeps system resources for the rest of the process.
TEST(Clock, SharesTheBaseOfEventTimeStamps) {
    ChildResult r = run_in_child([] {
        kobl_sleep(0, 20000);
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            printf("init failed: %s", SDL_GetError());
            return;
        }
        kobl_sleep(0, 20000);
        uint64_t before = kobl_get_time_ms();
        SDL_Event event = {};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
        uint64_t after = kobl_get_time_ms();
        SDL_Event taken = {};
        SDL_PollEvent(&taken);
        printf("%s", (uint32_t)before <= taken.common.timestamp &&
                             taken.common.timestamp <= (uint32_t)after && after >= 40
                         ? "same base"
                         : "different");
    });
    EXPECT_EQ(r.out, "same base");
}

TEST(Clock, SleepLastsAtLeastTheDuration) {
    struct Case {
        int32_t seconds, microseconds;
    } cases[] = {{0, 0}, {0, 1500}, {0, 20000}, {0, 999}};
    for (const Case& c : cases) {
        int32_t s0, u0, s1, u1;
        kobl_get_time(&s0, &u0);
        kobl_sleep(c.seconds, c.microseconds);
        kobl_get_time(&s1, &u1);
        int64_t elapsed = ((int64_t)s1 - s0) * 1000000 + (u1 - u0);
        EXPECT_GE(elapsed, (int64_t)c.seconds * 1000000 + c.microseconds);
    }
}

} // namespace
