// The menu pages: which page is open, the table of their drawing and key operations with their
// item counts and hover lists, the drawing dispatch and the look the pages share.
#include <GL/gl.h>

#include "ui/ui_internal.h"

const float menu_title_text[4] = {0.9f, 0.9f, 0.9f, 1.0f};
const float menu_title_box[4] = {0.0f, 0.0f, 0.0f, 0.25f};
// One unit of row plus three spacings of 0.125; list rows have two.
const float menu_row_pitch = 1.375f;
const float menu_list_pitch = 1.25f;
const float menu_full_width = 41.99667f;

const MenuPageOps menu_pages[MENU_PAGE_COUNT] = {
    {draw_main_menu, handle_main_menu_key, 9},
    {draw_new_race_menu, handle_new_race_menu_key, 47},
    {draw_list_chooser, handle_list_chooser_key, CHOOSER_ITEMS},
    {draw_playback_menu, handle_playback_menu_key, 24},
    {draw_points_series_menu, handle_points_series_menu_key, 23},
    {draw_series_event_menu, handle_series_event_menu_key, 4},
    {draw_time_trial_menu, handle_time_trial_menu_key, 5},
    {draw_bike_setup_menu, handle_bike_setup_menu_key, 25},
    {draw_suspension_menu, handle_suspension_menu_key, 21},
    {draw_stability_menu, handle_stability_menu_key, 16},
    {draw_controls_menu, handle_controls_menu_key, 21},
    {draw_graphics_sound_menu, handle_graphics_sound_menu_key, 17},
    {draw_advanced_graphics_menu, handle_advanced_graphics_menu_key, 13},
    {draw_multiplayer_menu, handle_multiplayer_menu_key, 4},
    {NULL, NULL, 0},
    {NULL, NULL, 0},
    {draw_console_screen, handle_chat_line_key, 1},
    {NULL, NULL, 0},
    {draw_quit_screen, handle_quit_key, 0},
};

const MenuPageOps* open_page_ops(void) {
    if (menu_page < 0 || menu_page >= MENU_PAGE_COUNT) return NULL;
    const MenuPageOps* ops = &menu_pages[menu_page];
    return ops->draw ? ops : NULL;
}

void draw_menu(void) {
    const MenuPageOps* ops = open_page_ops();
    if (!ops) return;
    // Pages are flat frames over whatever the scene left bound.
    gl_use_program(SHADER_FIXED);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    ops->draw();
    glPopAttrib();
}

void draw_menu_background(void) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    ui_fill_rect(0.2f, 0.2f, 0.2f, 0.5f, -view_half_width, view_half_height, view_half_width,
                 -view_half_height);
    glPopMatrix();
    // The build tag sits on the bottom line of a screen sixteen lines high.
    ui_begin_fullscreen(16.0f);
    glTranslatef(0.0f, -15.0f, 0.0f);
    draw_text_right_shadow(0.75f, 0.75f, 0.75f, 1.0f, 16.0f * view_half_width / view_half_height,
                           VT_BUILD_TAG);
    ui_end();
}

void draw_menu_title(const char* title) {
    ui_draw_label(title, menu_title_text, menu_title_box, 15.0f, 0.5f);
}

void begin_titled_page(const char* title, UiButton* back, float origin[2], float scale[2]) {
    draw_menu_background();
    ui_begin_page(32.0f, 0.0f, -1.125f, origin, scale);
    draw_menu_title(title);
    ui_translate(origin, 0.0f, -2.0f);
    ui_draw_button(back, selected_item == 0, origin, scale, 15.0f, 0.5f);
}

void draw_start_button(UiButton* button, int selected, const float origin[2], const float scale[2],
                       float width) {
    static const float text_on[4] = {0.9f, 0.9f, 0.9f, 1.0f}, box_on[4] = {0.0f, 1.0f, 0.0f, 0.8f};
    static const float text_off[4] = {0.9f, 0.9f, 0.9f, 0.8f},
                       box_off[4] = {0.0f, 1.0f, 0.0f, 0.3f};
    ui_draw_button_colours(button, origin, scale, width, 0.5f, selected ? text_on : text_off,
                           selected ? box_on : box_off);
}
