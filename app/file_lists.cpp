// The track, demo and series lists, built once at start-up from the names of the data files and
// kept for the whole run.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "app/app_internal.h"
#include "race/race.h"

// Each builder filters a null-terminated array of data file names into a global list that owns
// heap copies of its strings, so no entry points into the caller's array. Tracks and demos are
// kept as two parallel arrays sharing one index and count; series are parsed into structs. The
// track and demo builders append at the current count, so a rebuild from scratch needs the
// matching free function first, which also resets the list to empty.
static char* copy_text(const char* text, size_t length) {
    char* copy = (char*)xmalloc((uint32_t)length + 1);
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// The match is case-sensitive. The length test comes first because a shorter text would put the
// compare pointer before its start.
static int ends_with(const char* text, const char* suffix) {
    size_t length = strlen(text), suffix_length = strlen(suffix);
    return length >= suffix_length && strcmp(text + length - suffix_length, suffix) == 0;
}

static char** grow_names(char** names, int32_t count) {
    // Room for count + 1 entries; the lists are short, so growing one at a time is fine.
    char** grown = (char**)mem_realloc(names, (uint32_t)(sizeof(char*) * (count + 1)));
    if (!grown) fatal_out_of_memory();
    return grown;
}

// The first line of the folder's "desc": bytes up to the end, a CR, a LF or a zero byte.
static char* read_track_description(const char* folder) {
    char name[1100];
    snprintf(name, sizeof name, "@%s/desc", folder);
    FileStream* stream = stream_open(name, "rb");
    // A folder without a "desc" is shown under its folder name; an existing but empty "desc" gives
    // an empty display name.
    if (!stream) return copy_text(folder, strlen(folder));
    char line[256];
    size_t length = 0;
    int c;
    // Bytes beyond the first 255 are read and dropped, so a long line is cut short. c stays an int
    // so that a negative end result differs from every byte value.
    while ((c = stream_getc(stream)) >= 0 && c != '\r' && c != '\n' && c != 0)
        if (length < sizeof line - 1) line[length++] = (char)c;
    stream_close(stream);
    return copy_text(line, length);
}

// Ignores case and returns a strcmp-style sign. A name that is a prefix of another sorts first:
// "Abc" against "abcd" compares 0 with 'd' and returns a negative value. The unsigned char casts
// matter because tolower is undefined for negative chars other than EOF.
int compare_track_names(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = tolower((unsigned char)*a), cb = tolower((unsigned char)*b);
        if (ca != cb) return ca - cb;
        if (!ca) return 0;
    }
}

int build_track_list(const char* const* names) {
    TrackList* list = &track_list;
    for (int32_t i = 0; names && names[i]; i++) {
        const char* name = names[i];
        if (!ends_with(name, "/terrain.hf") && !ends_with(name, "/terrain.hf.gz")) continue;
        const char* slash = strrchr(name, '/');
        list->folders = grow_names(list->folders, list->count);
        list->display_names = grow_names(list->display_names, list->count);
        // The suffix test above ensures that a slash exists. "tracks/hill/terrain.hf.gz" gives the
        // folder "tracks/hill".
        list->folders[list->count] = copy_text(name, (size_t)(slash - name));
        list->display_names[list->count] = read_track_description(list->folders[list->count]);
        list->count++;
    }
    // The exchange sort keeps equal names in their index order.
    for (int32_t i = 0; i + 1 < list->count; i++) {
        for (int32_t j = i + 1; j < list->count; j++) {
            if (compare_track_names(list->display_names[i], list->display_names[j]) <= 0) continue;
            char* folder = list->folders[i];
            char* display = list->display_names[i];
            // Both arrays swap together, since a folder and its display name are tied only by
            // their index.
            list->folders[i] = list->folders[j];
            list->display_names[i] = list->display_names[j];
            list->folders[j] = folder;
            list->display_names[j] = display;
        }
    }
    if (command_line_options.debug_level)
        for (int32_t i = 0; i < list->count; i++)
            kobl_log("%s -> %s\n", list->folders[i], list->display_names[i]);
    // Zero tells the caller that the list holds no track at all.
    return list->count > 0;
}

void build_demo_list(const char* const* names) {
    DemoList* list = &demo_list;
    for (int32_t i = 0; names && names[i]; i++) {
        const char* name = names[i];
        if (strncmp(name, "demos/", 6) != 0 || !ends_with(name, ".vtdemo")) continue;
        const char* slash = strrchr(name, '/');
        const char* dot = strrchr(name, '.');
        const char* start = slash + 1;
        // Cuts at the last dot, so "demos/run.1.vtdemo" is displayed as "run.1".
        size_t length = dot && dot >= start ? (size_t)(dot - start) : strlen(start);
        list->paths = grow_names(list->paths, list->count);
        list->display_names = grow_names(list->display_names, list->count);
        list->paths[list->count] = copy_text(name, strlen(name));
        list->display_names[list->count] = copy_text(start, length);
        if (command_line_options.debug_level)
            kobl_log("%s -> %s\n", list->paths[list->count], list->display_names[list->count]);
        list->count++;
    }
}

// Rounds up, so a partly filled last page counts: with 10 rows a page, 21 demos would take 3
// pages. An empty list still has one page.
int32_t demo_page_count(void) {
    int32_t pages = (demo_list.count + LIST_PAGE_ROWS - 1) / LIST_PAGE_ROWS;
    return pages < 1 ? 1 : pages;
}

// Exact, case-sensitive lookup; a null or unknown folder gives -1.
int32_t find_track_folder(const char* folder) {
    for (int32_t i = 0; folder && i < track_list.count; i++)
        if (strcmp(track_list.folders[i], folder) == 0) return i;
    return -1;
}

void build_series_list(const char* const* names) {
    // The first pass only counts, so the structs can be allocated once. The count is an upper
    // limit, because a file that fails to read takes no slot.
    int32_t files = 0;
    for (int32_t i = 0; names && names[i]; i++)
        if (ends_with(names[i], ".series")) files++;
    // Past this point names can't be null, which is why the second loop doesn't test it again.
    if (!files) return;
    SeriesList* list = &series_list;
    list->series = (PointsSeries*)xmalloc((uint32_t)(sizeof(PointsSeries) * files));
    memset(list->series, 0, sizeof(PointsSeries) * files);
    for (int32_t i = 0; names[i]; i++) {
        if (!ends_with(names[i], ".series")) continue;
        PointsSeries* series = &list->series[list->count];
        if (read_points_series(names[i], series)) {
            list->count++;
        } else {
            // The slot is reused by the next series file, so whatever the failed read left in it
            // is cleared.
            memset(series, 0, sizeof *series);
        }
    }
    if (!list->count) {
        mem_free(list->series);
        list->series = NULL;
    }
}

static void free_names(char** names, int32_t count) {
    for (int32_t i = 0; i < count; i++) mem_free(names[i]);
    mem_free(names);
}

// Each series owns its events and standings path, so these are released before the block that
// holds the pointers to them.
void free_track_and_series_lists(void) {
    for (int32_t i = 0; i < series_list.count; i++) {
        mem_free(series_list.series[i].events);
        mem_free(series_list.series[i].standings_path);
    }
    mem_free(series_list.series);
    series_list = {};
    free_names(track_list.folders, track_list.count);
    free_names(track_list.display_names, track_list.count);
    track_list = {};
}

void free_demo_list(void) {
    free_names(demo_list.paths, demo_list.count);
    free_names(demo_list.display_names, demo_list.count);
    demo_list = {};
}
