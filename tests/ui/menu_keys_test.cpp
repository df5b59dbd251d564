// Key routing over every page: the selection stays on the page's items, Esc closes the menu
// from anywhere and reopens the main menu, a page change keeps the rest of a frame's keys
// away, and the mouse selects without activating.
#include <vector>

#include "ui_test_support.h"

namespace {

// Sends keys to the menu either one by one through handle_menu_key or as a whole frame through
// route_frame_keys, then checks menu_page, selected_item and quit_requested. The difference
// matters for page changes: within one routed frame, keys after a change are dropped, and the next
// frame accepts keys again. Mouse tests place rectangles by hand and call update_menu_hover before
// sending the click as a key. All of this state is global and is reset before each test.
class MenuKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_menus_for_test();
        // An empty function, so that a scripted key landing on a start button cannot begin a race.
        // TearDown puts the real one back.
        menu_restart_race = [](const int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {};
    }
    void TearDown() override { menu_restart_race = restart_race; }

    // One frame of the main loop's routing: a page change blocks every later key of the frame.
    void frame(const std::vector<uint32_t>& keys) { route_frame_keys(keys); }
};

// Every page id in the table except 14, 15 and 17, which have no draw function.
const int32_t table_pages[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 18};

TEST_F(MenuKeysTest, PageTableItemCounts) {
    // Indexed by page id. A page that gains or loses an item needs its count changed here.
    const int32_t items[MENU_PAGE_COUNT] = {9,  47, 23, 24, 23, 4, 5, 25, 21, 16,
                                            21, 17, 13, 4,  0,  0, 1, 0,  0};
    for (int32_t page = 0; page < MENU_PAGE_COUNT; page++)
        EXPECT_EQ(menu_pages[page].items, items[page]) << page;
    for (int32_t page : {14, 15, 17}) EXPECT_EQ(menu_pages[page].draw, nullptr) << page;
}

TEST_F(MenuKeysTest, EscapeClosesEveryPageAndReopensTheMainMenu) {
    for (int32_t page : table_pages) {
        open_menu_page(page);
        // Starts away from item 0 where possible, so that the reset to 0 shows. The + 1 keeps the
        // divisor above zero for a page without items.
        selected_item = page == MENU_QUIT ? 0 : 3 % (menu_pages[page].items + 1);
        frame({KEY_ESC});
        EXPECT_EQ(menu_page, MENU_CLOSED) << page;
        EXPECT_EQ(selected_item, 0) << page;
        // With the menu closed, the same key opens the main menu.
        frame({KEY_ESC});
        EXPECT_EQ(menu_page, MENU_MAIN) << page;
        EXPECT_EQ(selected_item, 0) << page;
        EXPECT_EQ(quit_requested, 0) << page;
    }
}

// A fixed stream of the keys the pages know, with typed characters and clicks in between.
uint32_t script_key(uint32_t* state) {
    // Repeated entries act as weights: 4 of the 15 are down and 2 are up, so the selection tends
    // towards the end of a page, where overruns would show.
    static const uint32_t keys[] = {KEY_DOWN,      KEY_DOWN,  KEY_DOWN, KEY_UP,          KEY_LEFT,
                                    KEY_RIGHT,     KEY_ENTER, ' ',      KEY_CURSOR_LEFT, 'a',
                                    KEY_PAD_ENTER, 9,         8,        KEY_DOWN,        KEY_UP};
    *state = *state * 1103515245u + 12345u;
    return keys[(*state >> 16) % (sizeof keys / sizeof keys[0])];
}

TEST_F(MenuKeysTest, SelectionStaysOnTheItemsOfEveryPage) {
    // Static because track_choice is left pointing at them when the test ends.
    static const char* track_names[] = {"Alpha", "Bravo", "Charlie"};
    track_choice.entries = track_names;
    track_choice.count = 3;
    for (int32_t start : table_pages) {
        // A key on the quit page can request quitting, which the last check forbids.
        if (start == MENU_QUIT) continue;
        uint32_t state = (uint32_t)start * 7919u + 1u;
        open_menu_page(start);
        for (int32_t step = 0; step < 400; step++) {
            uint32_t key = script_key(&state);
            handle_menu_key(key);
            // Scripted keys can close the menu or reach the quit page. Reopening the start page
            // before the next key keeps the walk going and quit_requested at 0.
            if (menu_page < 0 || menu_page == MENU_QUIT) open_menu_page(start);
            int32_t items = menu_pages[menu_page].items;
            ASSERT_GE(selected_item, 0) << "page " << menu_page << " step " << step;
            // A page without items still allows selection 0.
            ASSERT_LT(selected_item, items > 0 ? items : 1)
                << "page " << menu_page << " step " << step;
        }
    }
    EXPECT_EQ(quit_requested, 0);
}

TEST_F(MenuKeysTest, IdsOutsideTheTableIgnoreKeysAndDrawNothing) {
    // 14, 15 and 17 have table rows without a draw function; 19 is the first id past the table's
    // end, and 40 and -7 lie further outside. menu_page is set directly to put such ids in place.
    for (int32_t page : {14, 15, 17, 19, 40, -7}) {
        menu_page = page;
        selected_item = 0;
        handle_menu_key(KEY_DOWN);
        handle_menu_key(KEY_ENTER);
        draw_menu(); // no GL work without a page: safe without a context
        EXPECT_EQ(menu_page, page);
        EXPECT_EQ(selected_item, 0);
    }
}

TEST_F(MenuKeysTest, BlockedKeysDoNothing) {
    menu_keys_blocked = 1;
    // Unblocked, these keys would move the selection to item 1 and open that button's page.
    handle_menu_key(KEY_DOWN);
    handle_menu_key(KEY_ENTER);
    EXPECT_EQ(menu_page, MENU_MAIN);
    EXPECT_EQ(selected_item, 0);
}

TEST_F(MenuKeysTest, MainMenuButtonsOpenTheirPages) {
    // In button order. Enter and space alternate below, so both activating keys are covered.
    const int32_t targets[9] = {1, 3, 4, 6, 13, 7, 11, 10, 18};
    for (int32_t i = 0; i < 9; i++) {
        open_menu_page(MENU_MAIN);
        selected_item = i;
        handle_menu_key(i % 2 ? (uint32_t)' ' : (uint32_t)KEY_ENTER);
        EXPECT_EQ(menu_page, targets[i]) << main_menu_buttons[i].label;
        EXPECT_EQ(selected_item, 0);
    }
}

TEST_F(MenuKeysTest, MainMenuSelectionStopsAtBothEnds) {
    frame({KEY_UP});
    EXPECT_EQ(selected_item, 0);
    // Twelve downs over nine buttons: the last four must have no effect.
    frame(std::vector<uint32_t>(12, KEY_DOWN));
    EXPECT_EQ(selected_item, 8);
    EXPECT_STREQ(main_menu_buttons[8].label, "Quit");
}

TEST_F(MenuKeysTest, PageChangeKeepsTheRestOfTheFrameAway) {
    // "New Race", then repeats of the same key queued in that frame.
    frame({KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_ENTER});
    // The Enter opened the page and the two downs after it were dropped; otherwise the selection
    // would not be 0.
    EXPECT_EQ(menu_page, MENU_NEW_RACE);
    EXPECT_EQ(selected_item, 0);
    frame({KEY_DOWN});
    EXPECT_EQ(selected_item, 1);
}

TEST_F(MenuKeysTest, QuitNeedsAKeyOfALaterFrame) {
    selected_item = 8;
    // The first Enter opens the quit page. The other two keys belong to the same frame and must
    // not count as the answer.
    frame({KEY_ENTER, KEY_ENTER, 'x'});
    EXPECT_EQ(menu_page, MENU_QUIT);
    EXPECT_EQ(quit_requested, 0);
    frame({'x'});
    EXPECT_EQ(quit_requested, 1);
}

TEST_F(MenuKeysTest, EscapeOnTheQuitPageKeepsPlaying) {
    selected_item = 8;
    frame({KEY_ENTER});
    // Sent in a frame of its own, since a key in the frame that opened the page would be dropped.
    frame({KEY_ESC});
    EXPECT_EQ(menu_page, MENU_CLOSED);
    EXPECT_EQ(quit_requested, 0);
}

TEST_F(MenuKeysTest, HoverSelectsAndAClickThenActivates) {
    // Rows 18 high at a spacing of 20, set by hand because nothing is drawn here. Item 3 spans y
    // 60 to 78, so the mouse at 69 is in its middle.
    for (int32_t i = 0; i < 9; i++) main_menu_buttons[i].rect = {100, 20 * i, 300, 20 * i + 18};
    mouse_x = 150;
    mouse_y = 3 * 20 + 9;
    update_menu_hover();
    EXPECT_EQ(selected_item, 3);
    EXPECT_EQ(menu_page, MENU_MAIN);
    frame({KEY_CURSOR_LEFT});
    EXPECT_EQ(menu_page, MENU_TIME_TRIAL);
}

TEST_F(MenuKeysTest, ClickAfterTheKeysMovedAwayDoesNothing) {
    for (int32_t i = 0; i < 9; i++) main_menu_buttons[i].rect = {100, 20 * i, 300, 20 * i + 18};
    mouse_x = 150;
    mouse_y = 2 * 20 + 9;
    update_menu_hover();
    // The mouse selected item 2 and two downs move on to 4. The click then finds the pointer over
    // item 2 while item 4 is selected, so it activates neither.
    frame({KEY_DOWN, KEY_DOWN});
    update_menu_hover(); // the mouse has not moved: the keyboard's selection stands
    EXPECT_EQ(selected_item, 4);
    frame({KEY_CURSOR_LEFT});
    EXPECT_EQ(menu_page, MENU_MAIN);
}

TEST_F(MenuKeysTest, HoverOffEveryItemKeepsTheSelection) {
    for (int32_t i = 0; i < 9; i++) main_menu_buttons[i].rect = {100, 20 * i, 300, 20 * i + 18};
    selected_item = 5;
    // Left of every rectangle, which start at x 100, although y 20 is level with item 1.
    mouse_x = 20;
    mouse_y = 20;
    update_menu_hover();
    EXPECT_EQ(selected_item, 5);
}

TEST_F(MenuKeysTest, QuitWarningBlinksOnlyForUnsavedEditsWithTheEditor) {
    // With the editor and unsaved edits, the warning shows in the second half of each half second:
    // 10.30 is 0.30 into its period and shows, 10.55 is 0.05 in and does not. The bound is strict,
    // so 0.25 is hidden and 0.26 shown.
    struct Case {
        int editor, unsaved;
        double clock;
        int shown;
    } cases[] = {
        {1, 1, 10.30, 1}, {1, 1, 10.20, 0}, {1, 1, 10.55, 0}, {1, 1, 10.80, 1},
        {0, 1, 10.30, 0}, {1, 0, 10.30, 0}, {1, 1, 0.26, 1},  {1, 1, 0.25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quit_warning_shown(c.editor, c.unsaved, c.clock), c.shown)
            << c.editor << c.unsaved << " " << c.clock;
}

} // namespace
