// The "Graphics/Sound Setup" page: the display mode, the cameras, the volumes and the four
// one-press detail presets, with a label that names the preset the detail settings match.
#include <GL/gl.h>

#include "ui/ui_internal.h"

// Runs the page from item numbers: the key handler turns the selected item into a button, choice
// or number, and the drawing lays the same items out in the same order. Presets are applied by
// column, and the label asks on each draw which column the settings match, so a hand-made change
// shows up as "Custom". A chosen video mode does nothing until the switch button is pressed. The
// hover list must follow the same item order.
static UiButton graphics_buttons[2] = {{"Back to Main Menu", {-1, -1, -1, -1}},
                                       {"Advanced Graphics Setup", {-1, -1, -1, -1}}};
// The button's index is the preset column handed to apply_graphics_preset, and the labels in
// graphics_preset_label follow the same order.
static UiButton preset_buttons[GRAPHICS_PRESET_COLUMNS] = {
    {"Use Compatibility Settings", {-1, -1, -1, -1}},
    {"Use High FPS Settings", {-1, -1, -1, -1}},
    {"Use Normal Settings", {-1, -1, -1, -1}},
    {"Use High Detail Settings", {-1, -1, -1, -1}}};
static UiButton switch_mode_button = {"Switch To Selected Mode Now", {-1, -1, -1, -1}};

// Items 0 and 1 are the page buttons, 2 to 5 the presets, 6 the video mode, 7 the switch button, 8
// and 9 the camera choices, and 10 to 16 the numbers.
enum { GRAPHICS_ITEMS = 17, FIRST_PRESET_ITEM = 2, LAST_PRESET_ITEM = 5, FIRST_NUMBER_ITEM = 10 };

// Mode switches are called through this pointer without a test, so it must not be NULL.
VideoModeRequestFn menu_request_video_mode = kobl_request_video_mode;

static UiChoice* const camera_choices[2] = {&hide_rider_choice, &rigid_camera_choice};
static UiNumber* const graphics_numbers[7] = {
    &fov_number,
    &first_person_height_number,
    &first_person_angle_number,
    &third_person_height_number,
    &third_person_distance_number,
    &volume_number,
    &comp_volume_number,
};

const UiRect* const graphics_sound_hover[] = {
    &graphics_buttons[0].rect,
    &graphics_buttons[1].rect,
    &preset_buttons[0].rect,
    &preset_buttons[1].rect,
    &preset_buttons[2].rect,
    &preset_buttons[3].rect,
    &video_mode_choice.rect,
    &switch_mode_button.rect,
    &hide_rider_choice.rect,
    &rigid_camera_choice.rect,
    &fov_number.rect,
    &first_person_height_number.rect,
    &first_person_angle_number.rect,
    &third_person_height_number.rect,
    &third_person_distance_number.rect,
    &volume_number.rect,
    &comp_volume_number.rect,
    NULL,
};

// A negative column means that no preset matches, and it must be caught before it is used as an
// index.
const char* graphics_preset_label(void) {
    static const char* const labels[GRAPHICS_PRESET_COLUMNS] = {
        "Current Settings: Compatibility", "Current Settings: High FPS", "Current Settings: Normal",
        "Current Settings: High Detail"};
    int32_t column = matching_graphics_preset();
    return column < 0 ? "Current Settings: Custom" : labels[column];
}

void switch_to_chosen_video_mode(void) {
    int32_t s = video_mode_choice.selected;
    // Entry 1 takes its size from the command line, so it is tested before the list checks and
    // works with an empty mode list.
    if (s == 1) {
        menu_request_video_mode(main_window, command_line_options.window_width,
                                command_line_options.window_height, 0);
    } else {
        // Entry 0 is the desktop's own mode (0 x 0); a mode past the list has no size to ask.
        if (s < 0 || s >= display_mode_list.count || !display_mode_list.sizes) return;
        // The choice index is also the list index: entry 2 reads sizes[2].
        menu_request_video_mode(main_window, display_mode_list.sizes[s][0],
                                display_mode_list.sizes[s][1], 0x200);
    }
    // The return above skips this, so an entry that has no size leaves the recorded mode as it
    // was.
    video_mode_in_use = s;
}

// Each test relies on the ones before it having failed. Item 12, for example, falls through to the
// numbers and selects graphics_numbers[2], the first person angle.
void handle_graphics_sound_menu_key(uint32_t key) {
    move_menu_selection(key, GRAPHICS_ITEMS);
    int32_t item = selected_item;
    if (item == 0) {
        if (ui_button_pressed(&graphics_buttons[0], key)) open_menu_page(MENU_MAIN);
    } else if (item == 1) {
        if (ui_button_pressed(&graphics_buttons[1], key)) open_menu_page(MENU_ADVANCED_GRAPHICS);
    } else if (item <= LAST_PRESET_ITEM) {
        // The live roost density and reflections keep their values until the next start.
        if (ui_button_pressed(&preset_buttons[item - FIRST_PRESET_ITEM], key))
            apply_graphics_preset(item - FIRST_PRESET_ITEM);
    } else if (item == 6) {
        ui_choice_key(&video_mode_choice, key);
    } else if (item == 7) {
        if (ui_button_pressed(&switch_mode_button, key)) switch_to_chosen_video_mode();
    } else if (item < FIRST_NUMBER_ITEM) {
        // Only items 8 and 9 are left at this point, giving indices 0 and 1.
        ui_choice_key(camera_choices[item - 8], key);
    } else {
        ui_number_key(graphics_numbers[item - FIRST_NUMBER_ITEM], key);
    }
}

// Turns a missing driver string into empty text, so its line is drawn blank and the lines below
// keep their places.
static const char* or_empty(const char* text) {
    return text ? text : "";
}

void draw_graphics_sound_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Graphics/Sound Setup", &graphics_buttons[0], origin, scale);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_button(&graphics_buttons[1], selected_item == 1, origin, scale, 15.0f, 0.5f);
    ui_end();

    // The heading and the rest are two separate blocks, each closed by its own ui_end. Origin and
    // scale are filled again here, and the rows below must use the new values.
    ui_begin_page(36.0f, 0.0f, -(6.0f + 0.125f), origin, scale);
    ui_translate(origin, 12.0f, -1.875f);
    ui_draw_label(graphics_preset_label(), menu_title_text, menu_title_box, 23.33f, 0.5f);
    for (int32_t i = 0; i < GRAPHICS_PRESET_COLUMNS; i++) {
        ui_translate(origin, 0.0f, -menu_row_pitch);
        ui_draw_button(&preset_buttons[i], selected_item == FIRST_PRESET_ITEM + i, origin, scale,
                       23.33f, 0.5f);
    }

    const float width = 47.33f;
    // This takes back the indent of 12 units. The preset column was centred over these rows, as 12
    // + 23.33 + 12 is their width of 47.33.
    ui_translate(origin, -12.0f, -1.875f);
    ui_draw_choice(&video_mode_choice, selected_item == 6, origin, scale, width, 0.0f, 0.5f);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_button(&switch_mode_button, selected_item == 7, origin, scale, width, 0.5f);
    ui_translate(origin, 0.0f, -1.875f);
    for (int32_t i = 0; i < 2; i++) {
        ui_draw_choice(camera_choices[i], selected_item == 8 + i, origin, scale, width, 0.0f, 0.5f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    for (int32_t i = 0; i < 7; i++) {
        ui_draw_number(graphics_numbers[i], selected_item == FIRST_NUMBER_ITEM + i, origin, scale,
                       width, 0.0f, 0.5f);
        // No step follows the last number, so the notice is placed from that row and not from an
        // empty one below it.
        if (i < 6) ui_translate(origin, 0.0f, -menu_row_pitch);
    }

    // Half of 47.33 is about 23.67, which puts the centred text over the middle of the rows.
    ui_translate(origin, 23.67f, -1.5f);
    draw_text_centred_shadow(1.0f, 0.0f, 0.0f, 1.0f, -12.5f, 12.5f,
                             "Some settings will not take effect until next restart");
    ui_translate(origin, 0.0f, -1.0f);
    glPushMatrix();
    glScalef(0.75f, 0.75f, 1.0f);
    const char* lines[4] = {"Driver info:", or_empty(gl_capabilities.vendor),
                            or_empty(gl_capabilities.renderer), or_empty(gl_capabilities.version)};
    for (const char* line : lines) {
        // Dividing by 0.75 cancels the scaling: 16.67 scaled units span the same 12.5 units as the
        // notice above.
        draw_text_centred_shadow(1.0f, 1.0f, 1.0f, 1.0f, -12.5f / 0.75f, 12.5f / 0.75f, line);
        glTranslatef(0.0f, -1.0f, 0.0f);
    }
    glPopMatrix();
    ui_end();
}
