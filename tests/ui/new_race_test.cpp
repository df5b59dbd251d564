// Starting races from the New Race and Time Trial pages: what restart_race is given, and the
// line-up rotation for the next start.
#include <limits.h>

#include <vector>

#include "ui_test_support.h"

namespace {

// Replaces the menu_restart_race hook with a recorder, so a start pressed on a page leaves its
// arguments in calls instead of beginning a race. A test sets the choice globals, opens the page,
// selects an item, sends a key and compares the recorded values. The line-up and the open page are
// captured during the call, since the gates may be rotated for the next start once the race has
// taken its line-up. The list of calls is shared by the tests and emptied before each.
struct RestartCall {
    bool lineup_given;
    std::vector<int32_t> lineup;
    int32_t play_demo, record_demo, race_ticks, laps, lines_file;
    int32_t page_at_call;
};
std::vector<RestartCall> calls;

void record_restart(const int32_t* lineup, int32_t play_demo, int32_t record_demo,
                    int32_t race_ticks, int32_t laps, int32_t lines_file) {
    RestartCall call = {lineup != NULL, {},   play_demo,  record_demo,
                        race_ticks,     laps, lines_file, menu_page};
    // A null line-up stays apart from one of 160 zeros through lineup_given; a given one must have
    // 160 readable entries.
    if (lineup) call.lineup.assign(lineup, lineup + 160);
    calls.push_back(call);
}

class NewRaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_menus_for_test();
        calls.clear();
        menu_restart_race = record_restart;
    }
    // Puts the real restart back, so that later tests in the same program do not reach the
    // recorder.
    void TearDown() override { menu_restart_race = restart_race; }
    void start_new_race() {
        open_menu_page(MENU_NEW_RACE);
        selected_item = 1;
        handle_menu_key(KEY_ENTER);
    }
    std::vector<int32_t> gates() {
        std::vector<int32_t> v;
        for (int32_t k = 0; k < GATE_COUNT; k++) v.push_back(gate_choices[k].selected);
        return v;
    }
};

TEST_F(NewRaceTest, DefaultStartClosesTheMenuAndPassesTheLineUp) {
    start_new_race();
    ASSERT_EQ(calls.size(), 1u);
    const RestartCall& c = calls[0];
    EXPECT_EQ(c.page_at_call, MENU_CLOSED);
    EXPECT_EQ(menu_page, MENU_CLOSED);
    ASSERT_TRUE(c.lineup_given);
    for (int32_t k = 0; k < 160; k++) {
        // A human (1) on slot 19, entry 2 on slots 17, 18, 20, 21 and 22, and the other 154 slots
        // empty.
        int32_t expected = k == 19 ? 1 : (k >= 17 && k <= 22) ? 2 : 0;
        EXPECT_EQ(c.lineup[k], expected) << k;
    }
    EXPECT_EQ(c.play_demo, 0);
    EXPECT_EQ(c.record_demo, 0);
    EXPECT_EQ(c.race_ticks, 0);
    EXPECT_EQ(c.laps, 5);
    EXPECT_EQ(c.lines_file, 0);
}

TEST_F(NewRaceTest, MinutesBecomeTicks) {
    // One minute is 60 seconds of 128 ticks, 7680; 2.5 minutes give 19200.
    struct Case {
        double minutes;
        int32_t ticks;
    } cases[] = {{0, 0}, {1, 7680}, {2.5, 19200}, {60, 460800}};
    for (const Case& c : cases) {
        calls.clear();
        minutes_number.value = c.minutes;
        start_new_race();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].race_ticks, c.ticks) << c.minutes;
        EXPECT_EQ(minutes_to_ticks(c.minutes), c.ticks);
    }
}

TEST_F(NewRaceTest, RecordSkillAndLapsAreHandedOn) {
    record_demo_choice.selected = 1;
    robot_skill_choice.selected = 2;
    laps_number.value = 12;
    start_new_race();
    EXPECT_EQ(calls[0].record_demo, 1);
    // The robot skill travels in the lines_file argument.
    EXPECT_EQ(calls[0].lines_file, 2);
    EXPECT_EQ(calls[0].laps, 12);
}

TEST_F(NewRaceTest, EveryHumanGateGetsEntryOne) {
    for (int32_t k = 0; k < GATE_COUNT; k++) gate_choices[k].selected = 0;
    gate_choices[2].selected = 1;
    gate_choices[6].selected = 1;
    gate_choices[39].selected = 4;
    start_new_race();
    EXPECT_EQ(calls[0].lineup[2], 1);
    EXPECT_EQ(calls[0].lineup[6], 1);
    EXPECT_EQ(calls[0].lineup[39], 4);
    // Slot 40 is the first one past the gates and stays empty.
    EXPECT_EQ(calls[0].lineup[40], 0);
}

TEST_F(NewRaceTest, RotationByOneShiftsTheGatesForTheNextStart) {
    command_line_options.rotate_lineup = 1;
    gate_choices[39].selected = 3;
    std::vector<int32_t> before = gates();
    start_new_race();
    EXPECT_EQ(std::vector<int32_t>(calls[0].lineup.begin(), calls[0].lineup.begin() + 40),
              before); // the race used the gates as shown
    std::vector<int32_t> after = gates();
    // The rotation runs over all 160 slots, so Gate 1 receives what slot 159 held, which was
    // empty.
    EXPECT_EQ(after[0], 0);
    for (int32_t k = 1; k < GATE_COUNT; k++) EXPECT_EQ(after[k], before[k - 1]) << k;
    EXPECT_EQ(menu_lineup[40], 3); // Gate 40's occupant left the gates
}

TEST_F(NewRaceTest, RotationByMinusOneShiftsTheOtherWay) {
    command_line_options.rotate_lineup = -1;
    gate_choices[0].selected = 4;
    std::vector<int32_t> before = gates();
    start_new_race();
    std::vector<int32_t> after = gates();
    for (int32_t k = 0; k < GATE_COUNT - 1; k++) EXPECT_EQ(after[k], before[k + 1]) << k;
    // Gate 40 takes over slot 40, which lies past the gates and was empty.
    EXPECT_EQ(after[39], 0);
    EXPECT_EQ(menu_lineup[159], 4); // Gate 1's occupant went round to the last slot
}

TEST_F(NewRaceTest, AnyRotationCountStaysWithinTheSlots) {
    int32_t base[160];
    for (int32_t i = 0; i < 160; i++) base[i] = i;
    // A count works modulo 160: 161 is 1, -161 is -1 and so 159, INT_MIN leaves -128 and so 32,
    // INT_MAX leaves 127. INT_MIN also has no positive counterpart in an int32_t, so a plain
    // negation would overflow.
    struct Case {
        int32_t rotation, same_as;
    } cases[] = {{160, 0}, {161, 1}, {-161, 159}, {-1, 159}, {INT_MIN, 32}, {INT_MAX, 127}};
    for (const Case& c : cases) {
        int32_t a[160], b[160];
        memcpy(a, base, sizeof a);
        memcpy(b, base, sizeof b);
        rotate_lineup(a, c.rotation);
        rotate_lineup(b, c.same_as);
        EXPECT_EQ(memcmp(a, b, sizeof a), 0) << c.rotation;
    }
}

TEST_F(NewRaceTest, TimeTrialStartsWithoutALineUp) {
    // Recording and minutes are set only to show that a time trial leaves them out: 0 arrives for
    // both, while the robot skill is passed on.
    robot_skill_choice.selected = 1;
    record_demo_choice.selected = 1;
    minutes_number.value = 3;
    open_menu_page(MENU_TIME_TRIAL);
    selected_item = 1;
    handle_menu_key(' ');
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].lineup_given);
    EXPECT_EQ(calls[0].play_demo, 0);
    EXPECT_EQ(calls[0].record_demo, 0);
    EXPECT_EQ(calls[0].race_ticks, 0);
    EXPECT_EQ(calls[0].laps, 1000);
    EXPECT_EQ(calls[0].lines_file, 1);
    EXPECT_EQ(menu_page, MENU_CLOSED);
}

TEST_F(NewRaceTest, TrackChooserReturnsToThePageThatOpenedIt) {
    // Static, because track_choice still points at the array after the test has returned.
    static const char* names[] = {"Alpha", "Bravo", "Charlie"};
    track_choice.entries = names;
    track_choice.count = 3;
    for (int32_t page : {MENU_NEW_RACE, MENU_TIME_TRIAL}) {
        track_choice.selected = 0;
        open_menu_page(page);
        selected_item = 2;
        handle_menu_key(KEY_ENTER);
        EXPECT_EQ(menu_page, MENU_LIST_CHOOSER);
        EXPECT_STREQ(list_chooser.title, "Choose Track");
        // The chooser's rows begin at item 2, so this is the third name, index 2.
        selected_item = 2 + 2;
        handle_menu_key(KEY_ENTER);
        EXPECT_EQ(menu_page, page);
        EXPECT_EQ(selected_item, 0);
        EXPECT_EQ(track_choice.selected, 2);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(NewRaceTest, OtherKeysStepTheTrackChoice) {
    static const char* names[] = {"Alpha", "Bravo", "Charlie"};
    track_choice.entries = names;
    track_choice.count = 3;
    open_menu_page(MENU_NEW_RACE);
    selected_item = 2;
    handle_menu_key(KEY_RIGHT);
    EXPECT_EQ(track_choice.selected, 1);
    EXPECT_EQ(menu_page, MENU_NEW_RACE);
}

TEST_F(NewRaceTest, GateItemsStepTheirOwnGate) {
    open_menu_page(MENU_NEW_RACE);
    // Gate items begin at 7, so index 4 is item 11 and index 39 is item 46.
    selected_item = 7 + 4; // Gate 5
    handle_menu_key(KEY_RIGHT);
    EXPECT_EQ(gate_choices[4].selected, 1);
    selected_item = 46; // Gate 40
    // Stepping left from 0 wraps to the last choice, 4.
    handle_menu_key(KEY_LEFT);
    EXPECT_EQ(gate_choices[39].selected, 4);
    selected_item = 5;
    handle_menu_key(KEY_RIGHT);
    EXPECT_EQ(minutes_number.value, 1);
}

} // namespace
