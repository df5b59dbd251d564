// Stand-ins for the pages and services other work brings: each page shows its title and a
// "Back to Main Menu" button, and no binding capture runs.
#include "ui/ui_internal.h"

static UiButton placeholder_back = {"Back to Main Menu", {-1, -1, -1, -1}};
static const UiRect* const placeholder_hover[] = {&placeholder_back.rect, NULL};

const UiRect* const* const later_page_hover_lists[MENU_PAGE_COUNT] = {
    NULL,
    NULL,
    NULL,
    playback_hover,
    NULL,
    NULL,
    NULL,
    placeholder_hover,
    placeholder_hover,
    placeholder_hover,
    placeholder_hover,
    placeholder_hover,
    placeholder_hover,
    multiplayer_hover,
    NULL,
    NULL,
    NULL,
    NULL,
    NULL,
};

static void draw_placeholder(const char* title) {
    float origin[2], scale[2];
    begin_titled_page(title, &placeholder_back, origin, scale);
    ui_end();
}

static void handle_placeholder_key(uint32_t key) {
    move_menu_selection(key, 1);
    if (ui_button_pressed(&placeholder_back, key)) open_menu_page(MENU_MAIN);
}

#define PLACEHOLDER_PAGE(draw, handle, title)                                                      \
    void draw(void) {                                                                              \
        draw_placeholder(title);                                                                   \
    }                                                                                              \
    void handle(uint32_t key) {                                                                    \
        handle_placeholder_key(key);                                                               \
    }

PLACEHOLDER_PAGE(draw_bike_setup_menu, handle_bike_setup_menu_key, "Bike Setup")
PLACEHOLDER_PAGE(draw_suspension_menu, handle_suspension_menu_key, "Suspension and Gearing")
PLACEHOLDER_PAGE(draw_stability_menu, handle_stability_menu_key, "Advanced Stability Setup")
PLACEHOLDER_PAGE(draw_controls_menu, handle_controls_menu_key, "Customize Controls")
PLACEHOLDER_PAGE(draw_graphics_sound_menu, handle_graphics_sound_menu_key, "Graphics/Sound Setup")
PLACEHOLDER_PAGE(draw_advanced_graphics_menu, handle_advanced_graphics_menu_key,
                 "Advanced Graphics Setup")

void show_later_list_pages(void) {}

// No page starts a capture yet; the main loop's side of it runs all the same.
BindingCapture binding_capture;
int binding_capture_running(void) {
    return binding_capture.target != NULL;
}
void poll_binding_capture(void) {}
void end_binding_capture(void) {
    binding_capture.target = NULL;
}
// The bike setup's picture choices.
const char* chosen_bike_graphics_prefix(void) {
    return "450uxfv2016-";
}
void set_texture_choice_entries(int32_t, const char**, int32_t) {}
