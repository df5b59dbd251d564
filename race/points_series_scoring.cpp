// Scoring a race into a points series: the riders' places in the event just raced, and the
// overall places of every scoring event over the group of races it closes.
#include <stdio.h>
#include <string.h>

#include "race/points_series.h"

// A place as an index into the 160-entry points tables.
static int32_t table_index(int32_t place) {
    return place < 0 ? 0 : place >= RIDER_SLOTS ? RIDER_SLOTS - 1 : place;
}

void compute_series_overall_places(PointsSeries* series) {
    int32_t riders = series->robot_count + 1;
    // 64 bits: a file's points may be any int, and their sums must not wrap.
    int64_t totals[RIDER_SLOTS] = {};
    for (int32_t e = 0; e < series->completed && e < series->event_count; e++) {
        SeriesEvent* event = &series->events[e];
        for (int32_t i = 0; i < riders; i++)
            totals[i] += event->finishing_points[table_index(event->place[i])];
        if (event->series_points[0] == 0) continue;
        // The highest total first; equal totals go to the better place in this race, then to
        // the lower index. Each rider is picked once, whatever the totals.
        uint8_t picked[RIDER_SLOTS] = {};
        for (int32_t k = 0; k < riders; k++) {
            int32_t best = -1;
            for (int32_t i = 0; i < riders; i++) {
                if (picked[i]) continue;
                if (best < 0 || totals[i] > totals[best] ||
                    (totals[i] == totals[best] && event->place[i] < event->place[best]))
                    best = i;
            }
            picked[best] = 1;
            event->overall_place[best] = k;
        }
        // The next group starts level for everybody.
        memset(totals, 0, sizeof totals);
    }
}

void enter_series_race(PointsSeries* series) {
    if (series->completed < 0 || series->completed >= series->event_count) return;
    SeriesEvent* event = &series->events[series->completed];
    int32_t n = series->robot_count;
    for (int32_t i = 0; i < RIDER_SLOTS; i++) event->place[i] = n;
    const StandingsEntry* rows = race_over ? final_standings : standings;
    int32_t next = 0;
    for (int32_t r = 0; r < standings_count; r++) {
        int32_t slot = rows[r].slot;
        Bike* bike = slot >= 0 && slot < RIDER_SLOTS ? slot_bike[slot] : NULL;
        if (!bike) continue;
        // Nobody is placed behind the field's last place n.
        int32_t place = next < n ? next : n;
        if (slot_kind[slot] == SLOT_PLAYER) {
            // A race left before its end counts the player only when he got to the finish
            // without cutting the track.
            if (race_over || (bike_check_finished(bike) && compute_cut_penalty(bike) == 0)) {
                event->place[n] = place;
                next++;
            }
            continue;
        }
        const char* number = bike_get_rider_number(bike);
        for (int32_t j = 0; j < n; j++) {
            char text[16];
            snprintf(text, sizeof text, "%d", series->robot_numbers[j]);
            if (number && strcmp(text, number) == 0) {
                event->place[j] = place;
                next++;
                break;
            }
        }
    }
    series->completed++;
    compute_series_overall_places(series);
}

void score_active_series(PointsSeries* list, int32_t count, int32_t* active, int32_t* event) {
    if (*active == -1) return;
    PointsSeries* series = *active >= 0 && *active < count && list ? &list[*active] : NULL;
    // A series reset or moved on since its event started keeps this race out.
    if (!series || series->completed != *event || series->completed >= series->event_count) {
        *active = -1;
        *event = -1;
        return;
    }
    enter_series_race(series);
    *active = -1;
    *event = -1;
    write_series_standings(series);
}
