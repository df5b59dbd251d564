// The "@config" settings file: one "key=value" line per setting, read once at start and
// written once at shutdown through a temporary file that replaces the old one.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "app/app.h"
#include "ui/ui_internal.h"

enum { CONFIG_LINE_BYTES = 1024, WINDOW_SIZE_MIN = 64, WINDOW_SIZE_MAX = 16384 };
static const char config_name[] = "@config";
static const char config_temporary_name[] = "@config.new";

int parse_binding(ControlBinding* binding, const char* text) {
    while (isspace((unsigned char)*text)) text++;
    const char* close = strchr(text, ')');
    float lo, hi;
    int axis = text[0] == '(' && close && sscanf(text, "(%f,%f)", &lo, &hi) == 2;
    // Readings map through (v - min) / (max - min): a range without width, or with an end
    // that is no number, would feed the bike NaN on every tick.
    if (axis && (!isfinite(lo) || !isfinite(hi) || lo == hi)) return 0;
    binding->key_name = NULL;
    binding->key_code = 0;
    binding->axis_name = NULL;
    binding->axis = NULL;
    binding->axis_min = 0.0f;
    binding->axis_max = 1.0f;
    if (axis) {
        binding->axis_min = lo;
        binding->axis_max = hi;
        binding->axis_name = intern_string(close + 1);
        return 1;
    }
    binding->key_name = intern_string(strncmp(text, "(k)", 3) == 0 ? text + 3 : text);
    return 1;
}

// A "%d" value; 0 when it does not convert.
static int int_from_text(const char* text, int32_t* value) {
    int v;
    if (sscanf(text, "%d", &v) != 1) return 0;
    *value = v;
    return 1;
}

static void read_window_size(const SettingEntry* e, const char* value) {
    int32_t v;
    if (!int_from_text(value, &v)) return;
    // A window the platform cannot open would end every later start before the menus.
    if (v < WINDOW_SIZE_MIN || v > WINDOW_SIZE_MAX) {
        v = (int32_t)e->default_value;
        console_printf("%s=%.20s is no window size; using %d\n", e->key, value, (int)v);
    }
    *(int32_t*)e->target = v;
}

static void read_entry(const SettingEntry* e, const char* value) {
    int32_t v;
    switch (e->kind) {
    case SETTING_INT:
        int_from_text(value, (int32_t*)e->target);
        break;
    case SETTING_WINDOW_SIZE:
        read_window_size(e, value);
        break;
    case SETTING_MESSAGE_LINES:
        // The overlay can show no more lines than the message ring holds.
        if (int_from_text(value, &v)) *(int32_t*)e->target = v < 0 ? 0 : v > 1000 ? 1000 : v;
        break;
    case SETTING_TRACK:
        start_track_name = intern_string(value);
        break;
    case SETTING_CHOICE:
        ui_choice_set_by_name((UiChoice*)e->target, value);
        break;
    case SETTING_NUMBER:
        number_from_text((UiNumber*)e->target, value);
        break;
    case SETTING_TEXT:
        ui_text_field_set((UiTextField*)e->target, value);
        break;
    case SETTING_MAP_SCALE:
        float_from_text((float*)e->target, value, 0.125f, 8.0f);
        break;
    case SETTING_BINDING:
        parse_binding((ControlBinding*)e->target, value);
        break;
    case SETTING_USE_FBO:
        ui_choice_set_by_name((UiChoice*)e->target, value);
        render_texture_choice.selected = ((UiChoice*)e->target)->selected == 0 ? 1 : 2;
        break;
    default:
        break;
    }
}

// "slot%02d" and "server_name_hist%02d": 1 when the key was one of them.
static int read_numbered_key(const char* key, const char* value) {
    char name[32];
    for (int32_t i = 0; i < GATE_COUNT; i++) {
        snprintf(name, sizeof name, "slot%02d", (int)i);
        if (strcmp(key, name) == 0) {
            ui_choice_set_by_name(&gate_choices[i], value);
            return 1;
        }
    }
    for (int32_t i = 0; i < SERVER_HISTORY_ENTRIES; i++) {
        snprintf(name, sizeof name, "server_name_hist%02d", (int)i);
        if (strcmp(key, name) == 0) {
            // Whatever the entry can hold comes back whole, as it was written.
            if (strlen(value) < SERVER_HISTORY_BYTES) strcpy(server_history[i], value);
            return 1;
        }
    }
    return 0;
}

void read_setting(const char* key, const char* value) {
    if (read_bike_setup_key(key, value)) return;
    if (const SettingEntry* e = find_setting(key)) {
        read_entry(e, value);
        return;
    }
    read_numbered_key(key, value);
}

// After a line that filled the buffer without its line feed: 1 when the line still ended
// there (only carriage returns, then the line feed or the end), else the rest of the line is
// dropped and 0.
static int line_ended(FileStream* stream) {
    int c = stream_getc(stream);
    while (c == '\r') c = stream_getc(stream);
    if (c == '\n' || c < 0) return 1;
    while (c >= 0 && c != '\n') c = stream_getc(stream);
    return 0;
}

void read_config(void) {
    attach_setting_lists();
    FileStream* stream = stream_open(config_name, "rb");
    if (!stream) return;
    char line[CONFIG_LINE_BYTES];
    while (stream_gets(stream, line, sizeof line)) {
        size_t length = strlen(line);
        // An over-long line is skipped whole: its tail is no setting of its own.
        if (length == sizeof line - 1 && line[length - 1] != '\n' && !line_ended(stream)) continue;
        char* equals = strchr(line, '=');
        if (!equals) continue;
        *equals = 0;
        char* value = equals + 1;
        size_t n = strlen(value);
        while (n > 0 && (value[n - 1] == '\r' || value[n - 1] == '\n')) value[--n] = 0;
        read_setting(line, value);
    }
    stream_close(stream);
}

static int write_entry(FileStream* s, const SettingEntry* e) {
    switch (e->kind) {
    case SETTING_INT:
    case SETTING_WINDOW_SIZE:
    case SETTING_MESSAGE_LINES:
        return stream_printf(s, "%s=%d\n", e->key, *(int32_t*)e->target);
    case SETTING_TRACK: {
        const char* folder = start_track_name;
        if (track_choice.selected >= 0 && track_choice.selected < track_list.count)
            folder = track_list.folders[track_choice.selected];
        return stream_printf(s, "%s=%s\n", e->key, folder);
    }
    case SETTING_CHOICE: {
        const UiChoice* c = (const UiChoice*)e->target;
        if (c->selected < 0 || c->selected >= c->count) return 0;
        return stream_printf(s, "%s=%s\n", e->key, c->entries[c->selected]);
    }
    case SETTING_NUMBER:
        return stream_printf(s, "%s=%f\n", e->key, ((const UiNumber*)e->target)->value);
    case SETTING_TEXT:
        return stream_printf(s, "%s=%s\n", e->key, ((const UiTextField*)e->target)->text);
    case SETTING_MAP_SCALE:
        return stream_printf(s, "%s=%f\n", e->key, *(float*)e->target);
    case SETTING_GATES:
        for (int32_t i = 0; i < GATE_COUNT; i++) {
            const UiChoice* c = &gate_choices[i];
            if (stream_printf(s, "slot%02d=%s\n", (int)i, c->entries[c->selected]) < 0) return -1;
        }
        return 0;
    case SETTING_BIKE_SETUP:
        write_bike_setup(s);
        return 0;
    case SETTING_SERVER_HISTORY:
        for (int32_t i = 0; i < SERVER_HISTORY_ENTRIES; i++)
            if (stream_printf(s, "server_name_hist%02d=%s\n", (int)i, server_history[i]) < 0)
                return -1;
        return 0;
    case SETTING_BINDING: {
        const ControlBinding* b = (const ControlBinding*)e->target;
        if (b->key_name) return stream_printf(s, "%s=(k)%s\n", e->key, b->key_name);
        if (b->axis_name)
            return stream_printf(s, "%s=(%f,%f)%s\n", e->key, b->axis_min, b->axis_max,
                                 b->axis_name);
        return 0;
    }
    default:
        return 0;
    }
}

int write_settings(FileStream* stream) {
    attach_setting_lists();
    for (const SettingEntry* e = setting_entries; e->kind >= 0; e++)
        if (write_entry(stream, e) < 0) return 0;
    return 1;
}

// After a failed write: the half-written temporary goes, the old file stays.
static void remove_temporary(void) {
    const char* root = get_search_root(0);
    if (!root) return;
    char* path = join_path(root, config_temporary_name + 1);
    unlink(path);
    mem_free(path);
}

void write_config(void) {
    // The old file is replaced only by a complete new one: a full disk or a crash while
    // writing leaves the settings of the last good write.
    FileStream* stream = stream_open(config_temporary_name, "wb");
    int good = stream != NULL;
    if (stream) {
        good = write_settings(stream);
        good = stream_sync(stream) && good;
        good = stream_close(stream) && good;
    }
    if (good && replace_file(config_temporary_name, config_name)) return;
    if (stream) remove_temporary();
    console_print("Can't write the settings file; the old one stays\n");
}
