// The points series pages as drawn: the list page hides what its page does not offer, the
// series event page draws its standings table, and the mouse over each shown item selects it.
#include <GL/gl.h>

#include <vector>

#include "../core/gl_test_context.h"
#include "tests/race/series_test_support.h"
#include "ui_test_support.h"

namespace {

// Draws a page in a GL context, then moves the mouse over each shown rectangle of its hover list
// and checks that the selection follows. The drawing must come before the hover check, which reads
// the rectangles as the drawing left them. Series made for a test are owned by the fixture and
// freed in TearDown before the saved list is put back.
class GlSeriesPages : public GlTest {
  protected:
    SeriesList saved_list;
    std::vector<PointsSeries> made;
    std::vector<std::string> names;

    void SetUp() override {
        GlTest::SetUp();
        reset_menus_for_test();
        screen_width = 800;
        screen_height = 600;
        set_projection(800, 600, 110);
        saved_list = series_list;
    }
    void TearDown() override {
        for (PointsSeries& s : made) free_points_series(&s);
        series_list = saved_list;
        GlTest::TearDown();
    }
    void use_series(int32_t count, int32_t events) {
        // All names exist before the first c_str() is taken, because adding to the vector can move
        // the strings.
        for (int32_t i = 0; i < count; i++) names.push_back("Series " + std::to_string(i));
        for (int32_t i = 0; i < count; i++)
            made.push_back(make_series({31, 32, 33}, events, names[i].c_str()));
        series_list.series = made.data();
        series_list.count = count;
        show_series_list_first_page();
    }
    // Draws the page, then puts the mouse at the centre of each shown item.
    void check_page(int32_t page, int32_t shown_items) {
        // A page already open is drawn as the test left it, for instance on the second page of the
        // list.
        if (menu_page != page) open_menu_page(page);
        draw_menu();
        const UiRect* const* list = menu_hover_list(page);
        ASSERT_NE(list, nullptr);
        int32_t count = 0, shown = 0;
        for (; list[count]; count++) {
            const UiRect& r = *list[count];
            // Both x at -1 mark an item that is not shown; it still counts, so the later items
            // keep their numbers.
            if (r.x0 == -1 && r.x1 == -1) continue;
            shown++;
            EXPECT_GE(r.x0, 0) << page << " item " << count;
            EXPECT_LE(r.x1, screen_width) << page << " item " << count;
            EXPECT_GE(r.y0, 0) << page << " item " << count;
            EXPECT_LE(r.y1, screen_height) << page << " item " << count;
            mouse_x = (r.x0 + r.x1) / 2;
            mouse_y = (r.y0 + r.y1) / 2;
            // No item has this number, so the selection can only match if the hover sets it.
            selected_item = -5;
            update_menu_hover();
            EXPECT_EQ(selected_item, count) << "page " << page;
        }
        EXPECT_EQ(count, menu_pages[page].items);
        EXPECT_EQ(shown, shown_items) << page;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
};

TEST_F(GlSeriesPages, ListPagesShowWhatTheyOffer) {
    use_series(25, 1);
    check_page(MENU_POINTS_SERIES, 1 + 20 + 1);
    show_series_list_page(1);
    // 25 series leave five rows here, next to the way back and Prev Page.
    check_page(MENU_POINTS_SERIES, 1 + 1 + 5);
}

TEST_F(GlSeriesPages, EventPageDrawsTwoBlocksOfStandings) {
    use_series(1, 12);
    for (int32_t e = 0; e < 10; e++) set_places(&made[0], e, {e % 4, (e + 1) % 4, 2, 3});
    compute_series_overall_places(&made[0]);
    check_page(MENU_SERIES_EVENT, 4);
    made[0].completed = 12;
    check_page(MENU_SERIES_EVENT, 4);
}

} // namespace
