// Stand-ins for the menus and the settings file until they are built: no page is ever drawn,
// keys go nowhere, the settings keep their defaults and "@config" is neither read nor written.
#include <stdio.h>
#include <string.h>

#include "ui/ui.h"

int32_t menu_page = -1;
int32_t selected_item;
int32_t menu_keys_blocked;
int32_t menu_lineup[160];
char server_history[SERVER_HISTORY_ENTRIES][SERVER_HISTORY_BYTES];
int32_t server_history_cursor = -1;

BindingCapture binding_capture;
void poll_binding_capture(void) {}
void end_binding_capture(void) {
    binding_capture.target = NULL;
}

void draw_menu(void) {}
void handle_menu_key(uint32_t) {}
void update_menu_hover(void) {}
void apply_graphics_preset(int32_t) {}
void show_list_pages(void) {}
void read_config(void) {}
void write_config(void) {}

// The settings' defaults (the graphics ones are the Compatibility preset's).
struct PlaceholderSetting {
    const char* key;
    double value;
};
static PlaceholderSetting placeholder_numbers[] = {
    {"fov", 110},
    {"volume", 10},
    {"comp_volume", 8},
    {"minutes", 0},
    {"laps", 5},
    {"ground_detail", 70},
    {"ground_texture_detail", 9},
    {"model_detail", 50},
    {"model_texture_detail", 9},
    {"roost_density", 1000},
    {"stability", 50},
    {"ghost_fade_distance", 10},
    {"first_person_height", 0},
    {"first_person_angle", 0},
    {"third_person_height", 5},
    {"third_person_distance", 10},
    {"spy", 0},
    {"billboard_optimize_lookahead", 8},
};
static PlaceholderSetting placeholder_choices[] = {
    {"video_mode", 0},       {"skill", 0},
    {"record", 0},           {"ground_texture_dim", 1},
    {"ground_mipmaps", 1},   {"texture_compress", 0},
    {"reflections", 1},      {"use_shader", 1},
    {"render_texture", 0},   {"track", 0},
    {"time_trial_abort", 1}, {"lens_flare", 1},
    {"hide_rider", 0},       {"rigid_camera", 0},
};
static char placeholder_server_name[128] = "";

static PlaceholderSetting* find_setting(PlaceholderSetting* table, size_t count, const char* key) {
    for (size_t i = 0; i < count; i++)
        if (strcmp(table[i].key, key) == 0) return &table[i];
    return NULL;
}

#define FIND(table, key) find_setting(table, sizeof table / sizeof table[0], key)

double get_setting_number(const char* key) {
    PlaceholderSetting* s = FIND(placeholder_numbers, key);
    return s ? s->value : 0.0;
}
void set_setting_number(const char* key, double value) {
    if (PlaceholderSetting* s = FIND(placeholder_numbers, key)) s->value = value;
}
int32_t get_setting_choice(const char* key) {
    PlaceholderSetting* s = FIND(placeholder_choices, key);
    return s ? (int32_t)s->value : 0;
}
void set_setting_choice(const char* key, int32_t index) {
    if (PlaceholderSetting* s = FIND(placeholder_choices, key)) s->value = index;
}
const char* get_setting_text(const char* key) {
    if (strcmp(key, "track") == 0) return "rabbithill";
    if (strcmp(key, "server_name") == 0) return placeholder_server_name;
    return "";
}
void set_setting_text(const char* key, const char* text) {
    if (strcmp(key, "server_name") == 0)
        snprintf(placeholder_server_name, sizeof placeholder_server_name, "%s", text);
}
