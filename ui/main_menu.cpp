// The main menu: the hub every other page is reached from, with the notice that fades out in
// the first ten seconds of the run.
#include <GL/gl.h>

#include "ui/ui_internal.h"

UiButton main_menu_buttons[9] = {
    {"New Race", {-1, -1, -1, -1}},
    {"Playback Race", {-1, -1, -1, -1}},
    {"Points Series", {-1, -1, -1, -1}},
    {"Time Trial", {-1, -1, -1, -1}},
    {"Multiplayer", {-1, -1, -1, -1}},
    {"Bike Setup", {-1, -1, -1, -1}},
    {"Graphics/Sound Setup", {-1, -1, -1, -1}},
    {"Customize Controls", {-1, -1, -1, -1}},
    {"Quit", {-1, -1, -1, -1}},
};
static const int32_t main_menu_targets[9] = {
    MENU_NEW_RACE,   MENU_PLAYBACK,       MENU_POINTS_SERIES, MENU_TIME_TRIAL, MENU_MULTIPLAYER,
    MENU_BIKE_SETUP, MENU_GRAPHICS_SOUND, MENU_CONTROLS,      MENU_QUIT,
};

void draw_main_menu(void) {
    draw_menu_background();
    float origin[2], scale[2];
    ui_begin_page(32.0f, 0.0f, -4.5f, origin, scale);
    for (int32_t i = 0; i < 9; i++) {
        ui_draw_button(&main_menu_buttons[i], i == selected_item, origin, scale, 15.0f, 0.5f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    ui_end();

    double fade = 10.0 - game_clock_total;
    float alpha = (float)(fade < 0.0 ? 0.0 : fade > 1.0 ? 1.0 : fade);
    if (alpha <= 0.0f) return;
    float right = 40.0f * view_half_width / view_half_height;
    ui_begin_fullscreen(40.0f);
    glTranslatef(0.0f, -37.0f, 0.0f);
    draw_text_centred_shadow(1.0f, 1.0f, 1.0f, alpha, 0.0f, right,
                             "Although this software depicts real objects and places, it is not");
    glTranslatef(0.0f, -1.0f, 0.0f);
    draw_text_centred_shadow(1.0f, 1.0f, 1.0f, alpha, 0.0f, right,
                             "endorsed by or affiliated with any of the subjects depicted.");
    ui_end();
}

void handle_main_menu_key(uint32_t key) {
    move_menu_selection(key, 9);
    if (!ui_button_pressed(&main_menu_buttons[selected_item], key)) return;
    int32_t target = main_menu_targets[selected_item];
    open_menu_page(target);
    // The key that chose "Quit" must not also be the one that ends the program.
    if (target == MENU_QUIT) menu_keys_blocked = 1;
}
