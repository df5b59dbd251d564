// Message boxes. On a display of ours they are SDL's modal box; without one (tests, a dedicated
// run, the option "nomsgbox") the text goes to standard error, so nothing can wait for a click.
#include <SDL.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/kobl.h"
#include "platform/platform_internal.h"

static int display_open_flag;

void platform_set_display_open(int open) {
    display_open_flag = open != 0;
}

int platform_display_open(void) {
    return display_open_flag && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void kobl_message_box(const char* caption, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!kobl_option_flag("nomsgbox", 0) && platform_display_open() &&
        SDL_ShowSimpleMessageBox(0, caption, text, NULL) == 0)
        return;
    size_t length = strlen(text);
    fprintf(stderr, "%s: %s%s", caption, text, length && text[length - 1] == '\n' ? "" : "\n");
    fflush(stderr);
}
