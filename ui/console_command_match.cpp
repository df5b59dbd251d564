// How the console tells its command words apart: whole lines, prefixes and free-standing words.
#include <ctype.h>
#include <string.h>

#include "ui/ui_internal.h"

// Compares console text with a command word and returns where the argument starts, as a pointer
// into the caller's text, or NULL for no match.
const char* skip_console_space(const char* text) {
    while (isspace((unsigned char)*text)) text++;
    return text;
}

// With the word "fov", MATCH_PREFIX takes "fov90" and returns "90"; MATCH_WORD refuses it, needing
// space or the end after the word.
const char* match_console_word(const char* text, const char* word, int32_t how) {
    size_t length = strlen(word);
    switch (how) {
    case MATCH_EXACT:
        return strcmp(text, word) == 0 ? text + length : NULL;
    case MATCH_PREFIX:
        return strncmp(text, word, length) == 0 ? text + length : NULL;
    case MATCH_WORD: {
        text = skip_console_space(text);
        if (strncmp(text, word, length) != 0) return NULL;
        const char* after = text + length;
        if (*after && !isspace((unsigned char)*after)) return NULL;
        return skip_console_space(after);
    }
    default:
        return NULL;
    }
}
