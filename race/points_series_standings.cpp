// The standings file of a series ("@" + series file + "_standings"): one line per completed
// event with the n + 1 places counted from 1, the computer riders in series order, then the
// player. It is the player's record of the championship, so a new one replaces the old only once
// it is complete on disk, and a damaged one is kept aside rather than written over.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "race/points_series.h"

// "@name" + suffix as a new block.
static char* suffixed_name(const char* name, const char* suffix) {
    size_t size = strlen(name) + strlen(suffix) + 1;
    char* text = (char*)xmalloc((uint32_t)size);
    snprintf(text, size, "%s%s", name, suffix);
    return text;
}

// Removes an "@" name's file from the per-user folder, where every write lands.
static void remove_user_file(const char* name) {
    const char* root = get_search_root(0);
    if (!root) return;
    char* path = join_path(root, name + 1);
    if (path) unlink(path);
    mem_free(path);
}

// Reads one event's n + 1 places: 1 when all were read; 0 at the end of the file before the
// first; -1 when the line is cut short or holds something that is no place of this series.
static int read_event_places(FileStream* stream, int32_t riders, int32_t* places) {
    for (int32_t i = 0; i < riders; i++) {
        int32_t value;
        int got = stream_scanf(stream, "%d", &value);
        if (got == -1 && i == 0) return 0;
        if (got != 1 || value < 1 || value > riders) return -1;
        places[i] = value - 1;
    }
    return 1;
}

void read_series_standings(PointsSeries* series) {
    series->completed = 0;
    if (!series->standings_path) return;
    FileStream* stream = stream_open(series->standings_path, "rb");
    if (!stream) return;
    int32_t riders = series->robot_count + 1;
    int damaged = 0;
    while (series->completed < series->event_count) {
        int32_t places[RIDER_SLOTS];
        int got = read_event_places(stream, riders, places);
        if (got <= 0) {
            damaged = got < 0;
            break;
        }
        SeriesEvent* event = &series->events[series->completed];
        memcpy(event->place, places, sizeof(int32_t) * (size_t)riders);
        series->completed++;
    }
    stream_close(stream);
    if (!damaged) return;
    // The next scored event would write over what could not be read: keep it for the player.
    char* kept = suffixed_name(series->standings_path, ".bad");
    if (replace_file(series->standings_path, kept))
        console_printf("Points series standings '%.200s' are damaged after %d events; kept "
                       "as '%.200s'\n",
                       series->standings_path + 1, series->completed, kept + 1);
    else
        console_printf("Points series standings '%.200s' are damaged after %d events\n",
                       series->standings_path + 1, series->completed);
    mem_free(kept);
}

int write_series_standings(const PointsSeries* series) {
    if (!series->standings_path) return 0;
    char* temporary = suffixed_name(series->standings_path, ".new");
    FileStream* stream = stream_open(temporary, "wb");
    int good = stream != NULL;
    if (stream) {
        int32_t riders = series->robot_count + 1;
        for (int32_t e = 0; e < series->completed && e < series->event_count && good; e++) {
            for (int32_t i = 0; i < riders && good; i++)
                good = stream_printf(stream, "%d ", series->events[e].place[i] + 1) > 0;
            good = good && stream_puts(stream, "\n") >= 0;
        }
        good = stream_sync(stream) && good;
        good = stream_close(stream) && good;
    }
    good = good && replace_file(temporary, series->standings_path);
    if (!good) {
        if (stream) remove_user_file(temporary);
        console_printf("Can't write '%.200s'; the old standings stay\n",
                       series->standings_path + 1);
    }
    mem_free(temporary);
    return good;
}
