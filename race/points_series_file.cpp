// The ".series" file that describes a championship: its name, its field of numbered computer
// riders and their skill, and its events with their tracks, race lengths and points tables.
// Series files come with the data or from players, so every count and name is checked before
// it is used, and a file that does not hold together is left out with a message.
#include <stdio.h>
#include <string.h>

#include "race/points_series.h"

namespace {

// The readers below share this record, so a failure at any depth leaves its reason in the caller's
// buffer. It borrows the stream and the buffer and frees neither.
struct SeriesReader {
    FileStream* stream;
    char* why;
    int32_t why_size;
};

// Returns 0 so that a reader can report and give up in one return statement; a reason too long for
// the buffer is cut.
int fail(SeriesReader* r, const char* what) {
    snprintf(r->why, (size_t)r->why_size, "%s", what);
    return 0;
}

// A text: double-quoted (1 to 1023 characters up to the closing quote), else one word.
int read_text(SeriesReader* r, char* out, const char* what) {
    char why[160];
    if (stream_scanf(r->stream, " \"") == 0) {
        // The width 1023 leaves room for the terminator, so out must hold SERIES_TEXT_BYTES. The
        // bracket conversion needs at least one character, which is why an empty pair of quotes is
        // refused.
        if (stream_scanf(r->stream, "%1023[^\"]", out) == 1 && stream_scanf(r->stream, "\"") == 0)
            return 1;
        snprintf(why, sizeof why, "%s is not a quoted text of 1 to 1023 characters", what);
        return fail(r, why);
    }
    if (stream_scanf(r->stream, "%1023s", out) == 1) return 1;
    snprintf(why, sizeof why, "%s is missing", what);
    return fail(r, why);
}

// Both bounds are inclusive. A number out of range has already been stored in value when 0 is
// returned, so the caller must not use it.
int read_int(SeriesReader* r, int32_t* value, int32_t lo, int32_t hi, const char* what) {
    char why[160];
    if (stream_scanf(r->stream, "%d", value) != 1) {
        snprintf(why, sizeof why, "%s is missing or not a number", what);
        return fail(r, why);
    }
    if (*value < lo || *value > hi) {
        snprintf(why, sizeof why, "%s %d is outside %d..%d", what, *value, lo, hi);
        return fail(r, why);
    }
    return 1;
}

// The match is case-sensitive, and any other word counts as the highest skill, 2, rather than as
// an error.
int32_t skill_from_word(const char* word) {
    if (strcmp(word, "Novice") == 0) return 0;
    if (strcmp(word, "Amateur") == 0) return 1;
    return 2;
}

// The index of the folder in the track list; -1 when it names no listed track.
int32_t listed_track_index(const char* folder) {
    // One byte more than a text buffer: "@", up to 1023 characters and the terminator make 1025.
    char name[SERIES_TEXT_BYTES + 1];
    snprintf(name, sizeof name, "@%s", folder);
    if (!is_safe_data_name(name)) return -1;
    for (int32_t i = 0; i < shell_track_count(); i++) {
        const char* listed = shell_track_folder(i);
        if (listed && strcmp(listed, folder) == 0) return i;
    }
    return -1;
}

// Fills only the first 40 of the table's 160 entries. The other 120 keep the zeros set when the
// events were allocated, so later places score nothing.
int read_points_table(SeriesReader* r, int32_t* table, const char* what) {
    for (int32_t k = 0; k < SERIES_POINT_PLACES; k++)
        if (!read_int(r, &table[k], INT32_MIN, INT32_MAX, what)) return 0;
    return 1;
}

// The order of the reads is the file's format: name, track, minutes, laps, 40 finishing points, 40
// series points.
int read_event(SeriesReader* r, SeriesEvent* event, int32_t index) {
    char text[SERIES_TEXT_BYTES], folder[SERIES_TEXT_BYTES], what[64];
    snprintf(what, sizeof what, "the name of event %d", index + 1);
    if (!read_text(r, text, what)) return 0;
    // The text lives in a local buffer, so the event keeps the interned copy.
    event->name = intern_string(text);
    snprintf(what, sizeof what, "the track of event %d", index + 1);
    if (!read_text(r, folder, what)) return 0;
    event->track = listed_track_index(folder);
    if (event->track < 0) {
        char why[SERIES_TEXT_BYTES + 64];
        snprintf(why, sizeof why, "event %d names the track '%.100s', which is not listed",
                 index + 1, folder);
        return fail(r, why);
    }
    if (debug_level > 0) kobl_log("  event %s (%s)\n", folder, event->name);
    snprintf(what, sizeof what, "the minutes of event %d", index + 1);
    if (!read_int(r, &event->minutes, 0, SERIES_MAX_MINUTES, what)) return 0;
    snprintf(what, sizeof what, "the laps of event %d", index + 1);
    if (!read_int(r, &event->laps, 0, SERIES_MAX_LAPS, what)) return 0;
    snprintf(what, sizeof what, "a finishing point of event %d", index + 1);
    if (!read_points_table(r, event->finishing_points, what)) return 0;
    snprintf(what, sizeof what, "a series point of event %d", index + 1);
    if (!read_points_table(r, event->series_points, what)) return 0;
    if (debug_level > 0) kobl_log("  event %s (%s)\n", folder, event->name);
    return 1;
}

} // namespace

// The names are interned and are not freed here. Zeroing also clears the counts, so no loop runs
// over the freed events.
void free_points_series(PointsSeries* series) {
    mem_free(series->events);
    mem_free(series->standings_path);
    memset(series, 0, sizeof *series);
}

int parse_points_series(FileStream* stream, const char* file_name, PointsSeries* series, char* why,
                        int32_t why_size) {
    SeriesReader r = {stream, why, why_size};
    char text[SERIES_TEXT_BYTES];
    // Nothing is freed first, so series must not own events or a path from an earlier read.
    memset(series, 0, sizeof *series);
    if (!read_text(&r, text, "the series name")) return 0;
    series->name = intern_string(text);
    if (debug_level > 0) kobl_log("series %s (%s)\n", file_name, series->name);
    // At most 159 robots, which with the player fill the 160 places. The count is checked before
    // it bounds the loop that fills robot_numbers.
    if (!read_int(&r, &series->robot_count, 0, SERIES_MAX_ROBOTS, "the robot count")) return 0;
    if (!read_text(&r, text, "the robot skill")) return 0;
    series->robot_skill = skill_from_word(text);
    for (int32_t i = 0; i < series->robot_count; i++)
        if (!read_int(&r, &series->robot_numbers[i], 0, SERIES_MAX_ROBOT_NUMBER, "a robot number"))
            return 0;
    int32_t events = 0;
    if (!read_int(&r, &events, 0, SERIES_MAX_EVENTS, "the event count")) return 0;
    if (events > 0) {
        // An event takes about 2.6 KB, so even 1000 of them stay far below the 32-bit limit.
        uint32_t bytes = (uint32_t)(sizeof(SeriesEvent) * (uint32_t)events);
        series->events = (SeriesEvent*)xmalloc(bytes);
        memset(series->events, 0, bytes);
    }
    series->event_count = events;
    for (int32_t e = 0; e < events; e++) {
        if (!read_event(&r, &series->events[e], e)) {
            free_points_series(series);
            return 0;
        }
    }
    return 1;
}

int read_points_series(const char* name, PointsSeries* series) {
    memset(series, 0, sizeof *series);
    size_t length = strlen(name);
    // The literal's size, 12, covers "@", the suffix appended later and the terminator: "a.series"
    // has 8 characters and gets 20 bytes.
    char* path = (char*)xmalloc((uint32_t)(length + sizeof "@_standings"));
    snprintf(path, length + sizeof "@_standings", "@%s", name);
    if (!is_safe_data_name(path)) {
        console_printf("Points series '%.200s' left out: not a plain data name\n", name);
        mem_free(path);
        return 0;
    }
    FileStream* stream = stream_open(path, "rb");
    if (!stream) {
        console_printf("Points series '%.200s' left out: it cannot be opened\n", name);
        mem_free(path);
        return 0;
    }
    char why[SERIES_TEXT_BYTES + 64] = "";
    int accepted = parse_points_series(stream, name, series, why, (int32_t)sizeof why);
    stream_close(stream);
    if (!accepted) {
        console_printf("Points series '%.200s' left out: %.400s\n", name, why);
        mem_free(path);
        return 0;
    }
    strcat(path, "_standings");
    // From here the series owns the path, and free_points_series releases it.
    series->standings_path = path;
    // Needs the parsed robot and event counts, and sets the completed count and places from which
    // the overall places are then computed.
    read_series_standings(series);
    compute_series_overall_places(series);
    return 1;
}
