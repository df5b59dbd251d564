// The "Playback Race" page: the recorded races 20 to a page, played as a pure replay or raced
// against with the player on the first "Human" gate.
#include <stdlib.h>
#include <string.h>

#include "app/app.h"
#include "net/net.h"
#include "race/race.h"
#include "ui/ui_internal.h"

// Shows one page of the demo list as buttons and starts the chosen recording. Both the key handler
// and the drawing first refill the rows from demo_list, so labels and the page number fit the list
// as it is now. A row's item number is turned back into a list index, and play_demo builds the
// line-up and path from it and restarts the race offline.
enum {
    BACK_ITEM = 0,
    MODE_ITEM = 1,
    PREV_ITEM = 2,
    FIRST_ROW_ITEM = 3,
    NEXT_ITEM = 23,
    DEMO_ROWS = 20,
    HUMAN_GATE = 1,
};

// Row k is item FIRST_ROW_ITEM + k; a null label marks a row past the end of the list.
struct DemoListPage {
    UiButton rows[DEMO_ROWS];
    int32_t page;
};
static DemoListPage demo_page;
static UiButton playback_buttons[3] = {{"Back to Main Menu", {-1, -1, -1, -1}},
                                       {"Prev Page", {-1, -1, -1, -1}},
                                       {"Next Page", {-1, -1, -1, -1}}};

// Four runs of five give the 20 rows, keeping the hover list in item order: 0 to 2, rows 3 to 22,
// then 23.
#define ROW_RECTS(a)                                                                               \
    &demo_page.rows[a].rect, &demo_page.rows[a + 1].rect, &demo_page.rows[a + 2].rect,             \
        &demo_page.rows[a + 3].rect, &demo_page.rows[a + 4].rect
const UiRect* const playback_hover[] = {
    &playback_buttons[0].rect,
    &playback_mode_choice.rect,
    &playback_buttons[1].rect,
    ROW_RECTS(0),
    ROW_RECTS(5),
    ROW_RECTS(10),
    ROW_RECTS(15),
    &playback_buttons[2].rect,
    NULL,
};
#undef ROW_RECTS

static const char default_recording[] = "@demos/default.vtdemo";

// The rows of a page of the demo list (clamped to the pages there are).
static void fill_demo_rows(int32_t page) {
    // With 45 demos, page 2 covers indexes 40 to 59: five rows get names and fifteen get null.
    int32_t last = demo_page_count() - 1;
    demo_page.page = page < 0 ? 0 : (page > last ? last : page);
    for (int32_t k = 0; k < DEMO_ROWS; k++) {
        int32_t index = demo_page.page * DEMO_ROWS + k;
        demo_page.rows[k].label = index < demo_list.count ? demo_list.display_names[index] : NULL;
    }
}

// Falls back to the first gate when no gate is set to that choice.
static int32_t first_human_gate(void) {
    for (int32_t k = 0; k < GATE_COUNT; k++)
        if (gate_choices[k].selected == HUMAN_GATE) return k;
    return 0;
}

static void play_demo(int32_t index) {
    if (index < 0 || index >= demo_list.count) return;
    LineupEntry lineup[RIDER_SLOTS];
    memset(lineup, 0, sizeof lineup);
    int32_t record = 0;
    // Two extra bytes hold the '@' and the terminator. For a 7-character path that is 9 bytes, and
    // the copy below takes 8, terminator included.
    size_t length = strlen(demo_list.paths[index]) + 2;
    char* path = (char*)xmalloc((uint32_t)length);
    path[0] = '@';
    memcpy(path + 1, demo_list.paths[index], length - 1);
    if (playback_mode_choice.selected == 1) {
        lineup[first_human_gate()] = LINEUP_PLAYER;
        record = record_demo_choice.selected;
        // The path already carries its '@' here, so it can be compared with default_recording
        // directly.
        if (record && strcmp(path, default_recording) == 0) {
            console_print("Can't record and play from same file - recording disabled");
            record = 0;
        }
    }
    open_menu_page(MENU_CLOSED);
    // Set only for the restart call and cleared before the memory is freed, so the global never
    // points at a released path.
    demo_explicit_path = path;
    net_disconnect();
    menu_restart_race(lineup, 1, record, 0, 10, robot_skill_choice.selected);
    demo_explicit_path = NULL;
    mem_free(path);
}

void handle_playback_menu_key(uint32_t key) {
    fill_demo_rows(demo_page.page);
    int32_t d = 1;
    if (key == menu_key_codes.down) {
        selected_item++;
    } else if (key == menu_key_codes.up) {
        selected_item--;
        d = -1;
    }
    // On the last page the empty rows are stepped over, onto "Next Page" or the last demo.
    int32_t rest = demo_list.count - demo_page.page * DEMO_ROWS;
    // With 5 demos on the page, rows are items 3 to 7. Down from 7 lands on 8 and runs on to 23;
    // up from 23 lands on 22 and runs back to 7. A full page has no gap, as 20 + 3 is already
    // NEXT_ITEM.
    if (rest <= DEMO_ROWS)
        while (selected_item >= rest + FIRST_ROW_ITEM && selected_item < NEXT_ITEM)
            selected_item += d;
    if (selected_item < BACK_ITEM) selected_item = BACK_ITEM;
    if (selected_item > NEXT_ITEM) selected_item = NEXT_ITEM;

    if (selected_item == BACK_ITEM) {
        if (ui_button_pressed(&playback_buttons[0], key)) open_menu_page(MENU_MAIN);
    } else if (selected_item == MODE_ITEM) {
        ui_choice_key(&playback_mode_choice, key);
    } else if (selected_item == PREV_ITEM) {
        // No bounds check is needed at either page button, as fill_demo_rows clamps: "Prev Page"
        // on page 0 stays there.
        if (ui_button_pressed(&playback_buttons[1], key)) fill_demo_rows(demo_page.page - 1);
    } else if (selected_item == NEXT_ITEM) {
        if (ui_button_pressed(&playback_buttons[2], key)) fill_demo_rows(demo_page.page + 1);
    } else {
        UiButton* row = &demo_page.rows[selected_item - FIRST_ROW_ITEM];
        if (row->label && ui_button_pressed(row, key))
            play_demo(demo_page.page * DEMO_ROWS + selected_item - FIRST_ROW_ITEM);
    }
}

void draw_playback_menu(void) {
    fill_demo_rows(demo_page.page);
    float origin[2], scale[2];
    begin_titled_page("Playback Race", &playback_buttons[0], origin, scale);
    ui_translate(origin, 21.993334f, 0.0f);
    ui_draw_choice(&playback_mode_choice, selected_item == MODE_ITEM, origin, scale, 20.333334f,
                   0.0f, 0.5f);
    // Back to x = 21.9933 - 21.6633 = 0.33, from where the full-width buttons end at 42.3267,
    // level with the mode choice.
    ui_translate(origin, -21.663334f, -2.0f);
    ui_draw_button(&playback_buttons[1], selected_item == PREV_ITEM, origin, scale, menu_full_width,
                   0.5f);
    draw_list_rows(demo_page.rows, DEMO_ROWS, FIRST_ROW_ITEM, origin, scale);
    ui_draw_button(&playback_buttons[2], selected_item == NEXT_ITEM, origin, scale, menu_full_width,
                   0.5f);
    ui_end();
}

int32_t playback_page_number(void) {
    return demo_page.page;
}

// Null both for a row number outside 0 to 19 and for an empty row.
const char* playback_row_label(int32_t row) {
    return row >= 0 && row < DEMO_ROWS ? demo_page.rows[row].label : NULL;
}
