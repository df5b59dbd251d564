// The "Playback Race" page: what a picked demo hands to the race restart in each mode, and the
// selection moving over the rows of a page of the demo list.
#include <string>
#include <vector>

#include "tests/race/race_test_support.h"
#include "ui_test_support.h"

namespace {

// Builds a demo list of its own, plays a row through the keyboard and compares what a recorder in
// place of restart_race was given. The list holds raw pointers into strings owned by the fixture,
// so the previous list is put back before those strings go away. The explicit demo path is a
// global that is set for the restart and cleared afterwards, which is why the recorder copies it
// during the call. Items 3 to 22 are the twenty rows of a page, item 2 leads to the previous page
// and item 23 to the next.
struct PlayCall {
    std::vector<int32_t> lineup;
    int32_t play_demo, record_demo, race_ticks, laps, lines_file;
    std::string path; // the explicit demo path while the restart runs
    int32_t page;
};
std::vector<PlayCall> plays;

void record_play(const int32_t* lineup, int32_t play_demo, int32_t record_demo, int32_t race_ticks,
                 int32_t laps, int32_t lines_file) {
    // The line-up must not be null here: both playback modes hand over all 160 entries.
    PlayCall call = {std::vector<int32_t>(lineup, lineup + 160),
                     play_demo,
                     record_demo,
                     race_ticks,
                     laps,
                     lines_file,
                     demo_explicit_path ? demo_explicit_path : "<none>",
                     menu_page};
    plays.push_back(call);
}

class PlaybackPage : public ::testing::Test {
  protected:
    DemoList saved = {};
    std::vector<std::string> paths, names;
    std::vector<char*> path_ptrs, name_ptrs;

    void SetUp() override {
        reset_menus_for_test();
        plays.clear();
        menu_restart_race = record_play;
        saved = demo_list;
        use_demos(3);
    }
    void TearDown() override {
        menu_restart_race = restart_race;
        demo_list = saved;
        demo_explicit_path = NULL;
    }
    // A demo list of n entries: "demos/default.vtdemo", then "demos/race01.vtdemo", ...
    void use_demos(int32_t n) {
        paths.clear();
        names.clear();
        for (int32_t i = 0; i < n; i++) {
            // Adding 100 and dropping the leading 1 pads to two digits: 1 gives "101" and then
            // "01", 24 gives "24". This holds up to index 99.
            std::string name = i == 0 ? "default" : "race" + std::to_string(100 + i).substr(1);
            paths.push_back("demos/" + name + ".vtdemo");
            names.push_back(name);
        }
        path_ptrs.clear();
        name_ptrs.clear();
        // The pointers are taken only after both vectors are full, as growing a vector can move
        // its strings and would leave earlier pointers dangling.
        for (int32_t i = 0; i < n; i++) {
            path_ptrs.push_back(paths[i].data());
            name_ptrs.push_back(names[i].data());
        }
        demo_list = DemoList{path_ptrs.data(), name_ptrs.data(), n};
        open_menu_page(MENU_PLAYBACK);
        // Back to the first page: "Prev Page" pressed as often as there could be pages.
        for (int32_t k = 0; k < 10; k++) press(2);
        selected_item = 0;
    }
    void press(int32_t item) {
        selected_item = item;
        handle_menu_key(KEY_ENTER);
    }
    void play_row(int32_t row) {
        // Playing a row closes the menu, so the page is opened anew each time.
        open_menu_page(MENU_PLAYBACK);
        press(3 + row);
    }
};

TEST_F(PlaybackPage, PlaybackOnlyReplaysWithNobodyOfOurOwn) {
    // The skill is passed on, but the record choice is not: record_demo arrives as 0 in this mode.
    robot_skill_choice.selected = 2;
    record_demo_choice.selected = 1;
    play_row(1);
    ASSERT_EQ(plays.size(), 1u);
    const PlayCall& c = plays[0];
    EXPECT_EQ(c.page, MENU_CLOSED);
    EXPECT_EQ(c.path, "@demos/race01.vtdemo");
    EXPECT_EQ(c.lineup, std::vector<int32_t>(160, 0));
    EXPECT_EQ(c.play_demo, 1);
    EXPECT_EQ(c.record_demo, 0);
    EXPECT_EQ(c.race_ticks, 0);
    EXPECT_EQ(c.laps, 10);
    EXPECT_EQ(c.lines_file, 2);
    // The path is the restart's alone.
    EXPECT_EQ(demo_explicit_path, nullptr);
}

// The row is the demo played, where row 0 is "default"; player_slot and recorded are what the
// restart should receive.
struct AgainstCase {
    const char* name;
    int32_t human_gate; // -1: none
    int32_t record;
    int32_t row;
    int32_t player_slot;
    int32_t recorded;
    bool warned;
};

TEST_F(PlaybackPage, RaceAgainstPutsThePlayerOnTheFirstHumanGate) {
    const AgainstCase cases[] = {
        {"human on gate 4", 4, 0, 1, 4, 0, false},
        {"no human gate: the first", -1, 0, 2, 0, 0, false},
        {"recording another demo", 4, 1, 1, 4, 1, false},
        {"recording over the played demo", 4, 1, 0, 4, 0, true},
    };
    for (const AgainstCase& c : cases) {
        plays.clear();
        for (int32_t k = 0; k < GATE_COUNT; k++) gate_choices[k].selected = 0;
        if (c.human_gate >= 0) gate_choices[c.human_gate].selected = 1;
        gate_choices[7].selected = 1; // a later human gate does not count
        // Entry 2 replaces the human just set on gate index 7, so this case has no human at all
        // and the player falls back to slot 0.
        if (c.human_gate < 0) gate_choices[7].selected = 2;
        playback_mode_choice.selected = 1;
        record_demo_choice.selected = c.record;
        int32_t mark = console_ring.next_line;
        play_row(c.row);
        ASSERT_EQ(plays.size(), 1u) << c.name;
        // Only the player is in the line-up: whatever stands on gate index 7 is left out.
        std::vector<int32_t> expected(160, 0);
        expected[c.player_slot] = 1;
        EXPECT_EQ(plays[0].lineup, expected) << c.name;
        EXPECT_EQ(plays[0].record_demo, c.recorded) << c.name;
        EXPECT_EQ(console_has_since(mark, "Can't record and play from same file - recording "
                                          "disabled"),
                  c.warned)
            << c.name;
    }
}

TEST_F(PlaybackPage, EmptyListLeavesOnlyTheButtons) {
    use_demos(0);
    for (int32_t k = 0; k < 20; k++) EXPECT_EQ(playback_row_label(k), nullptr);
    selected_item = 2;
    handle_menu_key(KEY_DOWN);
    // Items 3 to 22 have no label, so Down goes from item 2 straight to 23 and Up goes back.
    EXPECT_EQ(selected_item, 23);
    handle_menu_key(KEY_UP);
    EXPECT_EQ(selected_item, 2);
    press(5);
    EXPECT_TRUE(plays.empty());
}

TEST_F(PlaybackPage, PagesOfTwentyAndTheLastPagesEmptyRowsStepped) {
    use_demos(25);
    EXPECT_EQ(playback_row_label(19), std::string("race19"));
    press(23);
    EXPECT_EQ(playback_page_number(), 1);
    EXPECT_EQ(selected_item, 23); // the selection stays
    // Page 1 starts at demo 20, so 25 demos fill rows 0 to 4, items 3 to 7.
    EXPECT_EQ(playback_row_label(0), std::string("race20"));
    EXPECT_EQ(playback_row_label(4), std::string("race24"));
    EXPECT_EQ(playback_row_label(5), nullptr);
    press(23); // no page past the last
    EXPECT_EQ(playback_page_number(), 1);
    selected_item = 23;
    handle_menu_key(KEY_UP);
    EXPECT_EQ(selected_item, 7); // the last demo's row
    handle_menu_key(KEY_DOWN);
    EXPECT_EQ(selected_item, 23);
    press(7);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "@demos/race24.vtdemo");
    open_menu_page(MENU_PLAYBACK);
    press(2);
    press(2);
    EXPECT_EQ(playback_page_number(), 0);
}

} // namespace
