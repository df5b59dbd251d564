// The bike setup as text: one "key=value" line per value, read into the setup's widgets and
// written from them, in "@config" and in the setup files of the console.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "bike/bike_internal.h"

namespace {

enum { SETUP_LINE_BYTES = 1024 };

// Models that were renamed when later years came: a setup of theirs means the old year.
const char* const renamed_models[][2] = {{"qaf250", "qaf250(2008)"},
                                         {"zv250f", "zv250f(2008)"},
                                         {"lmz250", "lmz250(2008)"},
                                         {"jt250f", "jt250f(2008)"}};

const BikeSetupKey* find_key(const char* key) {
    for (const BikeSetupKey& k : bike_setup_keys)
        if (strcmp(k.key, key) == 0) return &k;
    return NULL;
}

void read_model(const char* value) {
    for (const auto& renamed : renamed_models)
        if (strcmp(value, renamed[0]) == 0) value = renamed[1];
    ui_choice_set_by_name(&bike_setup.bike, value);
    bike_setup_list_bike_pictures();
}

// A number that reads as not-a-number would pass every range test and reach the bike's
// setters (and the stability level's integer) as NaN: it is refused like text that is no
// number.
int is_number_text(const char* value) {
    float number;
    return sscanf(value, "%f", &number) == 1 && !isnan(number);
}

int write_line(FileStream* stream, const BikeSetupKey* key) {
    const void* widget = bike_setup_widget(&bike_setup, key);
    if (key->kind == SETUP_NUMBER)
        return stream_printf(stream, "%s=%f\n", key->key, ((const UiNumber*)widget)->value);
    if (key->kind == SETUP_TEXT)
        return stream_printf(stream, "%s=%s\n", key->key, ((const UiTextField*)widget)->text);
    const UiChoice* choice = (const UiChoice*)widget;
    int ok = choice->selected >= 0 && choice->selected < choice->count;
    return stream_printf(stream, "%s=%s\n", key->key, ok ? choice->entries[choice->selected] : "");
}

// The file name a setup is first written to; the finished file replaces the old one.
void temporary_name(const char* name, char* out, size_t size) {
    snprintf(out, size, "%s.tmp", name);
}

void remove_file(const char* name) {
    if (name[0] != '@') {
        unlink(name);
        return;
    }
    const char* root = get_search_root(0);
    if (!root) return;
    char* path = join_path(root, name + 1);
    unlink(path);
    mem_free(path);
}

} // namespace

int read_bike_setup_key(const char* key, const char* value) {
    const BikeSetupKey* k = find_key(key);
    if (!k) return 0;
    void* widget = bike_setup_widget(&bike_setup, k);
    if (widget == &bike_setup.bike) {
        read_model(value);
    } else if (k->kind == SETUP_CHOICE) {
        ui_choice_set_by_name((UiChoice*)widget, value);
    } else if (k->kind == SETUP_TEXT) {
        ui_text_field_set((UiTextField*)widget, value);
    } else if (is_number_text(value) && ui_number_set_from_text((UiNumber*)widget, value)) {
        // The level derives the advanced values; the lines after it may change them again.
        if (widget == &bike_setup.stability) apply_stability((int32_t)bike_setup.stability.value);
    }
    return 1;
}

int write_bike_setup(FileStream* stream) {
    int written = 1;
    for (const BikeSetupKey& key : bike_setup_keys)
        if (write_line(stream, &key) < 0) written = 0;
    return written;
}

int read_bike_setup_file(const char* name) {
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return 0;
    char line[SETUP_LINE_BYTES];
    while (stream_gets(stream, line, sizeof line)) {
        char* equals = strchr(line, '=');
        if (!equals) continue;
        *equals = 0;
        char* value = equals + 1;
        size_t n = strlen(value);
        while (n > 0 && (value[n - 1] == '\r' || value[n - 1] == '\n')) value[--n] = 0;
        read_bike_setup_key(line, value);
    }
    stream_close(stream);
    return 1;
}

int write_bike_setup_file(const char* name) {
    char temporary[1024];
    temporary_name(name, temporary, sizeof temporary);
    FileStream* stream = stream_open(temporary, "wb");
    if (!stream) return 0;
    int written = write_bike_setup(stream);
    written = stream_flush(stream) == 0 && written;
    stream_close(stream);
    // The old setup stays until a whole new one is there to replace it.
    if (written && replace_file(temporary, name)) return 1;
    remove_file(temporary);
    return 0;
}
