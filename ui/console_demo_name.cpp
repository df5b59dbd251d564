// The namedemo command: the name under "demos/" that the race being recorded is kept as.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "race/race.h"
#include "ui/ui_internal.h"

enum { DEMO_NAME_MAX = 1016 };
static const char demo_ending[] = ".vtdemo";

int demo_name_from_text(const char* text, char* name, size_t size) {
    const char* start = skip_console_space(text);
    size_t length = 0;
    while (start[length] && !isspace((unsigned char)start[length])) length++;
    if (length > DEMO_NAME_MAX) return 0;
    size_t ending = sizeof demo_ending - 1;
    int ended = length >= ending && memcmp(start + length - ending, demo_ending, ending) == 0;
    int written = snprintf(name, size, "%.*s%s", (int)length, start, ended ? "" : demo_ending);
    return written >= 0 && (size_t)written < size;
}

int rename_recording_demo(const char* text) {
    if (time_trial_mode || !demo_is_recording()) {
        console_print("Not currently recording a demo");
        return 0;
    }
    char name[1024];
    if (!demo_name_from_text(text, name, sizeof name)) {
        console_print("Name too long");
        return 0;
    }
    // The recording is moved to this name: it must stay a file of the demos folder.
    if (!demo_set_save_name(name)) {
        console_print("Demo name may not leave the demos folder");
        return 0;
    }
    console_print("Demo name updated");
    return 1;
}
