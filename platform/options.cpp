// Options from the environment: "KOBL_OPTIONS" holds entries "[name:value]", read once per run.
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "platform/kobl.h"
#include "platform/platform_internal.h"

// Fetched on the first query from any thread; two threads racing there fetch the same text.
static std::atomic<const char*> options_text;

static const char* options_fetch(void) {
    const char* text = options_text.load();
    if (!text) {
        text = getenv("KOBL_OPTIONS");
        if (!text) text = "";
        options_text.store(text);
    }
    return text;
}

void options_reset(void) {
    options_text.store(NULL);
}

// The text right after "[name:" of the first entry for name, or NULL when there is none.
static const char* options_find(const char* name) {
    char key[64];
    size_t length = strnlen(name, 60);
    key[0] = '[';
    memcpy(key + 1, name, length);
    key[length + 1] = ':';
    key[length + 2] = '\0';
    const char* found = strstr(options_fetch(), key);
    return found ? found + length + 2 : NULL;
}

static int options_starts_with(const char* text, const char* word) {
    return strncmp(text, word, strlen(word)) == 0;
}

int kobl_option_flag(const char* name, int default_value) {
    const char* value = options_find(name);
    if (!value) return default_value;
    if (options_starts_with(value, "yes]") || options_starts_with(value, "on]")) return 1;
    if (options_starts_with(value, "no]") || options_starts_with(value, "off]")) return 0;
    kobl_log("unrecognized setting for %s\n", name);
    return default_value;
}

int kobl_option_int(const char* name, int default_value) {
    const char* value = options_find(name);
    if (!value) return default_value;
    char* end;
    long number = strtol(value, &end, 10);
    if (end != value && (number < INT_MIN || number > INT_MAX)) {
        // strtol saturates at long's ends; the caller's int takes the nearest end of its own.
        kobl_log("setting for %s out of range, %d taken\n", name, number < 0 ? INT_MIN : INT_MAX);
        return number < 0 ? INT_MIN : INT_MAX;
    }
    if (end != value) return (int)number;
    kobl_log("unrecognized setting for %s\n", name);
    return default_value;
}
