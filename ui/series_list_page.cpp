// The "Points Series" page: the series read at start-up, 20 names to a page; picking one shows
// its standings on the series event page. Also the series the pages hold: the one shown and
// the one whose event is being raced for points.
#include "race/race.h"
#include "ui/ui_internal.h"

SeriesListPage series_list_page;
UiButton series_list_buttons[3] = {{"Back to Main Menu", {-1, -1, -1, -1}},
                                   {"Prev Page", {-1, -1, -1, -1}},
                                   {"Next Page", {-1, -1, -1, -1}}};

enum { BACK_ITEM = 0, PREV_ITEM = 1, FIRST_ROW_ITEM = 2, NEXT_ITEM = 22 };

#define ROW_RECTS(a)                                                                               \
    &series_list_page.rows[a].rect, &series_list_page.rows[a + 1].rect,                            \
        &series_list_page.rows[a + 2].rect, &series_list_page.rows[a + 3].rect,                    \
        &series_list_page.rows[a + 4].rect
const UiRect* const series_list_hover[] = {
    &series_list_buttons[0].rect,
    &series_list_buttons[1].rect,
    ROW_RECTS(0),
    ROW_RECTS(5),
    ROW_RECTS(10),
    ROW_RECTS(15),
    &series_list_buttons[2].rect,
    NULL,
};
#undef ROW_RECTS

PointsSeries* shown_series(void) {
    if (!series_list.series || current_series < 0 || current_series >= series_list.count)
        return NULL;
    return &series_list.series[current_series];
}

int32_t series_list_page_count(void) {
    int32_t pages = (series_list.count + SERIES_LIST_ROWS - 1) / SERIES_LIST_ROWS;
    return pages > 1 ? pages : 1;
}

void show_series_list_page(int32_t page) {
    int32_t last = series_list_page_count() - 1;
    series_list_page.page = page < 0 ? 0 : page > last ? last : page;
    for (int32_t k = 0; k < SERIES_LIST_ROWS; k++) {
        int32_t index = series_list_page.page * SERIES_LIST_ROWS + k;
        series_list_page.rows[k].label =
            index < series_list.count ? series_list.series[index].name : NULL;
    }
}

void show_series_list_first_page(void) {
    show_series_list_page(0);
    current_series = 0;
    active_series = -1;
    active_series_event = -1;
}

static int is_last_page(void) {
    return (series_list.count - 1) / SERIES_LIST_ROWS == series_list_page.page;
}

// Items that are not drawn: "Prev Page" on the first page, the rows past the end of the list
// and "Next Page" on the last page.
static int item_hidden(int32_t item) {
    if (item == PREV_ITEM) return series_list_page.page == 0;
    if (item == NEXT_ITEM) return is_last_page();
    if (item < FIRST_ROW_ITEM || item > NEXT_ITEM) return 0;
    int32_t rest = series_list.count - series_list_page.page * SERIES_LIST_ROWS;
    return rest <= SERIES_LIST_ROWS && item >= rest + FIRST_ROW_ITEM;
}

// Moves the selection off hidden items in direction d; item 0 is always shown, so the walk
// ends there at the latest.
static void step_over_hidden(int32_t d) {
    while (item_hidden(selected_item)) {
        if (selected_item == NEXT_ITEM) d = -1;
        selected_item += d;
        if (selected_item <= BACK_ITEM) d = 1;
    }
    if (selected_item < BACK_ITEM) selected_item = BACK_ITEM;
    if (selected_item > NEXT_ITEM) selected_item = NEXT_ITEM;
}

// A page button that vanished with the page change leaves the selection on the nearest shown
// item, so the next press does not land on a row nobody saw selected.
static void turn_page(int32_t page, int32_t d) {
    show_series_list_page(page);
    step_over_hidden(d);
}

void handle_points_series_menu_key(uint32_t key) {
    int32_t d = 1;
    if (key == menu_key_codes.down) {
        selected_item++;
    } else if (key == menu_key_codes.up) {
        selected_item--;
        d = -1;
    }
    step_over_hidden(d);

    if (selected_item == BACK_ITEM) {
        if (ui_button_pressed(&series_list_buttons[0], key)) open_menu_page(MENU_MAIN);
    } else if (selected_item == PREV_ITEM) {
        if (ui_button_pressed(&series_list_buttons[1], key))
            turn_page(series_list_page.page - 1, 1);
    } else if (selected_item == NEXT_ITEM) {
        if (ui_button_pressed(&series_list_buttons[2], key))
            turn_page(series_list_page.page + 1, -1);
    } else {
        UiButton* row = &series_list_page.rows[selected_item - FIRST_ROW_ITEM];
        if (!row->label || !ui_button_pressed(row, key)) return;
        current_series = series_list_page.page * SERIES_LIST_ROWS + selected_item - FIRST_ROW_ITEM;
        open_menu_page(MENU_SERIES_EVENT);
    }
}

void draw_points_series_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Points Series", &series_list_buttons[0], origin, scale);
    ui_translate(origin, 0.33f, -2.0f);
    if (series_list_page.page != 0)
        ui_draw_button(&series_list_buttons[1], selected_item == PREV_ITEM, origin, scale,
                       menu_full_width, 0.5f);
    else
        ui_clear_rect(&series_list_buttons[1].rect);
    ui_translate(origin, 0.0f, -0.125f);
    for (int32_t k = 0; k < SERIES_LIST_ROWS; k++) {
        ui_translate(origin, 0.0f, -menu_list_pitch);
        UiButton* row = &series_list_page.rows[k];
        if (row->label)
            ui_draw_button(row, selected_item == FIRST_ROW_ITEM + k, origin, scale, menu_full_width,
                           0.0f);
        else
            ui_clear_rect(&row->rect);
    }
    ui_translate(origin, 0.0f, -menu_row_pitch);
    if (!is_last_page())
        ui_draw_button(&series_list_buttons[2], selected_item == NEXT_ITEM, origin, scale,
                       menu_full_width, 0.5f);
    else
        ui_clear_rect(&series_list_buttons[2].rect);
    ui_end();
}
