// The main loop's rules for a tick and for --warp, on a loaded race: the race waits behind an
// open menu while the player's own rider is followed and goes on behind it when another rider
// is, pausing and the title stop the world step, and a warp rotates the line-up.
#include "app/app_internal.h"
#include "tests/race/race_test_support.h"

namespace {

int no_event(KoblEventCode*, int*) {
    return 0;
}
int no_event_until(KoblEventCode*, int*, int32_t, int32_t) {
    return 0;
}
const EventSource quiet = {no_event, no_event_until};

class MainLoopTick : public LoadedTrackTest {
  protected:
    int32_t player = -1, robot = -1;
    void SetUp() override {
        LoadedTrackTest::SetUp();
        ASSERT_EQ(load(), 1);
        for (int32_t& entry : menu_lineup) entry = 0;
        menu_lineup[0] = LINEUP_PLAYER;
        menu_lineup[1] = LINEUP_ROBOT;
        restart_race(menu_lineup, 0, 0, 0, 3, 1);
        for (int32_t s = 0; s < RIDER_SLOTS; s++) {
            if (slot_bike[s] && slot_kind[s] == SLOT_PLAYER) player = s;
            if (slot_bike[s] && slot_kind[s] == SLOT_ROBOT) robot = s;
        }
        ASSERT_GE(player, 0);
        ASSERT_GE(robot, 0);
        loop_state.view = VIEW_RIDER;
        loop_state.paused = 0;
        menu_page = MENU_CLOSED;
        frame_clock.warp = 0;
    }
    void TearDown() override {
        menu_page = MENU_MAIN;
        loop_state.paused = 0;
        frame_clock.warp = 0;
        LoadedTrackTest::TearDown();
    }
    // The ticks one loop tick ran: 0 or 1.
    int32_t one_tick(int32_t followed) {
        followed_slot = followed;
        loop_state.followed_is_player = slot_kind[followed] == SLOT_PLAYER;
        int32_t before = race_state.current_tick;
        run_loop_tick(&quiet, 0.0, 0.0);
        return race_state.current_tick - before;
    }
};

TEST_F(MainLoopTick, TheRaceWaitsBehindAMenuOnlyOverThePlayersOwnRider) {
    struct Case {
        int32_t page, paused, view;
        bool follow_player;
        int32_t ticks;
    } cases[] = {
        {MENU_CLOSED, 0, VIEW_RIDER, true, 1},
        {MENU_MAIN, 0, VIEW_RIDER, true, 0},    // frozen behind the menu
        {MENU_MAIN, 0, VIEW_TV, false, 1},      // watching another rider: it goes on
        {MENU_CLOSED, 1, VIEW_RIDER, true, 0},  // paused
        {MENU_CLOSED, 1, VIEW_TV, false, 0},    // paused whoever is followed
        {MENU_CLOSED, 0, VIEW_TITLE, false, 0}, // the title shows no race
        {MENU_CLOSED, 0, VIEW_THIRD_PERSON, true, 1},
    };
    for (const Case& c : cases) {
        menu_page = c.page;
        loop_state.paused = c.paused;
        loop_state.view = c.view;
        EXPECT_EQ(one_tick(c.follow_player ? player : robot), c.ticks)
            << "page " << c.page << " paused " << c.paused << " view " << c.view;
    }
}

TEST_F(MainLoopTick, TheControlsReachThePlayersBikeOnlyWithNoMenuOpen) {
    // The throttle bound to a key that is held: the map entry's value stands for it.
    control_map[0].value = 0.0f;
    for (ControlMapEntry* e = control_map; e->binding; e++)
        if (e->binding == &control_bindings[BIND_THROTTLE]) e->value = 1.0f;
    menu_page = MENU_MAIN;
    one_tick(robot);
    EXPECT_EQ(bike_get_throttle(slot_bike[player]), 0.0f) << "behind the menu";
    menu_page = MENU_CLOSED;
    one_tick(player);
    EXPECT_GT(bike_get_throttle(slot_bike[player]), 0.0f);
    for (ControlMapEntry* e = control_map; e->binding; e++) e->value = 0.0f;
}

TEST_F(MainLoopTick, WarpRotatesTheLineUpOnceTheLeaderHasRiddenTheRace) {
    // A lap of one gate: the leader's gate count is his lap count.
    int32_t sequence[1] = {0};
    int32_t* saved_sequence = gate_sequence;
    gate_sequence = sequence;
    frame_clock.warp = 1;
    first_lap_entry_count = normal_lap_entry_count = 1;
    race_state.finishing_lap = 3;
    standings_count = 1;
    standings[0].slot = player;
    standings[0].gates_passed = 2; // one lap short
    warp_to_next_race();
    EXPECT_EQ(menu_lineup[0], LINEUP_PLAYER) << "the race goes on";
    first_lap_entry_count = normal_lap_entry_count = 1;
    race_state.finishing_lap = 3;
    standings_count = 1;
    standings[0].gates_passed = 4;
    warp_to_next_race();
    EXPECT_EQ(menu_lineup[0], 0);
    EXPECT_EQ(menu_lineup[1], LINEUP_PLAYER);
    EXPECT_EQ(menu_lineup[2], LINEUP_ROBOT);
    EXPECT_EQ(slot_kind[1], SLOT_PLAYER) << "the restart rides the rotated line-up";
    gate_sequence = saved_sequence;
    first_lap_entry_count = normal_lap_entry_count = 0;
}

} // namespace
