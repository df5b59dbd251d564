// What the race reads of the shell and the menus (the track list, the settings a load and a
// restart take, the command-line options) and the editor's hooks, in one place: these come
// from the lists and the settings registry below the race, and from the editor's hook table.
#include "race/race_internal.h"
#include "terrain/terrain.h"

int32_t shell_track_count(void) {
    return track_list.count;
}

const char* shell_track_folder(int32_t index) {
    return index >= 0 && index < track_list.count ? track_list.folders[index] : NULL;
}

const char* shell_track_display_name(int32_t index) {
    return index >= 0 && index < track_list.count ? track_list.display_names[index] : NULL;
}

int32_t shell_render_texture_choice(void) {
    return get_setting_choice("render_texture");
}

int32_t shell_selected_track(void) {
    return get_setting_choice("track");
}

// The player's own rider, as the bike setup pages chose him: model, number, name and pictures
// ("default" pictures are none).
void shell_player_description(RiderDescription* out) {
    const UiChoice* model = &bike_setup.bike;
    int chosen = model->selected >= 0 && model->selected < model->count;
    out->model_name = chosen ? model->entries[model->selected] : "450uxf(2017)";
    out->number = bike_setup.number.text;
    out->rider_texture = bike_setup_chosen_picture(BIKE_PICTURE_GEAR);
    out->helmet_texture = bike_setup_chosen_picture(BIKE_PICTURE_HELMET);
    out->bike_texture = bike_setup_chosen_picture(BIKE_PICTURE_BIKE);
    out->wheel_texture = bike_setup_chosen_picture(BIKE_PICTURE_WHEELS);
    out->name = bike_setup.name.text;
}

int shell_reverse_steering(void) {
    return bike_setup.reverse_steering.selected == 1;
}

int shell_sticky_dab(void) {
    return bike_setup.sticky_dab.selected == 1;
}

int shell_practice_mode(void) {
    return command_line_options.practice;
}

float shell_erosion(void) {
    return command_line_options.erode;
}

int shell_editor_mode(void) {
    return command_line_options.editor;
}

void shell_editor_track_loaded(void) {
    if (race_editor_hooks.track_loaded)
        race_editor_hooks.track_loaded(main_window, current_terrain);
}

void shell_editor_track_freed(void) {
    if (race_editor_hooks.track_freed) race_editor_hooks.track_freed();
}

int shell_accurate_skip(void) {
    return command_line_options.accurate_skip;
}

int32_t shell_demo_backups(void) {
    return (int32_t)get_setting_number("demo_backups");
}
