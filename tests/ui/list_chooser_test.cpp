// The list chooser over lists of every size: pages of 20 rows, stepping over the empty rows of
// the last page, and the pick handed back across pages.
#include <vector>

#include "ui_test_support.h"

namespace {

// Builds a list of numbered entries, opens the chooser over it and drives it by placing
// selected_item and sending keys. Item 0 cancels, items 1 and 22 turn to the previous and next
// page, and items 2 to 21 are the rows, so row k is item k + 2 and stands for entry page * 20 + k.
// A pick ends in record_pick, whose stored values the tests read. Most tests call open_over first,
// since it both fills the list and opens the chooser.
std::vector<std::string> entry_texts;
std::vector<const char*> entry_pointers;
UiChoice listed = {"Listed", NULL, 0, 0, {-1, -1, -1, -1}};
// No entry has index -1, so this value means that nothing was picked.
int32_t picked = -1;
int32_t page_when_picked = -100;

// Notes the page as well as the index, to show that the chooser has already gone back to its
// return page when the callback runs.
void record_pick(int32_t index) {
    picked = index;
    page_when_picked = menu_page;
}

class ListChooserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_menus_for_test();
        picked = -1;
        page_when_picked = -100;
    }
    void open_over(int32_t count, int32_t from_page = MENU_NEW_RACE) {
        entry_texts.clear();
        entry_pointers.clear();
        for (int32_t i = 0; i < count; i++) entry_texts.push_back("entry " + std::to_string(i));
        // A second loop, because a growing vector may move its strings and leave earlier c_str()
        // pointers dangling.
        for (const std::string& text : entry_texts) entry_pointers.push_back(text.c_str());
        listed.entries = entry_pointers.data();
        listed.count = count;
        listed.selected = 0;
        open_menu_page(from_page);
        // A selection other than 0, so that a test can see the chooser reset it on opening.
        selected_item = 5;
        open_list_chooser(&listed, "Choose Entry", record_pick);
    }
    // Feeds handle_menu_key directly; the Esc test goes through route_frame_keys instead.
    void keys(const std::vector<uint32_t>& list) {
        for (uint32_t key : list) handle_menu_key(key);
    }
};

TEST_F(ListChooserTest, OpensOnItsFirstPageAndItem) {
    open_over(45);
    EXPECT_EQ(menu_page, MENU_LIST_CHOOSER);
    EXPECT_EQ(selected_item, 0);
    EXPECT_EQ(list_chooser.page, 0);
    EXPECT_EQ(list_chooser.return_page, MENU_NEW_RACE);
    EXPECT_STREQ(list_chooser.title, "Choose Entry");
    EXPECT_STREQ(list_chooser.rows[0].label, "entry 0");
    EXPECT_STREQ(list_chooser.rows[19].label, "entry 19");
}

TEST_F(ListChooserTest, PageCounts) {
    // Count divided by 20, rounded up, but at least 1: 41 entries need 3 pages and an empty list
    // still has one.
    const int32_t counts[][2] = {{0, 1}, {1, 1}, {19, 1}, {20, 1}, {21, 2}, {40, 2}, {41, 3}};
    for (const auto& c : counts) {
        listed.count = c[0];
        EXPECT_EQ(chooser_page_count(&listed), c[1]) << c[0];
    }
}

TEST_F(ListChooserTest, PrevOnTheFirstAndNextOnTheLastPageStay) {
    open_over(45);
    keys({KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(selected_item, 1);
    EXPECT_EQ(list_chooser.page, 0);
    selected_item = 22;
    // The first two presses go from page 0 to 2 and the third stays. Page 2 starts at entry 40, so
    // row 4 holds entry 44 and row 5 is empty.
    keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(list_chooser.page, 2);
    EXPECT_EQ(selected_item, 22);
    EXPECT_STREQ(list_chooser.rows[4].label, "entry 44");
    EXPECT_EQ(list_chooser.rows[5].label, nullptr);
}

TEST_F(ListChooserTest, TwentyEntriesDownFromTheLastRowSelectsNextPage) {
    open_over(20);
    selected_item = 21;
    keys({KEY_DOWN});
    EXPECT_EQ(selected_item, 22);
    keys({KEY_ENTER});
    EXPECT_EQ(list_chooser.page, 0);
    EXPECT_EQ(menu_page, MENU_LIST_CHOOSER);
}

TEST_F(ListChooserTest, TwentyOneEntriesLastPageHasOneRow) {
    open_over(21);
    selected_item = 22;
    keys({KEY_ENTER});
    EXPECT_EQ(list_chooser.page, 1);
    // Page 1 holds just entry 20, in row 0, so up from item 22 must skip 19 empty rows to item 2.
    keys({KEY_UP});
    EXPECT_EQ(selected_item, 2);
    keys({KEY_DOWN});
    EXPECT_EQ(selected_item, 22);
    keys({KEY_UP, KEY_UP});
    EXPECT_EQ(selected_item, 1);
}

TEST_F(ListChooserTest, PickAcrossPagesReturnsFirst) {
    open_over(45);
    selected_item = 22;
    keys({KEY_ENTER});
    // Row 3 of page 1, which is entry 20 + 3 = 23.
    selected_item = 2 + 3;
    keys({KEY_ENTER});
    EXPECT_EQ(picked, 23);
    EXPECT_EQ(page_when_picked, MENU_NEW_RACE);
    EXPECT_EQ(menu_page, MENU_NEW_RACE);
    EXPECT_EQ(selected_item, 0);
}

TEST_F(ListChooserTest, SetSelectedPicksTheChoiceEntry) {
    open_over(30, MENU_TIME_TRIAL);
    // Replaced after opening, because open_over installs record_pick. Row 7 of page 1 then stores
    // 20 + 7 = 27 in listed.selected.
    list_chooser.on_select = chooser_set_selected;
    selected_item = 22;
    keys({KEY_ENTER});
    selected_item = 2 + 7;
    keys({' '});
    EXPECT_EQ(listed.selected, 27);
    EXPECT_EQ(menu_page, MENU_TIME_TRIAL);
}

TEST_F(ListChooserTest, CancelGoesBackWithoutAPick) {
    open_over(5);
    // Opening left the selection on item 0, so Enter cancels at once. Going back selects item 0,
    // not the 5 set before opening.
    keys({KEY_ENTER});
    EXPECT_EQ(menu_page, MENU_NEW_RACE);
    EXPECT_EQ(selected_item, 0);
    EXPECT_EQ(picked, -1);
}

TEST_F(ListChooserTest, EscapeClosesWithoutAPick) {
    open_over(5);
    selected_item = 3;
    route_frame_keys({KEY_ESC});
    // Esc closes the whole menu, where cancelling returns to the page that opened the chooser.
    EXPECT_EQ(menu_page, MENU_CLOSED);
    EXPECT_EQ(picked, -1);
}

TEST_F(ListChooserTest, EmptyListOffersOnlyTheButtons) {
    open_over(0);
    for (int32_t k = 0; k < CHOOSER_ROWS; k++) EXPECT_EQ(list_chooser.rows[k].label, nullptr);
    keys({KEY_DOWN});
    EXPECT_EQ(selected_item, 1);
    keys({KEY_DOWN});
    EXPECT_EQ(selected_item, 22);
    keys({KEY_UP});
    EXPECT_EQ(selected_item, 1);
    // Presses next on item 22 and then previous on item 1; with a single page neither may report a
    // pick.
    keys({KEY_DOWN, KEY_ENTER, KEY_UP, KEY_ENTER});
    EXPECT_EQ(picked, -1);
}

// Over every size and a long key script, the selection never rests on an empty row and the
// page stays within the list.
TEST_F(ListChooserTest, KeyScriptsOverEveryEntryCount) {
    // Eight downs to two ups, so the walk drifts towards the next-page button and gets past the
    // first page.
    static const uint32_t script[] = {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP,   KEY_DOWN,
                                      KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP};
    for (int32_t count : {0, 1, 2, 19, 20, 21, 39, 40, 41, 45, 100}) {
        open_over(count);
        // Seeded from the count, so a failure repeats exactly while each size gets its own key
        // sequence.
        uint32_t state = (uint32_t)count + 17u;
        for (int32_t step = 0; step < 600 && menu_page == MENU_LIST_CHOOSER; step++) {
            state = state * 1103515245u + 12345u;
            // Takes the upper bits, because the low bits of this kind of generator repeat after a
            // short cycle.
            uint32_t key = script[(state >> 16) % 10];
            // Now and then a page button is pressed.
            if (selected_item == 1 || selected_item == 22) {
                // Enter is sent on the page buttons alone, never on item 0 or a row. That is why
                // the chooser stays open and picked must still be -1 at the end.
                if ((state >> 8) % 3 == 0) key = KEY_ENTER;
            }
            handle_menu_key(key);
            ASSERT_GE(selected_item, 0);
            ASSERT_LE(selected_item, 22);
            ASSERT_GE(list_chooser.page, 0);
            ASSERT_LT(list_chooser.page, chooser_page_count(&listed));
            if (selected_item >= 2 && selected_item < 22) {
                ASSERT_NE(list_chooser.rows[selected_item - 2].label, nullptr)
                    << "count " << count << " step " << step;
            }
        }
        EXPECT_EQ(picked, -1) << count;
    }
}

} // namespace
