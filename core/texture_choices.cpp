// The texture choices a menu offers for a file-name prefix (skins, plastics, ...).
#include "core/core_internal.h"

// Builds two parallel lists for a menu, paths and display names, by filtering list_all_files on
// suffix and on the prefix of the base name. Entry 0 is "default" with a NULL path. The strings
// are interned, so a refill only resets the counts and frees no text.
static int ends_with(const char* text, const char* suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    return n >= m && strcmp(text + n - m, suffix) == 0;
}

static void append_text(GrowableArray* list, const char* text) {
    array_append(list, &text);
}

void list_texture_choices(GrowableArray* paths, GrowableArray* names, const char* prefix) {
    if (!paths->data) array_init(paths, (int32_t)sizeof(const char*));
    if (!names->data) array_init(names, (int32_t)sizeof(const char*));
    paths->count = 0;
    names->count = 0;
    append_text(paths, NULL);
    append_text(names, "default");
    const char** files = list_all_files();
    size_t prefix_length = strlen(prefix);
    for (int32_t i = 0; files && files[i]; i++) {
        const char* file = files[i];
        if (!ends_with(file, ".png") || ends_with(file, "_norm.png") ||
            ends_with(file, "_spec.png"))
            continue;
        const char* slash = strrchr(file, '/');
        const char* base = slash ? slash + 1 : file;
        if (strncmp(base, prefix, prefix_length) != 0) continue;
        size_t length = strlen(file);
        // Room for the "@" and the terminating zero. The buffer is reused below for the display
        // name, which is always shorter.
        char* text = (char*)xmalloc((uint32_t)(length + 2));
        text[0] = '@';
        memcpy(text + 1, file, length + 1);
        append_text(paths, intern_string(text));
        // The display name: the base without the prefix and without ".png".
        size_t base_length = strlen(base);
        // "skin-red.png" with prefix "skin-" shows 12 - 5 - 4 = 3 characters, "red". A prefix that
        // reaches into ".png" gives an empty name instead of wrapping below zero.
        size_t shown = base_length >= prefix_length + 4 ? base_length - prefix_length - 4 : 0;
        memcpy(text, base + prefix_length, shown);
        text[shown] = 0;
        append_text(names, intern_string(text));
        mem_free(text);
    }
}
