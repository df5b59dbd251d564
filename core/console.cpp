// The message routine: every user-visible message goes to the log and to the on-screen ring.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/core.h"

ConsoleRing console_ring;
int32_t message_lines = 5;
double game_clock_total;

void console_print(const char* text) {
    size_t length = strlen(text);
    // A text marked with 0x13 is for the screen only, as the log's own rule has it.
    if ((unsigned char)text[0] != 0x13) {
        // Colours switched on by an escape in the text end with the line.
        int has_escape = memchr(text, 27, length) != NULL;
        int ends_line = length > 0 && text[length - 1] == '\n';
        kobl_log("%s%s%s", text, has_escape ? "\033[0m" : "", ends_line ? "" : "\n");
    }
    char* line = console_ring.lines[console_ring.next_line];
    console_ring.next_line = (console_ring.next_line + 1) % CONSOLE_LINES;
    size_t kept = length < CONSOLE_LINE_BYTES - 1 ? length : CONSOLE_LINE_BYTES - 1;
    memset(line, 0, CONSOLE_LINE_BYTES);
    memcpy(line, text, kept);
    if (console_ring.overlay_count < message_lines) console_ring.overlay_count++;
    console_ring.overlay_until = game_clock_total + 2.0;
}

void console_printf(const char* format, ...) {
    // The ring keeps a line's first 127 bytes; the log gets the whole text, a long path included.
    char text[1024];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    if ((size_t)length < sizeof text) {
        console_print(text);
        return;
    }
    char* whole = (char*)xmalloc((uint32_t)length + 1);
    va_start(args, format);
    vsnprintf(whole, (size_t)length + 1, format, args);
    va_end(args);
    console_print(whole);
    mem_free(whole);
}

void console_clear(void) {
    memset(console_ring.lines, 0, sizeof console_ring.lines);
}
