// The riding-lines files ("lines_novice", "lines_amateur", "lines_expert" in a track folder):
// one text file per robot skill holding every section's lines with their statistics, read at
// each restart and written back when learning is on.
#include <stdio.h>
#include <string.h>

#include "ai/ai_internal.h"

// Statistics beyond these are scaled down when a file is read, so sums cannot overflow while
// a race adds to them.
enum { LINE_SUM_LIMIT = 100000000, LINE_COUNT_LIMIT = 65535, LINE_HALVING_PASSES = 17 };

static int statistics_oversized(const AutopilotLine* slot) {
    return slot->sum_b > LINE_SUM_LIMIT || slot->tests > LINE_COUNT_LIMIT ||
           slot->failures > LINE_COUNT_LIMIT;
}

// Halves the tests (keeping the averages) and the failures until the numbers fit, then clamps.
static void scale_statistics(AutopilotLine* slot) {
    for (int pass = 0; pass < LINE_HALVING_PASSES && statistics_oversized(slot); pass++) {
        if (slot->tests >= 2) {
            int32_t half = slot->tests / 2;
            slot->sum_a = slot->sum_a / slot->tests * half;
            slot->sum_b = slot->sum_b / slot->tests * half;
            slot->tests = half;
        }
        slot->failures /= 2;
    }
    if (slot->sum_a > LINE_SUM_LIMIT) slot->sum_a = LINE_SUM_LIMIT;
    if (slot->sum_b > LINE_SUM_LIMIT) slot->sum_b = LINE_SUM_LIMIT;
    if (slot->tests > LINE_COUNT_LIMIT) slot->tests = LINE_COUNT_LIMIT;
    if (slot->failures > LINE_COUNT_LIMIT) slot->failures = LINE_COUNT_LIMIT;
}

static int read_point(FileStream* stream, LinePoint* point) {
    return stream_scanf(stream, " [ %f %f %f ] %f %f", &point->x, &point->y, &point->z,
                        &point->speed, &point->lean) == 5;
}

void autopilot_read_line(FileStream* stream, AutopilotLine* slot) {
    int32_t v[9];
    if (stream_scanf(stream, " %d %d %d %d %d %d %d %d %d ", &v[0], &v[1], &v[2], &v[3], &v[4],
                     &v[5], &v[6], &v[7], &v[8]) < 9)
        return;
    int32_t count = v[0];
    // The count sizes an allocation: a damaged one is refused like a record that does not
    // parse, and reading goes on at the next token.
    if (count < 1 || count > LINE_MAX_POINTS) return;
    if (!slot) {
        LinePoint dropped;
        for (int32_t i = 0; i < count && read_point(stream, &dropped); i++) {
        }
        return;
    }
    LinePoint* points = (LinePoint*)xmalloc((uint32_t)count * (uint32_t)sizeof(LinePoint));
    for (int32_t i = 0; i < count; i++) {
        if (!read_point(stream, &points[i])) {
            mem_free(points);
            autopilot_clear_slot(slot);
            return;
        }
    }
    autopilot_clear_slot(slot);
    slot->points = points;
    slot->count = count;
    slot->time_a = v[1];
    slot->time_b = v[2];
    slot->tests = v[3];
    slot->min_a = v[4];
    slot->min_b = v[5];
    slot->sum_a = v[6];
    slot->sum_b = v[7];
    slot->failures = v[8];
    slot->id = autopilot_next_line_id();
    scale_statistics(slot);
}

void autopilot_load_lines(const char* path) {
    FileStream* stream = path ? stream_open(path, "rb") : NULL;
    if (!stream) return;
    int32_t entries = 0;
    // A file written for other gates (the track was edited) fits no section: no lines at all.
    if (!autopilot_lines || stream_scanf(stream, "ct03 %d ", &entries) != 1 ||
        entries != autopilot_entry_count) {
        stream_close(stream);
        return;
    }
    for (int32_t e = 0; e < autopilot_entry_count; e++) {
        int32_t records = 0;
        if (stream_scanf(stream, " %d ", &records) != 1) break;
        // A damaged count would have the loop run on for ever past the end of the file.
        if (records < 0 || records > LINE_MAX_RECORDS) break;
        if (debug_level != 0) kobl_log("%d: %d\n", e, records);
        AutopilotLine* lines = &autopilot_lines[e * LINE_SLOTS];
        for (int32_t i = 0; i < records; i++)
            autopilot_read_line(stream, i < LINE_SLOTS ? &lines[i] : NULL);
    }
    stream_close(stream);
}

static void write_record(FileStream* stream, const AutopilotLine* slot) {
    stream_printf(stream, "%d %d %d %d %d %d %d %d %d\n", slot->count, slot->time_a, slot->time_b,
                  slot->tests, slot->min_a, slot->min_b, slot->sum_a, slot->sum_b, slot->failures);
    for (int32_t i = 0; i < slot->count; i++) {
        const LinePoint* p = &slot->points[i];
        stream_printf(stream, "[%f %f %f] %f %f\n", p->x, p->y, p->z, p->speed, p->lean);
    }
}

void autopilot_write_lines(const char* path) {
    // Without a table there is nothing learned to keep, and the old file stays as it is.
    if (!autopilot_learning || !autopilot_lines || !path) return;
    size_t length = strlen(path) + 5;
    char* temp = (char*)xmalloc((uint32_t)length);
    snprintf(temp, length, "%s.new", path);
    FileStream* stream = stream_open(temp, "wb");
    if (!stream) {
        mem_free(temp);
        return;
    }
    stream_printf(stream, "ct03 %d\n", autopilot_entry_count);
    for (int32_t e = 0; e < autopilot_entry_count; e++) {
        const AutopilotLine* lines = &autopilot_lines[e * LINE_SLOTS];
        int32_t stored = 0;
        for (int32_t k = 0; k < LINE_SLOTS; k++) stored += lines[k].count >= 1;
        stream_printf(stream, "%d\n", stored);
        for (int32_t k = 0; k < LINE_SLOTS; k++)
            if (lines[k].count >= 1) write_record(stream, &lines[k]);
    }
    // The old file is replaced only by a complete new one: a full disk keeps the old lines.
    int flushed = stream_flush(stream) == 0;
    stream_close(stream);
    if (flushed) replace_file(temp, path);
    mem_free(temp);
}
