// KOBL: the platform layer. One window with an OpenGL context, timed input events and axes,
// audio output, the log, options, time and message boxes. KOBL calls nothing of the game.
// This is the whole public contract; everything else in platform/ is private.
#pragma once

#include <stdint.h>

// ---- Lists ----------------------------------------------------------------------------------
// KOBL's own list record, laid out like the game's GrowableArray: data, capacity, count,
// element size. Created with capacity 16, grown by doubling with plain realloc.
struct KoblArray {
    void* data;
    int32_t capacity;
    int32_t count;
    int32_t element_size;
};

// Appends one element (zero-filled when element is NULL); 1, or 0 with the list unchanged.
int growable_array_append(KoblArray* array, const void* element);

// ---- Log, options, time, message box ----------------------------------------------------------
// One time-stamped, flushed log entry. The first message "KOBL_LOGFILE=<path>" opens the log;
// a NULL format closes it for good.
void kobl_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Closes the log stream; later messages are dropped.
void close_log_file(void);
// Options from KOBL_OPTIONS ("[name:value]..."), read once per run.
int kobl_option_flag(const char* name, int default_value);
int kobl_option_int(const char* name, int default_value);
// Monotonic time since the clock's first reading, on the same base as SDL's event time stamps
// (which SDL_Quit would reset: close subsystems with SDL_QuitSubSystem). Always 1.
int kobl_get_time(int32_t* seconds, int32_t* microseconds);
// The same clock in milliseconds, 64 bits wide (never wraps).
uint64_t kobl_get_time_ms(void);
// Returns after at least the given time; the last millisecond is spent polling.
void kobl_sleep(int32_t seconds, int32_t microseconds);
// A modal message box with an OK button; on standard error instead when no display is open or
// the option "nomsgbox" is on.
void kobl_message_box(const char* caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The library's one error report: "Error: <text>" in the log.
void set_last_error(const char* text);

// ---- Window, OpenGL context and frames ------------------------------------------------------

// ---- Events, key names and aliases ----------------------------------------------------------

// ---- Input devices and axes -----------------------------------------------------------------

// ---- Audio drivers and mixer ----------------------------------------------------------------
