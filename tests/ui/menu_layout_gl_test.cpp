// The pages as drawn: every item's rectangle lies on the screen, and the mouse at an item's
// centre selects exactly that item, so the hover lists and the drawing agree.
#include <GL/gl.h>

#include <vector>

#include "../core/gl_test_context.h"
#include "ui_test_support.h"

namespace {

// Draws a page in a GL context and then uses the rectangles in its hover list as mouse targets.
// check_page does this for one page and compares the list's length with the page table and the
// number of visible items with the caller's figure. Drawing has to come before the walk, as the
// rectangles are checked in the state it leaves them.
class GlMenuLayout : public GlTest {
  protected:
    void SetUp() override {
        // This override replaces the base version, which would not run without the explicit call.
        GlTest::SetUp();
        reset_menus_for_test();
        // check_page tests rectangles against these two values, so they must match the projection
        // size below.
        screen_width = 800;
        screen_height = 600;
        set_projection(800, 600, 110);
    }

    // Draws the page, then walks the mouse over each shown item.
    void check_page(int32_t page, int32_t shown_items) {
        open_menu_page(page);
        draw_menu();
        const UiRect* const* list = menu_hover_list(page);
        ASSERT_NE(list, nullptr) << page;
        int32_t count = 0, shown = 0;
        for (; list[count]; count++) {
            const UiRect& r = *list[count];
            // A rectangle at -1 marks a hidden item. It is skipped but still counted, so count
            // remains the item index.
            if (r.x0 == -1 && r.x1 == -1) continue;
            shown++;
            EXPECT_GE(r.x0, 0) << page << " item " << count;
            EXPECT_LE(r.x1, screen_width) << page << " item " << count;
            EXPECT_GE(r.y0, 0) << page << " item " << count;
            EXPECT_LE(r.y1, screen_height) << page << " item " << count;
            EXPECT_LT(r.x0, r.x1);
            EXPECT_LT(r.y0, r.y1);
            mouse_x = (r.x0 + r.x1) / 2;
            mouse_y = (r.y0 + r.y1) / 2;
            // No item has this index, so a hover that selects nothing cannot pass by chance.
            selected_item = -5;
            update_menu_hover();
            EXPECT_EQ(selected_item, count) << "page " << page;
        }
        // The hover list ends with a null pointer, and its length includes hidden items.
        EXPECT_EQ(count, menu_pages[page].items) << page;
        EXPECT_EQ(shown, shown_items) << page;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
};

TEST_F(GlMenuLayout, MainMenu) {
    check_page(MENU_MAIN, 9);
}

TEST_F(GlMenuLayout, NewRace) {
    check_page(MENU_NEW_RACE, 47);
}

TEST_F(GlMenuLayout, TimeTrial) {
    check_page(MENU_TIME_TRIAL, 5);
}

TEST_F(GlMenuLayout, ChooserHidesTheEmptyRowsOfItsLastPage) {
    std::vector<std::string> texts;
    std::vector<const char*> names;
    for (int32_t i = 0; i < 25; i++) texts.push_back("Track " + std::to_string(i));
    for (const std::string& t : texts) names.push_back(t.c_str());
    track_choice.entries = names.data();
    track_choice.count = 25;
    open_menu_page(MENU_NEW_RACE);
    open_list_chooser(&track_choice, "Choose Track", chooser_set_selected);
    // Page 0 shows 20 rows plus the cancel, previous and next buttons. Page 1 has entries 20 to
    // 24, so 5 rows and the same 3 buttons.
    check_page(MENU_LIST_CHOOSER, 23);
    chooser_fill_rows(1);
    check_page(MENU_LIST_CHOOSER, 3 + 5);
    // The names are local to this test, so the global choice must drop its pointer before they are
    // destroyed.
    track_choice.entries = NULL;
    track_choice.count = 0;
}

TEST_F(GlMenuLayout, QuitPageDrawsWithoutItems) {
    open_menu_page(MENU_QUIT);
    draw_menu();
    // A page without items has no hover list, which is why check_page is not used here.
    EXPECT_EQ(menu_hover_list(MENU_QUIT), nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlMenuLayout, SetupPages) {
    struct Case {
        int32_t page, shown;
    } cases[] = {{MENU_GRAPHICS_SOUND, 17}, {MENU_ADVANCED_GRAPHICS, 13}, {MENU_CONTROLS, 21},
                 {MENU_BIKE_SETUP, 25},     {MENU_SUSPENSION, 21},        {MENU_STABILITY, 16}};
    // The figures equal the page table's counts, so none of these pages may hide an item.
    for (const Case& c : cases) check_page(c.page, c.shown);
}

} // namespace
