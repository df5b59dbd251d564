// The series event page: a series' standings and the start of its next event, raced for points
// or as practice. The line-up of a later event puts the field on the gates by the previous
// event's result, the last finisher first.
#include <stdio.h>
#include <string.h>

#include "net/net.h"
#include "race/race.h"
#include "ui/ui_internal.h"

UiButton series_event_buttons[4] = {{"Back to Points Series List", {-1, -1, -1, -1}},
                                    {"Enter Next Event", {-1, -1, -1, -1}},
                                    {"Practice Next Event", {-1, -1, -1, -1}},
                                    {"Reset Points", {-1, -1, -1, -1}}};

const UiRect* const series_event_hover[] = {
    &series_event_buttons[0].rect,
    &series_event_buttons[1].rect,
    &series_event_buttons[2].rect,
    &series_event_buttons[3].rect,
    NULL,
};

// The gates (0 = Gate 1) a later event fills in order: a small field on every other gate from
// Gate 7 on, a large one from the middle of the first 20 outwards, then the next 20.
static const int32_t small_gate_order[] = {6,  8,  10, 12, 14, 16, 18, 20,
                                           22, 24, 26, 28, 30, 32, 34};
static const int32_t large_gate_order[] = {10, 9,  11, 8,  12, 7,  13, 6,  14, 5,  15, 4,  16, 3,
                                           17, 2,  18, 1,  19, 0,  20, 21, 22, 23, 24, 25, 26, 27,
                                           28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
enum {
    SMALL_FIELD_ROBOTS = 14,
    SMALL_GATES = sizeof small_gate_order / sizeof small_gate_order[0],
    LARGE_GATES = sizeof large_gate_order / sizeof large_gate_order[0],
};

// The slot of the k-th rider placed in a later event. A field larger than the order (more
// than 39 computer riders) goes on behind it, slot by slot from the first slot past the gates.
static int32_t gate_slot(int32_t robots, int32_t k) {
    if (robots <= SMALL_FIELD_ROBOTS) return k < SMALL_GATES ? small_gate_order[k] : -1;
    if (k < LARGE_GATES) return large_gate_order[k];
    return k < RIDER_SLOTS ? k : -1;
}

void build_series_lineup(const PointsSeries* series, int32_t lineup[160]) {
    memset(lineup, 0, sizeof(int32_t) * RIDER_SLOTS);
    int32_t n = series->robot_count;
    if (series->completed <= 0 || series->completed > series->event_count) {
        for (int32_t i = 0; i < n; i++)
            lineup[i] = series->robot_numbers[i] + LINEUP_NUMBERED_ROBOT;
        lineup[n] = LINEUP_PLAYER;
        return;
    }
    const SeriesEvent* previous = &series->events[series->completed - 1];
    int32_t k = 0;
    for (int32_t p = n; p >= 0; p--) {
        for (int32_t i = 0; i <= n; i++) {
            int32_t place = previous->place[i] < n ? previous->place[i] : n;
            if (place != p) continue;
            int32_t slot = gate_slot(n, k++);
            if (slot < 0) continue;
            lineup[slot] = i < n ? series->robot_numbers[i] + LINEUP_NUMBERED_ROBOT : LINEUP_PLAYER;
        }
    }
}

// Raced for points or as practice alike: the page decides whether the race is scored.
int start_series_event(void) {
    PointsSeries* series = shown_series();
    if (!series || series->completed < 0 || series->completed >= series->event_count) return 0;
    const SeriesEvent* event = &series->events[series->completed];
    static int32_t lineup[RIDER_SLOTS];
    build_series_lineup(series, lineup);
    track_choice.selected = event->track;
    net_disconnect();
    menu_restart_race(lineup, 0, record_demo_choice.selected,
                      minutes_to_ticks((double)event->minutes), event->laps, series->robot_skill);
    return 1;
}

void handle_series_event_menu_key(uint32_t key) {
    move_menu_selection(key, SERIES_EVENT_ITEMS);
    if (!ui_button_pressed(&series_event_buttons[selected_item], key)) return;
    PointsSeries* series = shown_series();
    switch (selected_item) {
    case 0:
        open_menu_page(MENU_POINTS_SERIES);
        break;
    case 1:
        // While an event of this series is being raced for points, it is not entered again.
        if (active_series == current_series) break;
        open_menu_page(MENU_CLOSED);
        if (start_series_event()) {
            active_series = current_series;
            active_series_event = series ? series->completed : -1;
        }
        break;
    case 2:
        open_menu_page(MENU_CLOSED);
        start_series_event();
        break;
    case 3:
        if (series) series->completed = 0;
        break;
    }
}
