// The frame clock's arithmetic: how far one frame advances the game, how that is stretched
// online, and the debug counters. Pure functions of time and state; the main loop measures the
// time and sleeps.
#include <math.h>
#include <string.h>

#include "app/app_internal.h"

// The largest advance of one frame: a slow frame slows the game instead of piling up ticks.
static const double max_frame_advance = 0.125;

FrameAdvance decide_frame_advance(double elapsed, double dt, float lock_rate, int32_t warp,
                                  int32_t online) {
    FrameAdvance result = {0.0, 0.0, 0};
    if (!online && lock_rate > 0.0f) {
        double period = 1.0 / lock_rate;
        if (elapsed < period) result.sleep = period - elapsed;
        result.advance = period;
        result.remeasure = 1;
    } else if (!online && warp) {
        result.advance = 100.0 * dt;
    } else if (elapsed >= dt) {
        result.advance = elapsed < max_frame_advance ? elapsed : max_frame_advance;
    } else {
        result.sleep = dt - elapsed;
    }
    return result;
}

static double clamp_unit(double x) {
    return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x;
}

double scale_online_advance(double advance, double dt, int32_t server_tick, int32_t current_tick,
                            int32_t start_tick) {
    double lag = (double)(server_tick - current_tick - 1) * dt;
    if (lag >= 0.0 && current_tick >= start_tick)
        return advance * (1.0 + 0.125 * clamp_unit(8 * lag));
    if (lag >= 0.0) return advance * (1.0 + 3.0 * clamp_unit(lag));
    return advance * (0.5 + 0.5 * clamp_unit(lag + 1.0));
}

int32_t advance_histogram_bucket(double elapsed, double dt) {
    if (elapsed < dt) return 0;
    int32_t bucket = 1;
    double upper = 2.0 * dt;
    while (bucket < ADVANCE_HISTOGRAM_BUCKETS - 1 && elapsed >= upper) {
        bucket++;
        upper *= 2.0;
    }
    return bucket;
}

void split_seconds(double seconds, int32_t* whole, int32_t* microseconds) {
    double floor_seconds = floor(seconds);
    *whole = (int32_t)floor_seconds;
    *microseconds = (int32_t)((seconds - floor_seconds) * 1e6);
}

void frame_clock_start(FrameClock* clock, double now) {
    clock->stepped = 0.0;
    clock->target = 0.0;
    clock->last = now;
    clock->advance_min = 1.0;
    clock->advance_max = 0.0;
    memset(clock->histogram, 0, sizeof clock->histogram);
}

double read_platform_time(void) {
    int32_t seconds, microseconds;
    kobl_get_time(&seconds, &microseconds);
    return seconds + microseconds * 1e-6;
}
