// The console commands that print what the game holds: the frame-time histogram, the file
// index and the camera keyframes.
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "race/race.h"
#include "render/render.h"
#include "ui/ui_internal.h"

int run_fpshist_command(const ConsoleCommand*, const char*, const char*) {
    char line[CONSOLE_LINE_BYTES];
    int used = 0;
    for (int32_t i = 0; i < ADVANCE_HISTOGRAM_BUCKETS; i++) {
        used += snprintf(line + used, sizeof line - (size_t)used, "%d=%d ", 128 >> i,
                         (int)frame_clock.histogram[i]);
        if (used >= (int)sizeof line) used = (int)sizeof line - 1;
        frame_clock.histogram[i] = 0;
    }
    console_print(line);
    return 1;
}

// 1 when text ends with ending, letters compared without their case.
static int ends_with_any_case(const char* text, const char* ending) {
    size_t length = strlen(text), tail = strlen(ending);
    return tail <= length && strcasecmp(text + length - tail, ending) == 0;
}

int run_listfiles_command(const ConsoleCommand*, const char* argument, const char*) {
    char ending[CONSOLE_LINE_BYTES];
    snprintf(ending, sizeof ending, "%s", argument);
    size_t length = strlen(ending);
    while (length > 0 && (ending[length - 1] == ' ' || ending[length - 1] == '\t'))
        ending[--length] = 0;
    build_file_index();
    // Whole entries, so the ending is compared with the real end of a long path.
    char entry[2048];
    for (int32_t i = 0; describe_file_entry(i, entry, sizeof entry); i++)
        if (ends_with_any_case(entry, ending)) console_print(entry);
    return 1;
}

int run_listkeys_command(const ConsoleCommand*, const char*, const char*) {
    const CameraKeyframe* keys = (const CameraKeyframe*)camera_keyframes.data;
    for (int32_t i = 0; i < camera_keyframes.count; i++) {
        const CameraKeyframe* k = &keys[i];
        console_printf("pos = { %.2f, %.2f, %.2f }, rot = { %.2f, %.2f, %.2f, %.2f }, time = %.2f",
                       k->position[0], k->position[1], k->position[2], k->quaternion[0],
                       k->quaternion[1], k->quaternion[2], k->quaternion[3],
                       k->tick * RACE_TICK_LENGTH);
    }
    return 1;
}
