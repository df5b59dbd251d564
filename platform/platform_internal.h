// Private to platform/: calls shared by the files of the KOBL library, never by the game.
#pragma once

#include <stddef.h>
#include <stdint.h>

// ---- Log, options, time, message box ----------------------------------------------------------
// Bytes enough for any log prefix "[h:mm:ss.cc] " of 32-bit values, with its terminator.
enum { LOG_PREFIX_BYTES = 48 };
// Writes the time prefix of one log entry for the given time; returns its length.
int log_format_prefix(char out[LOG_PREFIX_BYTES], int32_t seconds, int32_t microseconds);
// Splits a millisecond count of the clock into the seconds and microseconds kobl_get_time gives.
void clock_split_ms(uint64_t ms, int32_t* seconds, int32_t* microseconds);

// Back to the state at program start: no log, options not yet fetched. For tests that run a
// forked child after the parent has already logged or queried.
void log_reset(void);
void options_reset(void);

// 1 while a window of ours is on screen, so that a message box has a display to appear on.
int platform_display_open(void);
// The window code reports here when its window opens (1) and closes (0).
void platform_set_display_open(int open);
