// The start banner's points-series line: the event raced for points, nothing for other races.
#include <gtest/gtest.h>

#include "render/render_internal.h"

namespace {

TEST(HudSeriesBanner, NamesOnlyTheEventBeingRacedForPoints) {
    SeriesEvent events[2] = {};
    events[0].name = "Heat";
    events[1].name = "Final";
    PointsSeries series = {};
    series.event_count = 2;
    series.events = events;
    // The global list is about to point at arrays on this test's stack, so its old value is kept
    // and put back before they go out of scope.
    SeriesList saved = series_list;
    series_list.series = &series;
    series_list.count = 1;
    struct Case {
        int32_t series, event;
        const char* name;
    };
    // With one series of two events, index 1 is just past the series and event 2 just past the
    // events; these and -1 in either index must give NULL.
    const Case cases[] = {{0, 1, "Final"}, {0, 0, "Heat"}, {-1, 0, NULL},
                          {1, 0, NULL},    {0, 2, NULL},   {0, -1, NULL}};
    for (const Case& c : cases) {
        active_series = c.series;
        active_series_event = c.event;
        const char* name = hud_series_event_name();
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.series << " " << c.event;
        else
            EXPECT_EQ(name, nullptr) << c.series << " " << c.event;
    }
    // As the {-1, 0} case shows, a series of -1 names no event.
    active_series = -1;
    active_series_event = -1;
    series_list = saved;
}

} // namespace
