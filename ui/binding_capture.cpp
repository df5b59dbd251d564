// Capturing a new binding: the first key pressed, or a joystick axis moved more than half of
// full scale, whichever holds still for a quarter of a second first. Every axis is watched
// from the reading it had when the capture began.
#include <ctype.h>
#include <math.h>
#include <stdio.h>

#include "ui/ui_internal.h"

struct AxisWatch {
    KoblAxis* axis; // NULL when it failed to open
    float start;
    float extreme; // the reading farthest from start so far
};

static const char* const* watched_names;
static AxisWatch* watches;
static int32_t watch_count;

static const double settle_seconds = 0.25;

// The keyboard calls the key "W" or "Right Ctrl"; bindings are written as the defaults are, "w"
// and "right ctrl" (key lookups ignore case).
static const char* lower_case_key_name(const char* name) {
    char lower[128];
    snprintf(lower, sizeof lower, "%s", name);
    for (char* c = lower; *c; c++) *c = (char)tolower((unsigned char)*c);
    return intern_string(lower);
}

int binding_capture_running(void) {
    return binding_capture.target != NULL;
}

static float axis_reading(KoblAxis* axis) {
    return (float)kobl_read_axis(axis) * (1.0f / 32768.0f);
}

void start_binding_capture(ControlBinding* binding) {
    if (binding_capture.target) end_binding_capture();
    binding_capture.pending_key_name = NULL;
    binding_capture.pending_key_code = 0;
    binding_capture.last_change = game_clock_total;
    binding_capture.target = binding;
    // Without a window there are no devices to watch; a key can still be bound.
    watched_names = main_window ? kobl_axis_names(main_window) : NULL;
    if (debug_level) kobl_log("Watching pots\n");
    watch_count = 0;
    while (watched_names && watched_names[watch_count]) watch_count++;
    if (watch_count == 0) return;
    watches = (AxisWatch*)xmalloc((uint32_t)(sizeof(AxisWatch) * (size_t)watch_count));
    for (int32_t i = 0; i < watch_count; i++) {
        AxisWatch* w = &watches[i];
        w->axis = kobl_open_axis(main_window, watched_names[i]);
        w->start = w->extreme = w->axis ? axis_reading(w->axis) : 0.0f;
        if (debug_level) kobl_log("\t%s %s\n", watched_names[i], w->axis ? "Ok" : "Failed");
    }
}

void end_binding_capture(void) {
    binding_capture.target = NULL;
    for (int32_t i = 0; i < watch_count; i++)
        if (watches[i].axis) kobl_close_axis(watches[i].axis);
    mem_free(watches);
    watches = NULL;
    watch_count = 0;
    if (debug_level) kobl_log("Done watching pots\n");
}

// The binding takes over the watch's open axis; the range leaves a sixteenth of the travel
// at each end. 0, with the binding unchanged, when the range could map nothing.
static int bind_axis(ControlBinding* b, AxisWatch* w, const char* name) {
    float r = w->extreme - w->start;
    float lo = w->start + r * 0.0625f, hi = w->start + r * 0.9375f;
    if (!(lo != hi) || !isfinite(lo) || !isfinite(hi)) return 0;
    b->key_name = NULL;
    b->key_code = 0;
    b->axis_name = intern_string(name);
    if (b->axis) kobl_close_axis(b->axis);
    b->axis = w->axis;
    w->axis = NULL;
    b->axis_min = lo;
    b->axis_max = hi;
    return 1;
}

void poll_binding_capture(void) {
    ControlBinding* b = binding_capture.target;
    if (!b) return;
    double now = game_clock_total;
    for (int32_t i = 0; i < watch_count; i++) {
        AxisWatch* w = &watches[i];
        if (!w->axis) continue;
        float v = axis_reading(w->axis);
        float d = w->start - w->extreme;
        if (fabsf(w->start - v) > fabsf(d)) {
            w->extreme = v;
            binding_capture.last_change = now;
        }
        if (now > binding_capture.last_change + settle_seconds && fabsf(d) > 0.5f &&
            bind_axis(b, w, watched_names[i])) {
            end_binding_capture();
            return;
        }
    }
    if (binding_capture.pending_key_name && now > binding_capture.last_change + settle_seconds) {
        b->key_name = lower_case_key_name(binding_capture.pending_key_name);
        b->key_code = binding_capture.pending_key_code;
        b->axis_name = NULL;
        if (b->axis) kobl_close_axis(b->axis);
        b->axis = NULL;
        end_binding_capture();
    }
}
