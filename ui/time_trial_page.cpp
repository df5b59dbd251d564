// The "Time Trial" page: a lone ride against the ghost of the best lap.
#include "net/net.h"
#include "ui/ui_internal.h"

// Runs a page of five selectable items: 0 and 1 are the buttons defined here, 2 to 4 are settings
// widgets shared with other code. Drawing and key handling meet only in selected_item and the
// widget records, so an item's number must agree in the key switch, the draw calls and the page's
// hover list.
UiButton time_trial_buttons[2] = {{"Back to Main Menu", {-1, -1, -1, -1}},
                                  {"Start", {-1, -1, -1, -1}}};

static void start_time_trial(void) {
    open_menu_page(MENU_CLOSED);
    // The connection is dropped before the restart, so the new race begins offline.
    net_disconnect();
    // No line-up is what makes the restart a time trial: the player alone, 1000 laps.
    menu_restart_race(NULL, 0, 0, 0, 1000, robot_skill_choice.selected);
}

void handle_time_trial_menu_key(uint32_t key) {
    // The selection moves before the switch, so a down or up key also reaches the newly selected
    // item. The 5 covers items 0 to 4.
    move_menu_selection(key, 5);
    switch (selected_item) {
    case 0:
        if (ui_button_pressed(&time_trial_buttons[0], key)) open_menu_page(MENU_MAIN);
        break;
    case 1:
        if (ui_button_pressed(&time_trial_buttons[1], key)) start_time_trial();
        break;
    case 2:
        track_choice_key(key);
        break;
    case 3:
        ui_number_key(&ghost_fade_number, key);
        break;
    default:
        ui_choice_key(&time_trial_abort_choice, key);
        break;
    }
}

void draw_time_trial_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Time Trial", &time_trial_buttons[0], origin, scale);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    draw_start_button(&time_trial_buttons[1], selected_item == 1, origin, scale, 15.0f);

    // Moves add up in origin: the 0.33 shift holds for all three settings rows, and the extra 1.0
    // sets them apart from the start button.
    ui_translate(origin, 0.33f, -(1.0f + menu_row_pitch));
    ui_draw_choice(&track_choice, selected_item == 2, origin, scale, menu_full_width, 0.0f, 0.4f);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_number(&ghost_fade_number, selected_item == 3, origin, scale, menu_full_width, 0.0f,
                   0.4f);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_choice(&time_trial_abort_choice, selected_item == 4, origin, scale, menu_full_width,
                   0.0f, 0.4f);
    ui_end();
}
