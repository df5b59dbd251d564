// When a rider is out of the running: the stall rule at a gate against the leader's split and
// the ghost rule (offline: the network client reports no socket and no own slot).
#include <vector>

#include "tests/race/race_fixture.h"

namespace {

class GhostRules : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(4, {0, 1, 2, 3}, {0, 1, 2, 3});
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
    }
    void TearDown() override {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
        RaceFixture::TearDown();
    }
    void rows(const std::vector<int32_t>& slots) {
        standings_count = (int32_t)slots.size();
        for (size_t r = 0; r < slots.size(); r++) standings[r] = {slots[r], 0, 0};
    }
};

// The leader rode gate 1 to gate 2 in one second: a rider may take 1.5 s + 10 s from his own
// gate 1 to gate 2 before he stalls there.
TEST_F(GhostRules, StallAtAGateAgainstTheLeadersSplit) {
    Bike* leader = add_rider(0, SLOT_ROBOT);
    Bike* rider = add_rider(1, SLOT_ROBOT);
    script_gates(leader, {1800, 2000, 2128, 2300});
    rows({0, 1});
    const int32_t allowed = 128 + 64 + 10 * 128; // 11.5 s
    struct Case {
        std::vector<int32_t> ticks; // the rider's gate ticks
        int32_t now;
        int stalled;
    } cases[] = {
        {{1900, 2100}, 2100 + allowed - 1, 0},       // still within the time allowed
        {{1900, 2100}, 2100 + allowed, 1},           // just out of it
        {{1900, 2100, 2100 + allowed}, 9000, 1},     // reached gate 2 only at the limit
        {{1900, 2100, 2100 + allowed - 1}, 9000, 0}, // reached it in time
        {{1900, -1}, 1900 + allowed, 1},             // gate 1 missed: timed from gate 0
        {{1900, -1}, 1900 + allowed - 1, 0},
    };
    for (const Case& c : cases) {
        script_gates(rider, c.ticks);
        race_state.current_tick = c.now;
        EXPECT_EQ(rider_is_stalled_at_gate(1, 2), c.stalled) << c.ticks.size() << " at " << c.now;
    }
}

TEST_F(GhostRules, StallNeedsALeaderWhoTimedTheStretch) {
    Bike* leader = add_rider(0, SLOT_ROBOT);
    Bike* second = add_rider(1, SLOT_ROBOT);
    Bike* rider = add_rider(2, SLOT_ROBOT);
    script_gates(rider, {1900, 2100});
    race_state.current_tick = 100000;
    // The leader has passed no more than gate 2 itself: no split to judge by.
    script_gates(leader, {1800, 2000});
    rows({0, 1, 2});
    EXPECT_EQ(rider_is_stalled_at_gate(2, 2), 0);
    // A leader missing gate 1's tick is passed over for the next rider who has both.
    script_gates(leader, {1800, -1, 2128, 2300});
    script_gates(second, {1800, 2000, 2128});
    EXPECT_EQ(rider_is_stalled_at_gate(2, 2), 1);
    // A row without a bike is skipped; no row with both ticks: not stalled.
    script_gates(second, {1800, -1, 2128});
    rows({5, 0, 1, 2});
    EXPECT_EQ(rider_is_stalled_at_gate(2, 2), 0);
    standings_count = 0;
    EXPECT_EQ(rider_is_stalled_at_gate(2, 2), 0);
}

TEST_F(GhostRules, DepartureBeforeTheFirstGateIsTheStart) {
    Bike* leader = add_rider(0, SLOT_ROBOT);
    Bike* rider = add_rider(1, SLOT_ROBOT);
    script_gates(leader, {1800, 1928});
    script_gates(rider, {});
    rows({0, 1});
    int32_t allowed = 128 + 64 + 10 * 128;
    race_state.current_tick = race_state.start_tick + allowed - 1;
    EXPECT_EQ(rider_is_stalled_at_gate(1, 1), 0);
    race_state.current_tick = race_state.start_tick + allowed;
    EXPECT_EQ(rider_is_stalled_at_gate(1, 1), 1);
}

TEST_F(GhostRules, OutOfTheRunning) {
    Bike* leader = add_rider(0, SLOT_ROBOT);
    Bike* rider = add_rider(1, SLOT_ROBOT);
    script_gates(leader, {1800, 2000, 2128, 2300});
    rows({0, 1});
    race_state.current_tick = 2200;
    script_gates(rider, {});
    EXPECT_EQ(rider_is_out_of_running(1), 1); // no gate passed
    script_gates(rider, {1900, 2100});
    EXPECT_EQ(rider_is_out_of_running(1), 0);
    race_state.current_tick = 2100 + 1472; // stalled on the way to gate 2
    EXPECT_EQ(rider_is_out_of_running(1), 1);
    race_state.current_tick = 2200;
    rider->finished = 1;
    EXPECT_EQ(rider_is_out_of_running(1), 1);
}

TEST_F(GhostRules, GhostRuleOffline) {
    add_rider(0, SLOT_PLAYER);
    add_rider(1, SLOT_ROBOT);
    add_rider(2, SLOT_PLAYED_BACK);
    race_state.current_tick = 3000;
    EXPECT_EQ(rider_is_ghost(5), 1); // no bike
    EXPECT_EQ(rider_is_ghost(-1), 1);
    EXPECT_EQ(rider_is_ghost(RIDER_SLOTS), 1);
    EXPECT_EQ(rider_is_ghost(0), 0);
    EXPECT_EQ(rider_is_ghost(1), 0);
    EXPECT_EQ(rider_is_ghost(2), 1); // a replayed rider without a history
    PackedRiderState state = {};
    add_state_to_history(2, &state, 1000);
    add_state_to_history(2, &state, 1100);
    // Within a second of the history's ends the replayed rider is shown solid.
    struct Case {
        int32_t now;
        int ghost;
    } cases[] = {
        {1100 + 128, 0}, {1100 + 129, 1}, {1050, 0}, {1000 - 128, 0}, {1000 - 129, 1},
    };
    for (const Case& c : cases) {
        race_state.current_tick = c.now;
        EXPECT_EQ(rider_is_ghost(2), c.ghost) << c.now;
    }
}

} // namespace
