// The list chooser: the entries of a long choice as pages of 20 rows, so a track, bike or
// picture can be picked directly instead of stepped through.
#include "ui/ui_internal.h"

// Shows a long choice one page at a time and reports the picked index to a callback. Opening it
// records the choice, the callback and the page to return to, then fills the first page of rows.
// Keys either turn the page, which refills the rows, or pick a row, which returns to the earlier
// page and calls back. The chooser itself does not change the selection; a callback can do so
// through chooser_set_selected.
ListChooser list_chooser = {{}, NULL, NULL, 0, MENU_CLOSED, ""};
UiButton chooser_buttons[3] = {
    {"Cancel", {-1, -1, -1, -1}}, {"Prev Page", {-1, -1, -1, -1}}, {"Next Page", {-1, -1, -1, -1}}};

// The 20 rows take items 2 to 21, between the two page buttons.
enum { CANCEL_ITEM = 0, PREV_ITEM = 1, FIRST_ROW_ITEM = 2, NEXT_ITEM = 22 };

static int32_t entry_count(void) {
    return list_chooser.choice ? list_chooser.choice->count : 0;
}

int32_t chooser_page_count(const UiChoice* choice) {
    int32_t count = choice ? choice->count : 0;
    // Rounds up, so 45 entries give (45 + 19) / 20 = 3 pages. An empty or missing choice still
    // counts as one page.
    int32_t pages = (count + CHOOSER_ROWS - 1) / CHOOSER_ROWS;
    return pages > 1 ? pages : 1;
}

// Clamping the page here lets the buttons ask for page - 1 or page + 1 without a check; at either
// end the same page is filled again.
void chooser_fill_rows(int32_t page) {
    int32_t last = chooser_page_count(list_chooser.choice) - 1;
    list_chooser.page = page < 0 ? 0 : page > last ? last : page;
    for (int32_t k = 0; k < CHOOSER_ROWS; k++) {
        int32_t index = list_chooser.page * CHOOSER_ROWS + k;
        // A NULL label marks an empty row. With 45 entries, page 2 fills rows 0 to 4 and clears
        // the rest.
        list_chooser.rows[k].label =
            index < entry_count() ? list_chooser.choice->entries[index] : NULL;
    }
}

void open_list_chooser(UiChoice* choice, const char* title, ChooserSelectFn on_select) {
    // The current page must be saved before open_menu_page overwrites it.
    list_chooser.return_page = menu_page;
    list_chooser.choice = choice;
    list_chooser.title = title;
    list_chooser.on_select = on_select;
    open_menu_page(MENU_LIST_CHOOSER);
    chooser_fill_rows(0);
}

// The choice stays recorded after the chooser closes, so this still works from the callback. The
// index is stored unchecked.
void chooser_set_selected(int32_t index) {
    if (list_chooser.choice) list_chooser.choice->selected = index;
}

void handle_list_chooser_key(uint32_t key) {
    int32_t d = 1;
    if (key == menu_key_codes.down) {
        selected_item++;
    } else if (key == menu_key_codes.up) {
        selected_item--;
        d = -1;
    }
    // On the last page the empty rows are stepped over, onto "Next Page" or the last entry.
    int32_t rest = entry_count() - list_chooser.page * CHOOSER_ROWS;
    // With 5 entries left, Down from item 6 runs on to 22, and Up from 22 runs back to 6.
    if (rest <= CHOOSER_ROWS)
        while (selected_item >= rest + FIRST_ROW_ITEM && selected_item < NEXT_ITEM)
            selected_item += d;
    if (selected_item < 0) selected_item = 0;
    if (selected_item > NEXT_ITEM) selected_item = NEXT_ITEM;

    if (selected_item == CANCEL_ITEM) {
        if (ui_button_pressed(&chooser_buttons[0], key)) open_menu_page(list_chooser.return_page);
    } else if (selected_item == PREV_ITEM) {
        if (ui_button_pressed(&chooser_buttons[1], key)) chooser_fill_rows(list_chooser.page - 1);
    } else if (selected_item == NEXT_ITEM) {
        if (ui_button_pressed(&chooser_buttons[2], key)) chooser_fill_rows(list_chooser.page + 1);
    } else {
        UiButton* row = &list_chooser.rows[selected_item - FIRST_ROW_ITEM];
        // An empty row has no entry behind it, so it must not reach the callback.
        if (!row->label || !ui_button_pressed(row, key)) return;
        int32_t index = list_chooser.page * CHOOSER_ROWS + selected_item - FIRST_ROW_ITEM;
        // The page is back before the callback runs, so it may open another page itself.
        open_menu_page(list_chooser.return_page);
        if (list_chooser.on_select) list_chooser.on_select(index);
    }
}

void draw_list_rows(UiButton* rows, int32_t count, int32_t first_item, float origin[2],
                    const float scale[2]) {
    ui_translate(origin, 0.0f, -0.125f);
    for (int32_t k = 0; k < count; k++) {
        ui_translate(origin, 0.0f, -menu_list_pitch);
        // Empty rows still take up their height, so what is drawn below stays put. Clearing their
        // rectangles keeps the mouse from hitting a row left from a fuller page.
        if (rows[k].label)
            ui_draw_list_row(&rows[k], selected_item == first_item + k, origin, scale,
                             menu_full_width, 0.0f, k & 1);
        else
            ui_clear_rect(&rows[k].rect);
    }
    ui_translate(origin, 0.0f, -menu_row_pitch);
}

void draw_list_chooser(void) {
    float origin[2], scale[2];
    begin_titled_page(list_chooser.title ? list_chooser.title : "", &chooser_buttons[0], origin,
                      scale);
    ui_translate(origin, 0.33f, -2.0f);
    ui_draw_button(&chooser_buttons[1], selected_item == PREV_ITEM, origin, scale, menu_full_width,
                   0.5f);
    draw_list_rows(list_chooser.rows, CHOOSER_ROWS, FIRST_ROW_ITEM, origin, scale);
    ui_draw_button(&chooser_buttons[2], selected_item == NEXT_ITEM, origin, scale, menu_full_width,
                   0.5f);
    ui_end();
}
