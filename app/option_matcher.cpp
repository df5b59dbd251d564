// Matching one command-line option: "--name", "--name value" or "--name=value"; a lone "--"
// ends the options.
#include <string.h>

#include "app/app_internal.h"

void option_cursor_init(OptionCursor* cursor, int argc, char** argv) {
    cursor->remaining = argc - 1;
    cursor->next = argv + 1;
    cursor->ended = 0;
}

static void consume(OptionCursor* cursor, int count) {
    cursor->remaining -= count;
    cursor->next += count;
}

int match_option(OptionCursor* cursor, const char* name, const char** value) {
    if (cursor->remaining <= 0 || cursor->ended) return 0;
    const char* argument = cursor->next[0];
    if (!value) {
        // A flag never looks for "--": that is the business of the value options.
        if (strcmp(argument, name) != 0) return 0;
        consume(cursor, 1);
        return 1;
    }
    if (strcmp(argument, "--") == 0) {
        cursor->ended = 1;
        consume(cursor, 1);
        return 0;
    }
    size_t length = strlen(name);
    if (strcmp(argument, name) == 0) {
        if (cursor->remaining >= 2) {
            *value = cursor->next[1];
            consume(cursor, 2);
        } else {
            // The last argument: the option matches with no value.
            *value = NULL;
            consume(cursor, 1);
        }
        return 1;
    }
    if (strncmp(argument, name, length) == 0 && argument[length] == '=') {
        *value = argument + length + 1;
        consume(cursor, 1);
        return 1;
    }
    return 0;
}
