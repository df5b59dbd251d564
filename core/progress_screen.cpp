// The progress display of long work: each step draws one whole title-screen frame with its
// message, swallows the input that arrived meanwhile and remembers which step took longest.
#include <stdio.h>
#include <string.h>

#include "core/core_internal.h"

ProgressState progress_state;
int32_t progress_close_requested;
ControlMapEntry* progress_control_map;
const UiNumber* progress_fov_number;

static double clock_seconds(void) {
    int32_t seconds, microseconds;
    kobl_get_time(&seconds, &microseconds);
    return seconds + microseconds * 1e-6;
}

double (*progress_clock)(void) = clock_seconds;
void (*progress_frame_watcher)(const char* text);

static void copy_message(char* out, const char* message) {
    snprintf(out, sizeof progress_state.message, "%s", message);
}

void progress_note_frame(const char* message, double now, double after) {
    // The time since the last frame belongs to the step that frame announced.
    if (now - progress_state.last_frame_time > progress_state.slowest_duration) {
        progress_state.slowest_duration = now - progress_state.last_frame_time;
        copy_message(progress_state.slowest_message, progress_state.message);
    }
    progress_state.last_frame_time = after;
    copy_message(progress_state.message, message);
}

void progress_restart(void) {
    // Both ends of the measure start afresh; otherwise the first step of a restart would be
    // charged with the whole race before it.
    progress_state.slowest_duration = 0.0;
    progress_state.last_frame_time = progress_clock();
}

int progress_spinner_text(const char* message, double now, char* out, int32_t size) {
    if (progress_state.last_spinner_time != 0.0 && now - progress_state.last_spinner_time <= 0.125)
        return 0;
    static const char* const dots[4] = {"", ".", "..", "..."};
    snprintf(out, size, "%.64s%s", message, dots[progress_state.spinner_phase & 3]);
    progress_state.spinner_phase = (progress_state.spinner_phase + 1) % 4;
    progress_state.last_spinner_time = now;
    return 1;
}

void show_progress(const char* message) {
    if (progress_frame_watcher) progress_frame_watcher(message);
    // Keys pressed during the work must do nothing later; only a close request is kept.
    if (main_window) {
        KoblEventCode code;
        int pressed;
        while (kobl_next_event(main_window, &code, &pressed))
            if (code == KOBL_EVENT_CLOSE) progress_close_requested = 1;
    }
    if (progress_control_map)
        for (ControlMapEntry* entry = progress_control_map; entry->binding; entry++)
            entry->value = 0.0f;
    mouse_button_held = 0;

    KoblFrame* frame = main_window ? kobl_begin_frame(main_window) : NULL;
    if (!frame) return;
    float fov = progress_fov_number ? (float)progress_fov_number->value : 110.0f;
    set_projection((float)frame->width, (float)frame->height, fov);
    draw_title_screen(message);
    kobl_end_frame(main_window);

    double now = progress_clock();
    double after = progress_clock();
    progress_note_frame(message, now, after);
}

void begin_progress_step(const char* message) {
    show_progress(message);
    if (message[0]) kobl_log("%s\n", message);
    progress_state.spinner_phase = 0;
}

void show_progress_spinner(const char* message) {
    char text[80];
    if (!progress_spinner_text(message, progress_clock(), text, sizeof text)) return;
    show_progress(text);
    progress_state.last_spinner_time = progress_clock();
}

void show_progress_done(const char* message) {
    char text[80];
    snprintf(text, sizeof text, "%.64s...done", message);
    show_progress(text);
}
