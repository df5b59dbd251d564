// Time and sleep. One 64-bit monotonic millisecond clock, the one SDL stamps its events with,
// so event times and the game's own readings compare directly and never wrap.
#include <SDL.h>
#include <errno.h>
#include <sched.h>
#include <time.h>

#include "platform/kobl.h"
#include "platform/platform_internal.h"

// SDL starts this clock on its first use and needs no subsystem for it. Only SDL_Quit resets
// its base, so the window code closes its subsystems with SDL_QuitSubSystem instead.
uint64_t kobl_get_time_ms(void) {
    return SDL_GetTicks64();
}

void clock_split_ms(uint64_t ms, int32_t* seconds, int32_t* microseconds) {
    *seconds = (int32_t)(ms / 1000);
    *microseconds = (int32_t)(ms % 1000) * 1000;
}

int kobl_get_time(int32_t* seconds, int32_t* microseconds) {
    clock_split_ms(kobl_get_time_ms(), seconds, microseconds);
    return 1;
}

static void clock_sleep_ms(int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    struct timespec left = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

static int64_t clock_now_us(void) {
    int32_t seconds, microseconds;
    kobl_get_time(&seconds, &microseconds);
    return (int64_t)seconds * 1000000 + microseconds;
}

void kobl_sleep(int32_t seconds, int32_t microseconds) {
    int64_t start = clock_now_us();
    int64_t ms = (int64_t)seconds * 1000 + microseconds / 1000;
    // The system sleep overshoots; the last millisecond is spent polling to end close to the
    // deadline.
    clock_sleep_ms(ms >= 2 ? ms - 1 : ms);
    int64_t deadline = start + (int64_t)seconds * 1000000 + microseconds;
    while (clock_now_us() < deadline) sched_yield();
}
