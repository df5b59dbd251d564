// Helpers shared by the platform tests: a window record without an SDL window, for the tests
// of the queue, names and devices that need no display.
#pragma once

#include <utility>
#include <vector>

#include "platform/platform_internal.h"

inline KoblWindow* make_record_window(void) {
    KoblWindow* window = window_alloc_record("test", 320, 200, 0);
    window_create_mutexes(window);
    return window;
}

// The current time in milliseconds on the clock of kobl_get_time.
inline int64_t now_ms(void) {
    int32_t seconds, microseconds;
    kobl_get_time(&seconds, &microseconds);
    return (int64_t)seconds * 1000 + microseconds / 1000;
}

inline int64_t stamp_ms(int32_t seconds, int32_t microseconds) {
    return (int64_t)seconds * 1000 + microseconds / 1000;
}

// Every pending event of the window as (code, pressed), with the stamps in milliseconds.
inline std::vector<std::pair<KoblEventCode, int>> take_timed_events(KoblWindow* window,
                                                                    std::vector<int64_t>* stamps) {
    std::vector<std::pair<KoblEventCode, int>> taken;
    KoblEventCode code;
    int pressed;
    int32_t seconds, microseconds;
    stamps->clear();
    while (kobl_next_timed_event(window, &code, &pressed, &seconds, &microseconds)) {
        taken.push_back({code, pressed});
        stamps->push_back(stamp_ms(seconds, microseconds));
    }
    return taken;
}
