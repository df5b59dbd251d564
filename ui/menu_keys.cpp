// Keys and the mouse on the menus: the dispatch of a key to the open page, the selection the
// keys move and the mouse hover sets, and the hover lists of the pages' items.
#include "ui/ui_internal.h"

// Routes input to whichever page is open. A key goes to the page's own handler, which usually
// starts with move_menu_selection, while mouse movement looks up the page's rectangle list and
// selects the item under the pointer. Both paths write the same selected_item, so the order of
// each list must match the item numbers its page uses. Opening a page resets that selection.
static int32_t hover_last_x, hover_last_y;

static const UiRect* const main_menu_hover[] = {
    &main_menu_buttons[0].rect, &main_menu_buttons[1].rect,
    &main_menu_buttons[2].rect, &main_menu_buttons[3].rect,
    &main_menu_buttons[4].rect, &main_menu_buttons[5].rect,
    &main_menu_buttons[6].rect, &main_menu_buttons[7].rect,
    &main_menu_buttons[8].rect, NULL,
};

// Spells out five entries at a time, since the list needs a constant address for each rectangle.
#define GATE_RECTS(a)                                                                              \
    &gate_choices[a].rect, &gate_choices[a + 1].rect, &gate_choices[a + 2].rect,                   \
        &gate_choices[a + 3].rect, &gate_choices[a + 4].rect
// Seven items come before the gates, so gate g is item g + 7 and the last of the 40 is item 46.
static const UiRect* const new_race_hover[] = {
    &new_race_buttons[0].rect,
    &new_race_buttons[1].rect,
    &track_choice.rect,
    &record_demo_choice.rect,
    &robot_skill_choice.rect,
    &minutes_number.rect,
    &laps_number.rect,
    GATE_RECTS(0),
    GATE_RECTS(5),
    GATE_RECTS(10),
    GATE_RECTS(15),
    GATE_RECTS(20),
    GATE_RECTS(25),
    GATE_RECTS(30),
    GATE_RECTS(35),
    NULL,
};
#undef GATE_RECTS

#define ROW_RECTS(a)                                                                               \
    &list_chooser.rows[a].rect, &list_chooser.rows[a + 1].rect, &list_chooser.rows[a + 2].rect,    \
        &list_chooser.rows[a + 3].rect, &list_chooser.rows[a + 4].rect
// Rows sit between "Prev Page" and "Next Page", so row k is item k + 2, as the chooser's key
// handler expects.
static const UiRect* const chooser_hover[] = {
    &chooser_buttons[0].rect,
    &chooser_buttons[1].rect,
    ROW_RECTS(0),
    ROW_RECTS(5),
    ROW_RECTS(10),
    ROW_RECTS(15),
    &chooser_buttons[2].rect,
    NULL,
};
#undef ROW_RECTS

static const UiRect* const time_trial_hover[] = {
    &time_trial_buttons[0].rect, &time_trial_buttons[1].rect,   &track_choice.rect,
    &ghost_fade_number.rect,     &time_trial_abort_choice.rect, NULL,
};

// NULL means the page has no hover list, and the mouse then leaves its selection alone.
const UiRect* const* menu_hover_list(int32_t page) {
    switch (page) {
    case MENU_MAIN:
        return main_menu_hover;
    case MENU_NEW_RACE:
        return new_race_hover;
    case MENU_LIST_CHOOSER:
        return chooser_hover;
    case MENU_TIME_TRIAL:
        return time_trial_hover;
    case MENU_POINTS_SERIES:
        return series_list_hover;
    case MENU_SERIES_EVENT:
        return series_event_hover;
    case MENU_BIKE_SETUP:
        return bike_setup_hover;
    case MENU_SUSPENSION:
        return suspension_hover;
    case MENU_STABILITY:
        return stability_hover;
    case MENU_CONTROLS:
        return controls_hover;
    case MENU_GRAPHICS_SOUND:
        return graphics_sound_hover;
    case MENU_ADVANCED_GRAPHICS:
        return advanced_graphics_hover;
    case MENU_PLAYBACK:
        return playback_hover;
    case MENU_MULTIPLAYER:
        return multiplayer_hover;
    default:
        return NULL;
    }
}

void handle_menu_key(uint32_t key) {
    if (menu_keys_blocked) return;
    // The page may have no operations, in which case the key is dropped.
    const MenuPageOps* ops = open_page_ops();
    if (ops) ops->handle_key(key);
}

void update_menu_hover(void) {
    // Leaving before the position is stored means that a move made during a capture still counts
    // once the capture ends.
    if (binding_capture_running()) return;
    // A resting mouse must not select again on each update, or it would undo every move made with
    // the keys.
    if (mouse_x == hover_last_x && mouse_y == hover_last_y) return;
    hover_last_x = mouse_x;
    hover_last_y = mouse_y;
    const UiRect* const* list = menu_hover_list(menu_page);
    if (!list) return;
    int32_t index = ui_hovered_index(list);
    // A pointer outside all the items keeps the last selection.
    if (index >= 0) selected_item = index;
}

// A caller that needs the old page must read menu_page first, as open_list_chooser does.
void open_menu_page(int32_t page) {
    menu_page = page;
    selected_item = 0;
}

// Moves without wrapping and returns 1 for either arrow key, even when the clamp cancels the step:
// with 9 items, Down on item 8 stays at 8 and still returns 1.
int move_menu_selection(uint32_t key, int32_t items) {
    int moved = 0;
    if (key == menu_key_codes.down) {
        selected_item++;
        moved = 1;
    } else if (key == menu_key_codes.up) {
        selected_item--;
        moved = 1;
    }
    // The clamp runs for every key, so a selection left out of range is corrected before a page
    // uses it as an index.
    if (selected_item > items - 1) selected_item = items - 1;
    if (selected_item < 0) selected_item = 0;
    return moved;
}
