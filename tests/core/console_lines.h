// Lines of the console ring that hold a text: what the user was told.
#pragma once

#include <string.h>

#include "core/core.h"

inline int console_lines_with(const char* text) {
    int n = 0;
    for (int i = 0; i < CONSOLE_LINES; i++)
        if (strstr(console_ring.lines[i], text)) n++;
    return n;
}
