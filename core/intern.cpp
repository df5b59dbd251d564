// The string pool: one stored copy of each distinct text, never freed, compared by pointer.
#include <string.h>

#include "core/core.h"

static struct {
    GrowableArray strings; // of const char*
    int created;
} intern_table;

const char* intern_string(const char* text) {
    if (!intern_table.created) {
        array_init(&intern_table.strings, (int32_t)sizeof(const char*));
        intern_table.created = 1;
    }
    const char** strings = (const char**)intern_table.strings.data;
    for (int32_t i = 0; i < intern_table.strings.count; i++)
        if (strcmp(strings[i], text) == 0) return strings[i];
    size_t length = strlen(text);
    char* copy = (char*)xmalloc((uint32_t)(length + 1));
    memcpy(copy, text, length + 1);
    // A table that cannot grow still hands out the copy; it is just not shared.
    array_append(&intern_table.strings, &copy);
    return copy;
}
