// The points series pages: the list of series in pages of 20, the keys of the series event
// page and what its starts hand to restart_race (line-up by the previous result, track, race
// length, skill), the active series they set, and the standings table's blocks and cells.
#include <set>
#include <vector>

#include "tests/race/series_test_support.h"
#include "ui_test_support.h"

namespace {

// Presses keys on the two series pages with a recorder in place of restart_race, and calls the
// line-up and standings functions directly. A start takes the first event not yet completed,
// builds the line-up from the result before it and, when raced for points, marks the series as
// active; record_series_result later adds the result to that series and clears the mark. The
// fixture owns its series and keeps series_list pointing at them. Places count from 0 in the data
// and from 1 in the cell texts and the standings file.
struct RestartCall {
    std::vector<int32_t> lineup;
    int32_t play_demo, record_demo, race_ticks, laps, lines_file;
    int32_t page_at_call;
};
std::vector<RestartCall> calls;

void record_restart(const int32_t* lineup, int32_t play_demo, int32_t record_demo,
                    int32_t race_ticks, int32_t laps, int32_t lines_file) {
    RestartCall call = {{}, play_demo, record_demo, race_ticks, laps, lines_file, menu_page};
    if (lineup) call.lineup.assign(lineup, lineup + 160);
    calls.push_back(call);
}

std::vector<std::string> series_names;

class SeriesPages : public UserFolderTest {
  protected:
    SeriesList saved_list;
    std::vector<PointsSeries> made;

    void SetUp() override {
        UserFolderTest::SetUp();
        saved_list = series_list;
        calls.clear();
        menu_restart_race = record_restart;
        use_series(1);
    }
    void TearDown() override {
        // drop_series empties series_list, so the saved list can only be put back after it.
        drop_series();
        series_list = saved_list;
        menu_restart_race = restart_race;
        UserFolderTest::TearDown();
    }
    void drop_series() {
        for (PointsSeries& s : made) free_points_series(&s);
        made.clear();
        series_list = {};
    }
    // count series named "S0", "S1", ...: robots 31, 32, 33 and three events, the first on
    // track 1, 2 minutes and 4 laps.
    void use_series(int32_t count) {
        drop_series();
        series_names.clear();
        // All names are made before the first c_str() is taken, because a growing vector can move
        // its strings.
        for (int32_t i = 0; i < count; i++) series_names.push_back("S" + std::to_string(i));
        for (int32_t i = 0; i < count; i++) {
            made.push_back(make_series({31, 32, 33}, 3, series_names[i].c_str()));
            made.back().events[0].track = 1;
            made.back().events[0].minutes = 2;
            made.back().events[0].laps = 4;
        }
        // Taken after the last push_back, which may move the series.
        series_list.series = made.empty() ? NULL : made.data();
        series_list.count = count;
        show_series_list_first_page();
    }
    PointsSeries& first() { return made[0]; }
    // Item 0 goes back to the list, 1 enters the next event for points, 2 starts it as practice
    // and 3 resets the points.
    void press_on_event_page(int32_t item, uint32_t key = KEY_ENTER) {
        open_menu_page(MENU_SERIES_EVENT);
        selected_item = item;
        handle_menu_key(key);
    }
};

TEST_F(SeriesPages, StartUpShowsTheFirstPageWithNothingActive) {
    use_series(25);
    // Values other than the expected ones, so the test sees that the call resets them.
    active_series = 3;
    current_series = 7;
    show_series_list_first_page();
    EXPECT_EQ(series_list_page.page, 0);
    EXPECT_STREQ(series_list_page.rows[0].label, "S0");
    EXPECT_STREQ(series_list_page.rows[19].label, "S19");
    EXPECT_EQ(current_series, 0);
    EXPECT_EQ(active_series, -1);
    EXPECT_EQ(active_series_event, -1);
    EXPECT_EQ(menu_hover_list(MENU_POINTS_SERIES), series_list_hover);
    EXPECT_EQ(menu_hover_list(MENU_SERIES_EVENT), series_event_hover);
}

TEST_F(SeriesPages, ListPagesAndThePickOpensTheSeries) {
    use_series(45);
    open_menu_page(MENU_POINTS_SERIES);
    EXPECT_EQ(series_list_page_count(), 3);
    // Item 22 is Next Page, item 1 Prev Page and items 2 to 21 are the rows.
    selected_item = 22;
    handle_menu_key(KEY_ENTER);
    handle_menu_key(KEY_ENTER);
    EXPECT_EQ(series_list_page.page, 2);
    // Page 2 starts at series 40, so S44 is row 4, item 6.
    EXPECT_STREQ(series_list_page.rows[4].label, "S44");
    EXPECT_EQ(series_list_page.rows[5].label, nullptr);
    EXPECT_EQ(selected_item, 6) << "Next Page is gone on the last page: onto the last row";
    selected_item = 1;
    handle_menu_key(KEY_ENTER);
    EXPECT_EQ(series_list_page.page, 1);
    selected_item = 2 + 3;
    handle_menu_key(' ');
    EXPECT_EQ(current_series, 23);
    EXPECT_EQ(menu_page, MENU_SERIES_EVENT);
    EXPECT_EQ(selected_item, 0);
    handle_menu_key(KEY_ENTER);
    EXPECT_EQ(menu_page, MENU_POINTS_SERIES) << "back to the list";
    handle_menu_key(KEY_ENTER);
    EXPECT_EQ(menu_page, MENU_MAIN);
}

// Over every size and a long key script, the selection never rests on a hidden item.
TEST_F(SeriesPages, ListKeysNeverRestOnAHiddenItem) {
    // Sizes on both sides of the page limits, where the Prev and Next buttons appear and vanish.
    for (int32_t count : {0, 1, 2, 19, 20, 21, 40, 41, 45}) {
        use_series(count);
        open_menu_page(MENU_POINTS_SERIES);
        // The seed depends only on count, so a failing run repeats with the same keys.
        uint32_t state = (uint32_t)count * 7u + 3u;
        for (int32_t step = 0; step < 500 && menu_page == MENU_POINTS_SERIES; step++) {
            state = state * 1103515245u + 12345u;
            // The key comes from the upper bits, since the lowest bits of such a generator repeat
            // after a few steps.
            uint32_t key = (state >> 16) % 3 == 0 ? KEY_UP : KEY_DOWN;
            // Enter is sent only on the two page buttons: elsewhere it would open a series or
            // leave the page.
            if ((selected_item == 1 || selected_item == 22) && (state >> 8) % 3 == 0)
                key = KEY_ENTER;
            handle_menu_key(key);
            ASSERT_GE(selected_item, 0);
            ASSERT_LE(selected_item, 22);
            int32_t page = series_list_page.page;
            ASSERT_LT(page, series_list_page_count());
            if (selected_item == 1) {
                ASSERT_NE(page, 0) << count;
            }
            if (selected_item == 22) {
                ASSERT_NE(page, series_list_page_count() - 1) << count;
            }
            if (selected_item >= 2 && selected_item < 22) {
                ASSERT_NE(series_list_page.rows[selected_item - 2].label, nullptr)
                    << "count " << count << " step " << step;
            }
        }
        EXPECT_EQ(menu_page, MENU_POINTS_SERIES) << count;
    }
}

TEST_F(SeriesPages, EnterNextEventStartsTheFirstEventForPoints) {
    record_demo_choice.selected = 1;
    press_on_event_page(1);
    ASSERT_EQ(calls.size(), 1u);
    const RestartCall& c = calls[0];
    EXPECT_EQ(c.page_at_call, MENU_CLOSED);
    EXPECT_EQ(menu_page, MENU_CLOSED);
    for (int32_t k = 0; k < 160; k++) {
        // No earlier result exists, so the robots stand in series order from slot 0, each as 1000
        // plus its number, and the player follows: 1031, 1032, 1033, then LINEUP_PLAYER on slot 3.
        int32_t expected = k < 3 ? 1031 + k : k == 3 ? LINEUP_PLAYER : 0;
        EXPECT_EQ(c.lineup[k], expected) << k;
    }
    EXPECT_EQ(c.play_demo, 0);
    EXPECT_EQ(c.record_demo, 1);
    EXPECT_EQ(c.race_ticks, 2 * 60 * 128);
    EXPECT_EQ(c.laps, 4);
    EXPECT_EQ(c.lines_file, 1) << "the series' robot skill";
    EXPECT_EQ(track_choice.selected, 1);
    EXPECT_EQ(active_series, 0);
    EXPECT_EQ(active_series_event, 0);
    // While it is raced for points it is not entered again; the page stays.
    press_on_event_page(1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(menu_page, MENU_SERIES_EVENT);
}

TEST_F(SeriesPages, PracticeStartsTheSameRaceUnscored) {
    // Completes the first event, so the second one is next.
    set_places(&first(), 0, {0, 1, 2, 3});
    first().events[1].laps = 6;
    press_on_event_page(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].laps, 6) << "the next event: the second";
    EXPECT_EQ(menu_page, MENU_CLOSED);
    // -1 is what sets practice apart: record_series_result finds no series to add to.
    EXPECT_EQ(active_series, -1);
    // Nothing is pending, so the race's end scores nothing.
    record_series_result();
    EXPECT_EQ(first().completed, 1);
}

TEST_F(SeriesPages, ACompleteSeriesStartsNothing) {
    for (int32_t e = 0; e < 3; e++) set_places(&first(), e, {0, 1, 2, 3});
    // Both starts close the menu even though no event is left, and the restart is not called.
    for (int32_t item : {1, 2}) {
        press_on_event_page(item);
        EXPECT_EQ(menu_page, MENU_CLOSED) << item;
        EXPECT_TRUE(calls.empty()) << item;
        EXPECT_EQ(active_series, -1) << item;
    }
    EXPECT_EQ(start_series_event(), 0);
    press_on_event_page(3);
    EXPECT_EQ(first().completed, 0) << "Reset Points";
    EXPECT_EQ(menu_page, MENU_SERIES_EVENT);
}

TEST_F(SeriesPages, EventPageKeysStayOnItsFourButtons) {
    open_menu_page(MENU_SERIES_EVENT);
    // More presses than there are items: the selection stops at the end instead of wrapping.
    for (int32_t k = 0; k < 6; k++) handle_menu_key(KEY_DOWN);
    EXPECT_EQ(selected_item, 3);
    for (int32_t k = 0; k < 6; k++) handle_menu_key(KEY_UP);
    EXPECT_EQ(selected_item, 0);
    handle_menu_key(KEY_LEFT);
    EXPECT_EQ(menu_page, MENU_SERIES_EVENT) << "only a press acts";
}

TEST_F(SeriesPages, AScoredEventEndsIntoTheSeriesAndItsFile) {
    press_on_event_page(1);
    ASSERT_EQ(active_series, 0);
    // The race ends with nobody placed: everyone shares the last place.
    standings_count = 0;
    race_over = 1;
    record_series_result();
    race_over = 0;
    EXPECT_EQ(first().completed, 1);
    EXPECT_EQ(active_series, -1);
    // Three robots and the player make a field of four, so the last place is written as 4.
    EXPECT_EQ(read_file_text(user + "series/test.series_standings"), "4 4 4 4 \n");
}

TEST_F(SeriesPages, LaterEventsLineUpByThePreviousResult) {
    // Riders line up in reverse finishing order on every second gate from slot 6. In the first
    // case robot 32 was last (place 3) and gets slot 6, the player (2) slot 8, robot 31 (1) slot
    // 10 and the winner 33 (0) slot 12. In the second, place 7 in a field of three counts as 2,
    // the last.
    struct Case {
        const char* what;
        std::vector<int32_t> numbers;
        std::vector<int32_t> places;                    // robots, then the player
        std::vector<std::pair<int32_t, int32_t>> slots; // slot, entry
    } cases[] = {
        {"small field: the last finisher on Gate 7",
         {31, 32, 33},
         {1, 3, 0, 2},
         {{6, 1032}, {8, LINEUP_PLAYER}, {10, 1031}, {12, 1033}}},
        {"places past the field count as the last",
         {31, 32},
         {0, 7, 1},
         {{6, 1032}, {8, LINEUP_PLAYER}, {10, 1031}}},
        {"shared places keep the series order, the player after the robots",
         {31, 32},
         {2, 2, 2},
         {{6, 1031}, {8, 1032}, {10, LINEUP_PLAYER}}},
    };
    for (const Case& c : cases) {
        PointsSeries s = make_series({}, 2);
        for (int32_t n : c.numbers) s.robot_numbers[s.robot_count++] = n;
        for (size_t i = 0; i < c.places.size(); i++) s.events[0].place[i] = c.places[i];
        s.completed = 1;
        int32_t lineup[160];
        build_series_lineup(&s, lineup);
        std::vector<int32_t> expected(160, 0);
        for (auto [slot, entry] : c.slots) expected[slot] = entry;
        EXPECT_EQ(std::vector<int32_t>(lineup, lineup + 160), expected) << c.what;
        free_points_series(&s);
    }
}

TEST_F(SeriesPages, LargeFieldsTakeTheMiddleGatesFirstAndAllFit) {
    // With 159 robots and the player all 160 slots are taken; with 39 the riders fill the 40 gates
    // exactly.
    for (int32_t robots : {15, 39, 60, 159}) {
        PointsSeries s = make_series({}, 2);
        for (int32_t i = 0; i < robots; i++) s.robot_numbers[s.robot_count++] = 100 + i;
        // Robot i finished i-th, the player last.
        for (int32_t i = 0; i <= robots; i++) s.events[0].place[i] = i;
        s.completed = 1;
        int32_t lineup[160];
        build_series_lineup(&s, lineup);
        // From slot 10 the places go outwards, left before right: the last robot on slot 9, the
        // one before it on slot 11.
        EXPECT_EQ(lineup[10], LINEUP_PLAYER) << "the last finisher on Gate 11";
        EXPECT_EQ(lineup[9], 1000 + 100 + robots - 1);
        EXPECT_EQ(lineup[11], 1000 + 100 + robots - 2);
        // A set keeps each entry once, so its size equals the field only if no rider was lost.
        std::set<int32_t> entries;
        for (int32_t k = 0; k < 160; k++)
            if (lineup[k]) entries.insert(lineup[k]);
        EXPECT_EQ((int32_t)entries.size(), robots + 1) << robots << ": every rider has a slot";
        if (robots == 39) {
            EXPECT_EQ(lineup[39], 1100) << "the winner on the last gate";
        }
        free_points_series(&s);
    }
}

TEST(SeriesTable, PointsOrder) {
    struct Case {
        SeriesStandingRow a, b;
        int sign;
    } cases[] = {
        {{0, 30, 2}, {1, 20, 0}, -1}, // more points first
        {{0, 20, 0}, {1, 30, 2}, 1},
        {{0, 20, 1}, {1, 20, 0}, 1}, // equal points: the better last place first
        {{0, 20, 0}, {1, 20, 1}, -1},
        {{0, 20, 1}, {1, 20, 1}, 0},
        {{0, 4000000000LL, 0}, {1, -4000000000LL, 0}, -1}, // no wrapping
    };
    for (const Case& c : cases) {
        int r = compare_series_points(&c.a, &c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.points << " " << c.b.points;
    }
}

TEST(SeriesTable, NineScoringEventsMakeTwoBlocksWithRunningTotals) {
    // Ten events, the fifth not scoring: nine columns.
    PointsSeries s = make_series({31}, 10);
    // Event 4 now counts together with event 5, which is why column 5 closes both and column 4 is
    // absent.
    make_non_scoring(&s, 4);
    for (int32_t e = 0; e < 10; e++) {
        // Robot 31 wins every even event, the player every odd one.
        int32_t robot = e % 2 == 0 ? 0 : 1;
        set_places(&s, e, {robot, 1 - robot});
    }
    compute_series_overall_places(&s);
    SeriesStandingRow rows[160];
    int32_t columns[8], count = 0;
    // The result is 1 for the last block, so 0 here says that another follows.
    EXPECT_EQ(series_table_block(&s, 0, rows, columns, &count), 0);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(std::vector<int32_t>(columns, columns + count),
              (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7, 8}));
    // Events 0..8 less the grouped 4: the robot wins 0, 2, 6, 8, the player 1, 3, 5 (which
    // closes 4 and 5: 8 + 10 to 10 + 8, level, and the player won the closing race), 7.
    EXPECT_EQ(rows[0].slot, 0);
    // The robot has four wins at 10 points and four second places at 8: 72, the same as the
    // player.
    EXPECT_EQ(rows[0].points, 4 * 10 + 4 * 8);
    EXPECT_EQ(rows[1].points, 4 * 10 + 4 * 8);
    EXPECT_EQ(rows[0].last_place, 0) << "level on points: the better last place first";
    EXPECT_EQ(series_table_block(&s, 1, rows, columns, &count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(columns[0], 9);
    EXPECT_EQ(rows[0].slot, 1) << "the player won the tenth event";
    // The totals run on from the first block: the player has 82, the robot 4 * 10 + 5 * 8 = 80.
    EXPECT_EQ(rows[0].points, 5 * 10 + 4 * 8);
    free_points_series(&s);
}

TEST(SeriesTable, FewScoringEventsOneBlock) {
    PointsSeries s = make_series({31, 32}, 3);
    SeriesStandingRow rows[160];
    int32_t columns[8], count = 0;
    EXPECT_EQ(series_table_block(&s, 0, rows, columns, &count), 1);
    EXPECT_EQ(count, 3);
    for (int32_t r = 0; r < 3; r++) EXPECT_EQ(rows[r].points, 0);
    free_points_series(&s);
    PointsSeries none = make_series({31}, 0);
    // A series without events still yields one block, with no columns.
    EXPECT_EQ(series_table_block(&none, 0, rows, columns, &count), 1);
    EXPECT_EQ(count, 0);
    free_points_series(&none);
}

TEST(SeriesTable, CellTexts) {
    // Events: 0 scores alone; 1 and 2 a two-race round; 3, 4 and 5 a three-race round.
    PointsSeries s = make_series({31, 32}, 6);
    make_non_scoring(&s, 1);
    make_non_scoring(&s, 3);
    make_non_scoring(&s, 4);
    // First, second and third place bring 10, 8 and 6 points. After event 2, rider 0 has places 2
    // and 2, rider 1 has 1 and 3, rider 2 has 3 and 1: 16 each, and rider 2 takes the 10 by
    // winning the closing race. In the last case rider 1 has 10 + 6 + 6 = 22 against 24 and 26, so
    // comes third: 6.
    struct Case {
        int32_t completed, event, rider;
        const char* text;
    } cases[] = {
        {0, 0, 0, "-"},        {1, 0, 0, "8 (2)"}, {1, 2, 2, "-"},
        {2, 2, 2, "- (3-)"},   // only the round's first race is in
        {3, 2, 2, "10 (3-1)"}, // 16 points each: the closing race decides
        {3, 2, 0, "8 (2-2)"},  {5, 5, 1, "-"},     {6, 5, 1, "6 (1-3-3)"},
    };
    for (const Case& c : cases) {
        // set_places raises completed as it enters results, so it starts from 0 for each case.
        s.completed = 0;
        set_places(&s, 0, {1, 0, 2});
        set_places(&s, 1, {1, 0, 2});
        set_places(&s, 2, {1, 2, 0});
        set_places(&s, 3, {2, 0, 1});
        set_places(&s, 4, {1, 2, 0});
        set_places(&s, 5, {0, 2, 1});
        // Cuts the series back to the case's count before the overall places are worked out, so
        // later results are present but must not show.
        s.completed = c.completed;
        compute_series_overall_places(&s);
        char text[64];
        series_cell_text(&s, c.event, c.rider, text, (int32_t)sizeof text);
        EXPECT_STREQ(text, c.text) << c.completed << " " << c.event << " " << c.rider;
    }
    free_points_series(&s);
}

} // namespace
