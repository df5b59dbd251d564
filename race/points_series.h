// Private to race/ (and its tests): the parts of the points series behind read_points_series and
// record_series_result: the series file reader, the standings file the player keeps, and the
// scoring of a race into a series.
#pragma once

#include "race/race_internal.h"

enum {
    // Points are given for the first 40 places of a race; the further places get none.
    SERIES_POINT_PLACES = 40,
    // The n + 1 riders of a series must fit the 160 entries of its place tables.
    SERIES_MAX_ROBOTS = RIDER_SLOTS - 1,
    // Bounds of what a series file may ask for: a file is outside input, and these keep the
    // allocation, the race clock (minutes x 7680 ticks) and the line-up (1000 + number) whole.
    SERIES_MAX_EVENTS = 1000,
    SERIES_MAX_MINUTES = 10000,
    SERIES_MAX_LAPS = 10000,
    SERIES_MAX_ROBOT_NUMBER = 9999999, // the 7 characters of a rider number
    // A text of the file is at most 1023 characters.
    SERIES_TEXT_BYTES = 1024,
};

// Reads the items of a series file from an open stream into series (events allocated with
// xmalloc; the place tables zeroed, nothing completed). 1 when every item is there and sound;
// else 0 with the series emptied and the reason in why (a text of at most why_size - 1 bytes).
int parse_points_series(FileStream* stream, const char* file_name, PointsSeries* series, char* why,
                        int32_t why_size);
// Frees what a series holds and empties it.
void free_points_series(PointsSeries* series);

// The standings file: reads the places of the events it completes (completed = the events read
// in full); a damaged file is set aside under ".bad" with a message. Writes one line per
// completed event through a temporary file, so a failed write leaves the old file as it was; 1
// when the new file is in place.
void read_series_standings(PointsSeries* series);
int write_series_standings(const PointsSeries* series);

// Each scoring event's overall places over the group of races it closes.
void compute_series_overall_places(PointsSeries* series);
// The race's order (the final standings once the race is over, else the live ones) as the
// places of the series' next event; completed grows by one and the overall places follow.
void enter_series_race(PointsSeries* series);
// record_series_result over a given series list and the series pages' active series and event:
// scores the race into the active series, rewrites its standings file and clears both.
void score_active_series(PointsSeries* list, int32_t count, int32_t* active, int32_t* event);
