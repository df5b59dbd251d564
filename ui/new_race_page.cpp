// The "New Race" page: track, recording, robot skill, race length and the occupant of each of
// the 40 starting gates, and the start of an offline race from them.
#include "app/app.h"
#include "net/net.h"
#include "race/race.h"
#include "ui/ui_internal.h"

UiButton new_race_buttons[2] = {{"Back to Main Menu", {-1, -1, -1, -1}},
                                {"Start", {-1, -1, -1, -1}}};

enum { NEW_RACE_ITEMS = 47, FIRST_GATE_ITEM = 7 };

RestartRaceFn menu_restart_race = restart_race;

int32_t minutes_to_ticks(double minutes) {
    return (int32_t)(minutes * 60.0 / (1.0 / 128.0));
}

void rotate_lineup(int32_t* lineup, int32_t rotation) {
    // Any count the command line gives turns into a shift within the 160 slots.
    int32_t r = ((rotation % RIDER_SLOTS) + RIDER_SLOTS) % RIDER_SLOTS;
    int32_t rotated[RIDER_SLOTS];
    for (int32_t i = 0; i < RIDER_SLOTS; i++) rotated[(i + r) % RIDER_SLOTS] = lineup[i];
    for (int32_t i = 0; i < RIDER_SLOTS; i++) lineup[i] = rotated[i];
}

static void start_new_race(void) {
    open_menu_page(MENU_CLOSED);
    for (int32_t k = 0; k < RIDER_SLOTS; k++)
        menu_lineup[k] = k < GATE_COUNT ? gate_choices[k].selected : 0;
    net_disconnect();
    menu_restart_race(menu_lineup, 0, record_demo_choice.selected,
                      minutes_to_ticks(minutes_number.value), (int32_t)laps_number.value,
                      robot_skill_choice.selected);
    // The next start shows the gates shifted; the race just started used them as shown.
    rotate_lineup(menu_lineup, command_line_options.rotate_lineup);
    for (int32_t k = 0; k < GATE_COUNT; k++) gate_choices[k].selected = menu_lineup[k];
}

// Enter, keypad enter or a click open the chooser over the track list; other keys step the
// choice. 1 when the chooser opened.
int track_choice_key(uint32_t key) {
    if (key == menu_key_codes.enter || key == menu_key_codes.keypad_enter ||
        key == menu_key_codes.cursor_left) {
        open_list_chooser(&track_choice, "Choose Track", chooser_set_selected);
        return 1;
    }
    ui_choice_key(&track_choice, key);
    return 0;
}

void handle_new_race_menu_key(uint32_t key) {
    move_menu_selection(key, NEW_RACE_ITEMS);
    switch (selected_item) {
    case 0:
        if (ui_button_pressed(&new_race_buttons[0], key)) open_menu_page(MENU_MAIN);
        break;
    case 1:
        if (ui_button_pressed(&new_race_buttons[1], key)) start_new_race();
        break;
    case 2:
        track_choice_key(key);
        break;
    case 3:
        ui_choice_key(&record_demo_choice, key);
        break;
    case 4:
        ui_choice_key(&robot_skill_choice, key);
        break;
    case 5:
        ui_number_key(&minutes_number, key);
        break;
    case 6:
        ui_number_key(&laps_number, key);
        break;
    default:
        ui_choice_key(&gate_choices[selected_item - FIRST_GATE_ITEM], key);
        break;
    }
}

void draw_new_race_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("New Race", &new_race_buttons[0], origin, scale);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    draw_start_button(&new_race_buttons[1], selected_item == 1, origin, scale, 15.0f);

    ui_translate(origin, 15.5f, menu_row_pitch);
    const float width = 32.0f * 4.0f / 3.0f - 15.0f - 4.0f * 0.125f;
    UiChoice* choices[3] = {&track_choice, &record_demo_choice, &robot_skill_choice};
    for (int32_t i = 0; i < 3; i++) {
        ui_draw_choice(choices[i], selected_item == 2 + i, origin, scale, width, 0.0f, 0.375f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    ui_draw_number(&minutes_number, selected_item == 5, origin, scale, width, 0.0f, 0.375f);
    ui_translate(origin, 0.0f, -menu_row_pitch);
    ui_draw_number(&laps_number, selected_item == 6, origin, scale, width, 0.0f, 0.375f);
    ui_end();

    ui_begin_page(42.0f, 4.6666665f, -13.5f, origin, scale);
    for (int32_t k = 0; k < GATE_COUNT; k++) {
        if (k == GATE_COUNT / 2) ui_translate(origin, 28.0f, 20.0f * menu_row_pitch);
        ui_draw_choice(&gate_choices[k], selected_item == FIRST_GATE_ITEM + k, origin, scale,
                       18.666666f, 0.0f, 0.33f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    ui_end();
}
