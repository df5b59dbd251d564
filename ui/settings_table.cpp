// The settings the menus hold: their widget records with labels, entries, ranges and defaults,
// the table of settings-file keys over them, and the lookups by key the shell uses.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "app/app.h"
#include "ui/ui_internal.h"

// Keeps the values of the menu settings in widget records and ties each settings-file key to its
// record through one table. Reading, writing, resetting and registering all walk that table or
// search it by key, and cast the target pointer according to the row's kind. The values live in
// the records themselves, so a menu page, the settings file and a graphics preset change the same
// memory. The gate records are filled during static initialization, and the video mode and track
// lists are attached later, once they exist. The last part applies graphics presets and recognizes
// them from the current values.
static const char* no_yes[] = {"No", "Yes"};

// The arguments after the label are the start value, the step and the two limits that
// number_from_text clamps to.
#define NUMBER(label, value, step, lo, hi)                                                         \
    { label, value, step, lo, hi, {-1, -1, -1, -1}, 0, 0 }
// The count comes from sizeof, so entries must be a true array. A pointer would give a wrong
// count, which is why records with lists from elsewhere are written out by hand.
#define CHOICE(label, entries, selected)                                                           \
    {                                                                                              \
        label, entries, (int32_t)(sizeof entries / sizeof entries[0]), selected, {                 \
            -1, -1, -1, -1                                                                         \
        }                                                                                          \
    }

// New race and time trial.
static const char* skill_entries[] = {"Novice", "Amateur", "Expert"};
// The order matters: default_gate_entry returns indices into this list, 1 for Human and 2 for
// Robot.
static const char* gate_entries[] = {"Empty", "Human", "Robot", "Robot (2 stroke)",
                                     "Robot (4 stroke)"};
UiChoice record_demo_choice = CHOICE("Record Demo", no_yes, 0);
UiChoice robot_skill_choice = CHOICE("Robot Skill", skill_entries, 0);
UiNumber minutes_number = NUMBER("Minutes", 0, 1, 0, 60);
UiNumber laps_number = NUMBER("Laps", 5, 1, 0, 50);
// Left empty here because each gate needs its own label; set_up_gate_choices fills it.
UiChoice gate_choices[GATE_COUNT];
UiNumber ghost_fade_number = NUMBER("Ghost Fade Distance", 10, 1, 0, 40);
UiChoice time_trial_abort_choice = CHOICE("Backing Up Aborts Attempt", no_yes, 1);
// Entries come from the track list once it exists.
UiChoice track_choice = {"Track", NULL, 0, 0, {-1, -1, -1, -1}};
// The track is also kept by name, because the settings file can name one before the track list is
// there to select from. When saving, this name is used if the selection is outside the track list.
const char* start_track_name = "rabbithill";

// Graphics and sound.
static const char* fallback_video_modes[] = {"Default Fullscreen", "Windowed"};
// These two names serve until attach_setting_lists finds a display mode list that is not empty.
UiChoice video_mode_choice = CHOICE("Video Mode", fallback_video_modes, 0);
static const char* dim_entries[] = {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024"};
static const char* compress_entries[] = {"No", "Yes", "Always"};
// Presets and the old use_fbo key store indices into this list, so inserting or moving an entry
// changes what they select. Reading use_fbo picks index 1 or 2, the two Hardware methods.
static const char* render_entries[] = {"Software", "Hardware/Copy", "Hardware/Direct",
                                       "Shaders/Copy", "Shaders/Direct"};
static const char* playback_entries[] = {"Playback Only", "Race Against"};
UiNumber ground_detail_number = NUMBER("Ground Geometric Detail", 70, 1, 0, 100);
UiNumber ground_texture_detail_number = NUMBER("Ground Texture Levels", 9, 1, 0, 10);
UiChoice ground_texture_dim_choice = CHOICE("Ground Texture Resolution", dim_entries, 1);
UiChoice ground_mipmaps_choice = CHOICE("Enable Ground Mipmaps", no_yes, 1);
UiChoice texture_compress_choice = CHOICE("Compress Textures", compress_entries, 0);
UiChoice render_texture_choice = CHOICE("Terrain Rendering Method", render_entries, 0);
UiChoice use_shader_choice = CHOICE("Use Shader Programs", no_yes, 1);
UiNumber roost_density_number = NUMBER("Roost Density", 1000, 10, 0, 1000);
UiChoice lens_flare_choice = CHOICE("Enable Lens Flares", no_yes, 1);
UiChoice reflections_choice = CHOICE("Enable Reflections", no_yes, 1);
UiChoice hide_rider_choice = CHOICE("Hide 1st Person Rider", no_yes, 0);
UiChoice rigid_camera_choice = CHOICE("Rigid 3rd person camera", no_yes, 0);
UiNumber model_detail_number = NUMBER("Model Geometric Detail", 50, 1, 0, 100);
UiNumber model_texture_detail_number = NUMBER("Model Texture Detail", 9, 1, 0, 10);
// The limits stay inside 0 to 180 degrees, between which a perspective projection is defined.
UiNumber fov_number = NUMBER("Field Of View", 110, 1, 10, 170);
// The step is 1/32, which binary floating point holds exactly, so 32 steps span the range without
// rounding error.
UiNumber first_person_height_number = NUMBER("1st Person Height", 0, 0.03125, 0, 1);
UiNumber first_person_angle_number = NUMBER("1st Person Angle", 0, 1, 0, 40);
UiNumber third_person_height_number = NUMBER("3rd Person Height", 5, 1, 0, 20);
UiNumber third_person_distance_number = NUMBER("3rd Person Distance", 10, 1, 5, 40);
UiNumber volume_number = NUMBER("Volume", 10, 1, 0, 10);
UiNumber comp_volume_number = NUMBER("Competitor Volume", 8, 1, 0, 10);
UiChoice playback_mode_choice = CHOICE("Playback Mode", playback_entries, 0);
// Only read: older files chose the terrain method with it.
static UiChoice use_fbo_choice = CHOICE("Use Framebuffer Objects", no_yes, 1);

// Multiplayer. There is no public race server to offer, so the field starts empty and the
// player types the address of the server he was given.
static const char default_server_name[] = "";
static char server_text[128] = "";
// The 127 leaves one of the 128 bytes of server_text for the terminator.
UiTextField server_field = {"Server", 127, server_text, 0, 1, {-1, -1, -1, -1}};

// Plain values.
int32_t spy_setting;
int32_t billboard_optimize_lookahead = 8;
int32_t demo_backups;
float map_scale = 1.0f;

// Shortens the first rows of the table: the window size and the draw_ settings are stored in
// command_line_options and not in records of their own.
static CommandLineOptions* const o = &command_line_options;

// The row order is the order of the lines in the written file, and the row with kind -1 ends every
// walk. The target must have the type its kind is cast to. A row without a key stands for a whole
// group, such as the gates, whose keys are made up while writing. The last column is the default
// for the plain values, choices and numbers, and it repeats the start value in the record, so
// change both together. Rows of other kinds are reset by separate code or not through this column.
const SettingEntry setting_entries[] = {
    {"xres", SETTING_WINDOW_SIZE, &o->window_width, 640},
    {"yres", SETTING_WINDOW_SIZE, &o->window_height, 480},
    {"draw_fps", SETTING_INT, &o->draw_fps, 0},
    {"draw_time", SETTING_INT, &o->draw_time, 0},
    {"draw_ping", SETTING_INT, &o->draw_ping, 1},
    {"draw_speed", SETTING_INT, &o->draw_speed, 0},
    {"spy", SETTING_INT, &spy_setting, 0},
    {"track", SETTING_TRACK, &track_choice, 0},
    {"record", SETTING_CHOICE, &record_demo_choice, 0},
    {"skill", SETTING_CHOICE, &robot_skill_choice, 0},
    {"minutes", SETTING_NUMBER, &minutes_number, 0},
    {"laps", SETTING_NUMBER, &laps_number, 5},
    {NULL, SETTING_GATES, gate_choices, 0},
    {"ghost_fade_distance", SETTING_NUMBER, &ghost_fade_number, 10},
    {"time_trial_abort", SETTING_CHOICE, &time_trial_abort_choice, 1},
    {NULL, SETTING_BIKE_SETUP, NULL, 0},
    {"video_mode", SETTING_CHOICE, &video_mode_choice, 0},
    {"server_name", SETTING_TEXT, &server_field, 0},
    {NULL, SETTING_SERVER_HISTORY, server_history, 0},
    {"ground_detail", SETTING_NUMBER, &ground_detail_number, 70},
    {"ground_texture_detail", SETTING_NUMBER, &ground_texture_detail_number, 9},
    {"ground_texture_dim", SETTING_CHOICE, &ground_texture_dim_choice, 1},
    {"ground_mipmaps", SETTING_CHOICE, &ground_mipmaps_choice, 1},
    {"texture_compress", SETTING_CHOICE, &texture_compress_choice, 0},
    {"render_texture", SETTING_CHOICE, &render_texture_choice, 0},
    {"use_shader", SETTING_CHOICE, &use_shader_choice, 1},
    {"roost_density", SETTING_NUMBER, &roost_density_number, 1000},
    {"lens_flare", SETTING_CHOICE, &lens_flare_choice, 1},
    {"reflections", SETTING_CHOICE, &reflections_choice, 1},
    {"hide_rider", SETTING_CHOICE, &hide_rider_choice, 0},
    {"rigid_camera", SETTING_CHOICE, &rigid_camera_choice, 0},
    {"model_detail", SETTING_NUMBER, &model_detail_number, 50},
    {"model_texture_detail", SETTING_NUMBER, &model_texture_detail_number, 9},
    {"fov", SETTING_NUMBER, &fov_number, 110},
    {"first_person_height", SETTING_NUMBER, &first_person_height_number, 0},
    {"first_person_angle", SETTING_NUMBER, &first_person_angle_number, 0},
    {"third_person_height", SETTING_NUMBER, &third_person_height_number, 5},
    {"third_person_distance", SETTING_NUMBER, &third_person_distance_number, 10},
    {"volume", SETTING_NUMBER, &volume_number, 10},
    {"comp_volume", SETTING_NUMBER, &comp_volume_number, 8},
    {"playback_mode", SETTING_CHOICE, &playback_mode_choice, 0},
    {"billboard_optimize_lookahead", SETTING_INT, &billboard_optimize_lookahead, 8},
    {"message_lines", SETTING_MESSAGE_LINES, &message_lines, 5},
    {"demo_backups", SETTING_INT, &demo_backups, 0},
    {"map_scale", SETTING_MAP_SCALE, &map_scale, 1.0},
    {"throttle_key", SETTING_BINDING, &control_bindings[BIND_THROTTLE], 0},
    {"front_brake_key", SETTING_BINDING, &control_bindings[BIND_FRONT_BRAKE], 0},
    {"rear_brake_key", SETTING_BINDING, &control_bindings[BIND_REAR_BRAKE], 0},
    {"left_key", SETTING_BINDING, &control_bindings[BIND_LEFT], 0},
    {"right_key", SETTING_BINDING, &control_bindings[BIND_RIGHT], 0},
    {"clutch_key", SETTING_BINDING, &control_bindings[BIND_CLUTCH], 0},
    {"upshift_key", SETTING_BINDING, &control_bindings[BIND_UPSHIFT], 0},
    {"downshift_key", SETTING_BINDING, &control_bindings[BIND_DOWNSHIFT], 0},
    {"dab_key", SETTING_BINDING, &control_bindings[BIND_DAB], 0},
    {"back_up_key", SETTING_BINDING, &control_bindings[BIND_BACK_UP], 0},
    {"lean_forward_key", SETTING_BINDING, &control_bindings[BIND_LEAN_FORWARD], 0},
    {"lean_backward_key", SETTING_BINDING, &control_bindings[BIND_LEAN_BACKWARD], 0},
    {"pause_key", SETTING_BINDING, &control_bindings[BIND_PAUSE], 0},
    {"step_key", SETTING_BINDING, &control_bindings[BIND_STEP], 0},
    {"rewind_key", SETTING_BINDING, &control_bindings[BIND_REWIND], 0},
    {"skip_key", SETTING_BINDING, &control_bindings[BIND_SKIP], 0},
    {"prev_key", SETTING_BINDING, &control_bindings[BIND_PREV], 0},
    {"next_key", SETTING_BINDING, &control_bindings[BIND_NEXT], 0},
    {"console_key", SETTING_BINDING, &control_bindings[BIND_CONSOLE], 0},
    {"screenshot_key", SETTING_BINDING, &control_bindings[BIND_SCREENSHOT], 0},
    {"ground_texture_distance", SETTING_IGNORED, NULL, 0},
    {"use_fbo", SETTING_USE_FBO, &use_fbo_choice, 1},
    {NULL, -1, NULL, 0},
};

// Gates 18, 19, 21, 22 and 23 start with robots and gate 20 with the player.
static int32_t default_gate_entry(int32_t gate) {
    // Indices count from 0 and labels from 1, so index 19 is Gate 20.
    if (gate == 19) return 1;
    return gate == 17 || gate == 18 || (gate >= 20 && gate <= 22) ? 2 : 0;
}

// The records keep pointers to these labels, so they need static storage. Eight bytes hold "Gate "
// with two digits and the terminator.
static char gate_labels[GATE_COUNT][8];

// Returns a value only so that the initializer of a static variable can call it.
static int set_up_gate_choices(void) {
    for (int32_t i = 0; i < GATE_COUNT; i++) {
        snprintf(gate_labels[i], sizeof gate_labels[i], "Gate %d", (int)(i + 1));
        // The 5 is the number of gate_entries and must follow any change to that list.
        gate_choices[i] = {
            gate_labels[i], gate_entries, 5, default_gate_entry(i), {-1, -1, -1, -1}};
    }
    return 1;
}
// Runs the setup before main. Static initializers in other source files cannot count on the gates
// being filled yet, since the order between files is not fixed.
static const int gate_choices_ready = set_up_gate_choices();

// Compares keys exactly, including case, and returns NULL for an unknown key. Group rows have no
// key and are passed over, so their keys are handled by the caller.
const SettingEntry* find_setting(const char* key) {
    for (const SettingEntry* e = setting_entries; e->kind >= 0; e++)
        if (e->key && strcmp(e->key, key) == 0) return e;
    return NULL;
}

// Puts the defaults back into the existing records, so pointers to them stay valid. A settings
// file read afterwards changes only the keys it contains.
void reset_settings(void) {
    (void)gate_choices_ready;
    register_menu_settings();
    for (const SettingEntry* e = setting_entries; e->kind >= 0; e++) {
        // Only kinds with a single plain value are reset from the table; the track, gates, server
        // fields and bindings follow after the loop.
        switch (e->kind) {
        case SETTING_INT:
        case SETTING_WINDOW_SIZE:
        case SETTING_MESSAGE_LINES:
            *(int32_t*)e->target = (int32_t)e->default_value;
            break;
        case SETTING_CHOICE:
            ((UiChoice*)e->target)->selected = (int32_t)e->default_value;
            break;
        case SETTING_NUMBER:
            ((UiNumber*)e->target)->value = e->default_value;
            break;
        case SETTING_MAP_SCALE:
            *(float*)e->target = (float)e->default_value;
            break;
        default:
            break;
        }
    }
    start_track_name = "rabbithill";
    track_choice.selected = 0;
    // The gates share one table row, whose single default could not describe them, so each gets
    // its own here.
    for (int32_t i = 0; i < GATE_COUNT; i++) gate_choices[i].selected = default_gate_entry(i);
    ui_text_field_set(&server_field, default_server_name);
    server_field.caret = 0;
    // Zero bytes make each history entry an empty string.
    memset(server_history, 0, sizeof server_history);
    server_history_cursor = -1;
    // use_fbo has a kind of its own, which the loop above passes over.
    use_fbo_choice.selected = 1;
    reset_control_bindings();
}

// Points the choice at the list without copying it, so the names must outlive the choice or be
// attached again.
static void attach_list(UiChoice* choice, char** names, int32_t count) {
    // An empty list changes nothing: the video modes keep their fallback names and the track
    // choice keeps the entries it had.
    if (!names || count <= 0) return;
    choice->entries = (const char**)names;
    choice->count = count;
    // A selection from a longer list could point past the end: index 12 with 4 names becomes 0.
    if (choice->selected < 0 || choice->selected >= count) choice->selected = 0;
}

// read_config calls this before the first line, so that a saved video mode is looked up by name
// among the attached modes. write_settings calls it again before the selected names are written.
void attach_setting_lists(void) {
    attach_list(&video_mode_choice, display_mode_list.names, display_mode_list.count);
    // The menu shows display names, while the file stores the folder at the same index, so both
    // arrays of the track list must keep the same order.
    attach_list(&track_choice, track_list.display_names, track_list.count);
}

void show_list_pages(void) {
    attach_setting_lists();
    show_series_list_first_page();
}

// Returns 0 and leaves the number as it was when the text is refused. sscanf stops at the first
// character that does not fit, so "12abc" is read as 12.
int number_from_text(UiNumber* number, const char* text) {
    float value;
    // A NaN passes every clamp and an infinity would be written back as "inf": neither is a
    // setting anyone chose.
    if (sscanf(text, "%f", &value) != 1 || !isfinite(value)) return 0;
    double v = value;
    // Clamps but does not round to the step: for laps, "80" becomes 50 while "5.5" stays 5.5.
    number->value = v < number->min ? number->min : v > number->max ? number->max : v;
    return 1;
}

// Works like number_from_text for a bare float, with limits given by the caller. For the map
// scale, with limits 0.125 and 8, "20" becomes 8.
int float_from_text(float* value, const char* text, float lo, float hi) {
    float v;
    if (sscanf(text, "%f", &v) != 1 || !isfinite(v)) return 0;
    *value = v < lo ? lo : v > hi ? hi : v;
    return 1;
}

// Every setting with a key goes into core's registry, so the subsystems below the menus find it.
void register_menu_settings(void) {
    // This runs when the hooks are installed and again on every reset, so the registry is emptied
    // before it is filled anew.
    clear_setting_registry();
    for (const SettingEntry* e = setting_entries; e->kind >= 0; e++) {
        if (!e->key) continue;
        switch (e->kind) {
        case SETTING_INT:
        case SETTING_WINDOW_SIZE:
        case SETTING_MESSAGE_LINES:
            // The registry is handed the address of the setting and not its present value, so
            // registering may come before the defaults are set.
            register_setting(e->key, SETTING_VALUE_INT, e->target, 0, 0);
            break;
        case SETTING_NUMBER:
            register_setting(e->key, SETTING_VALUE_NUMBER, e->target, 0, 0);
            break;
        case SETTING_MAP_SCALE:
            // These limits repeat the ones read_entry uses for the same key; keep the two pairs
            // equal.
            register_setting(e->key, SETTING_VALUE_FLOAT, e->target, 0.125, 8.0);
            break;
        case SETTING_CHOICE:
            register_setting(e->key, SETTING_VALUE_CHOICE, e->target, 0, 0);
            break;
        case SETTING_TRACK:
            // The track key is registered twice under different value types: once for the menu
            // selection and once for the name in start_track_name.
            register_setting(e->key, SETTING_VALUE_CHOICE, e->target, 0, 0);
            register_setting(e->key, SETTING_VALUE_NAME, &start_track_name, 0, 0);
            break;
        case SETTING_TEXT:
            register_setting(e->key, SETTING_VALUE_TEXT, e->target, 0, 0);
            break;
        // Control bindings, the ignored key and use_fbo end here and are not registered.
        default:
            break;
        }
    }
}

// The columns Compatibility, High FPS, Normal and High Detail; numbers as the 32-bit floats the
// page compares with, choices as entry indices.
struct GraphicsPresetRow {
    // Points to a UiNumber when is_number is set and to a UiChoice otherwise; a wrong flag would
    // write through the wrong type.
    void* target;
    int32_t is_number;
    // The values are whole numbers small enough for a float to hold exactly, so the equality test
    // in matching_graphics_preset is reliable.
    float column[4];
};
// Column 0 holds the same values as the defaults, so after reset_settings the matching preset is
// 0. Settings without a row here, such as the video mode, are neither changed nor compared by a
// preset.
static const GraphicsPresetRow graphics_presets[] = {
    {&ground_detail_number, 1, {70, 50, 70, 90}},
    {&ground_texture_detail_number, 1, {9, 7, 9, 10}},
    {&ground_texture_dim_choice, 0, {1, 1, 2, 3}},
    {&ground_mipmaps_choice, 0, {1, 1, 1, 1}},
    {&texture_compress_choice, 0, {0, 1, 1, 0}},
    {&render_texture_choice, 0, {0, 2, 4, 4}},
    {&use_shader_choice, 0, {1, 0, 1, 1}},
    {&model_detail_number, 1, {50, 25, 50, 75}},
    {&model_texture_detail_number, 1, {9, 7, 9, 10}},
    {&lens_flare_choice, 0, {1, 0, 1, 1}},
    {&reflections_choice, 0, {1, 0, 1, 1}},
    {&roost_density_number, 1, {1000, 0, 1000, 1000}},
};

// Values are stored without clamping, so the table must stay within each record's range and entry
// count.
void apply_graphics_preset(int32_t column) {
    // The -1 that matching_graphics_preset returns for a custom setup also stops here and changes
    // nothing.
    if (column < 0 || column > 3) return;
    for (const GraphicsPresetRow& row : graphics_presets) {
        if (row.is_number)
            ((UiNumber*)row.target)->value = row.column[column];
        else
            ((UiChoice*)row.target)->selected = (int32_t)row.column[column];
    }
}

// Returns the column whose twelve values all equal the current ones, or -1 when a single one
// differs. No two columns are alike, so at most one can match.
int32_t matching_graphics_preset(void) {
    int32_t found = -1;
    for (int32_t column = 0; column < 4; column++) {
        int same = 1;
        for (const GraphicsPresetRow& row : graphics_presets) {
            // The record holds a wider value, so it is narrowed to float before comparing with the
            // table's float.
            if (row.is_number)
                same = same && (float)((UiNumber*)row.target)->value == row.column[column];
            else
                same = same && ((UiChoice*)row.target)->selected == (int32_t)row.column[column];
        }
        if (same) found = column;
    }
    return found;
}
