// One frame's advance of the frame clock and the ticks it makes due, over an injected time
// source, so the pacing can be run against a clock of the caller's.
#include "app/app_internal.h"

// advance_frame measures real time, sleeps or advances as decide_frame_advance directs, and moves
// the clock's target; run_due_ticks then brings the stepped time up to that target in steps of dt.
// Call them in that order, passing on the returned time, because the tick deadlines are counted
// back from it.
static double platform_now(void) {
    return read_platform_time();
}

static void platform_sleep(double seconds) {
    int32_t whole, microseconds;
    split_seconds(seconds, &whole, &microseconds);
    kobl_sleep(whole, microseconds);
}

const TimeSource platform_time_source = {platform_now, platform_sleep};

double advance_frame(FrameClock* clock, const TimeSource* time, const OnlinePace* online) {
    double now = time->now();
    double elapsed = now - clock->last;
    clock->histogram[advance_histogram_bucket(elapsed, clock->dt)]++;
    double advance;
    for (;;) {
        FrameAdvance step =
            decide_frame_advance(elapsed, clock->dt, clock->lock_rate, clock->warp, online != NULL);
        if (step.sleep > 0.0) time->sleep(step.sleep);
        if (step.advance > 0.0) {
            // After a sleep the earlier reading may be stale, and this one becomes the start of
            // the next frame's measurement.
            if (step.remeasure) now = time->now();
            advance = step.advance;
            break;
        }
        now = time->now();
        elapsed = now - clock->last;
    }
    // The extremes are recorded before the online scaling, so they describe local pacing.
    if (advance < clock->advance_min) clock->advance_min = advance;
    if (advance > clock->advance_max) clock->advance_max = advance;
    if (online)
        advance = scale_online_advance(advance, clock->dt, online->server_tick,
                                       online->current_tick, online->start_tick);
    clock->target += advance;
    game_clock_total += advance;
    clock->last = now;
    return now;
}

int32_t run_due_ticks(FrameClock* clock, double now, void (*tick)(double deadline, double now)) {
    int32_t ticks = 0;
    while (clock->stepped < clock->target) {
        clock->stepped += clock->dt;
        // With 2.5 dt outstanding, three ticks run, with deadlines at now - 1.5 dt, now - 0.5 dt
        // and now + 0.5 dt. The overshoot is carried into the next frame.
        tick(now - (clock->target - clock->stepped), now);
        ticks++;
    }
    return ticks;
}
