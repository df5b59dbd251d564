// Stand-ins for the pages and services other work brings: each page shows its title and a
// "Back to Main Menu" button, and no binding capture runs.
#include "ui/ui_internal.h"

// Gives three menu pages one drawing routine and one key routine that differ only in the title,
// and leaves the console drawing and the list filling empty. The three pages share a single button
// record and, through its rectangle, a single hover list, which works because one page is open at
// a time.
static UiButton placeholder_back = {"Back to Main Menu", {-1, -1, -1, -1}};
static const UiRect* const placeholder_hover[] = {&placeholder_back.rect, NULL};

// Indexed by page id, so the order of the entries must follow the ids: 3 is the playback list,
// while 4, 5 and 13 use the one-button list. NULL means this table holds no hover list for that
// id.
const UiRect* const* const later_page_hover_lists[MENU_PAGE_COUNT] = {
    NULL,
    NULL,
    NULL,
    playback_hover,
    placeholder_hover,
    placeholder_hover,
    NULL,
    NULL,
    NULL,
    NULL,
    NULL,
    NULL,
    NULL,
    placeholder_hover,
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
    // With one item the selection is clamped to 0, so the button gets the key without a check of
    // selected_item.
    move_menu_selection(key, 1);
    if (ui_button_pressed(&placeholder_back, key)) open_menu_page(MENU_MAIN);
}

// Expands to two complete functions with external linkage, matching the declarations in
// ui_internal.h, so its uses take no semicolon.
#define PLACEHOLDER_PAGE(draw, handle, title)                                                      \
    void draw(void) {                                                                              \
        draw_placeholder(title);                                                                   \
    }                                                                                              \
    void handle(uint32_t key) {                                                                    \
        handle_placeholder_key(key);                                                               \
    }

PLACEHOLDER_PAGE(draw_points_series_menu, handle_points_series_menu_key, "Points Series")
PLACEHOLDER_PAGE(draw_series_event_menu, handle_series_event_menu_key, "Series Event")
PLACEHOLDER_PAGE(draw_multiplayer_menu, handle_multiplayer_menu_key, "Multiplayer")

// The console: Enter leaves it.
void draw_console_screen(void) {}
// The keypad's enter has its own key code, so both are compared; other keys are ignored.
void handle_chat_line_key(uint32_t key) {
    if (key == menu_key_codes.enter || key == menu_key_codes.keypad_enter)
        open_menu_page(MENU_CLOSED);
}

void show_later_list_pages(void) {}
