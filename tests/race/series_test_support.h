// Points series made in memory for the scoring and page tests: a field of numbered robots,
// events with points tables, places as a race would leave them.
#pragma once

#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "race/points_series.h"

// A points table: the given values from place 1 on, 0 after them.
inline void set_points(int32_t* table, std::initializer_list<int32_t> values) {
    memset(table, 0, sizeof(int32_t) * RIDER_SLOTS);
    int32_t k = 0;
    for (int32_t v : values) table[k++] = v;
}

// A series of the robots numbered as given (the player is rider numbers.size()) and events
// events, every one scoring 10, 8, 6, 4, 2 by place unless changed; standings in
// "@series/test.series_standings". Free with free_points_series.
inline PointsSeries make_series(std::initializer_list<int32_t> numbers, int32_t events,
                                const char* name = "Test Series") {
    PointsSeries s;
    memset(&s, 0, sizeof s);
    s.name = intern_string(name);
    const char path[] = "@series/test.series_standings";
    s.standings_path = (char*)xmalloc(sizeof path);
    memcpy(s.standings_path, path, sizeof path);
    for (int32_t number : numbers) s.robot_numbers[s.robot_count++] = number;
    s.robot_skill = 1;
    s.event_count = events;
    if (events > 0) {
        s.events = (SeriesEvent*)xmalloc((uint32_t)(sizeof(SeriesEvent) * events));
        memset(s.events, 0, sizeof(SeriesEvent) * events);
    }
    for (int32_t e = 0; e < events; e++) {
        std::string event_name = "Event " + std::to_string(e + 1);
        s.events[e].name = intern_string(event_name.c_str());
        s.events[e].laps = 3;
        set_points(s.events[e].finishing_points, {10, 8, 6, 4, 2});
        set_points(s.events[e].series_points, {10, 8, 6, 4, 2});
    }
    return s;
}

// The places of event e by rider (0-based), and the event marked completed up to it.
inline void set_places(PointsSeries* s, int32_t e, std::initializer_list<int32_t> places) {
    int32_t i = 0;
    for (int32_t p : places) s->events[e].place[i++] = p;
    if (s->completed < e + 1) s->completed = e + 1;
}

// A non-scoring event: its result waits for the next scoring event.
inline void make_non_scoring(PointsSeries* s, int32_t e) {
    set_points(s->events[e].series_points, {});
}
