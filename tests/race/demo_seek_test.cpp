// Seeking in a played demo: a jump forward or back lands on the very states, gate counts and
// standings that playing straight through shows at the same tick.
#include <string.h>

#include "demo_test_support.h"

namespace {

// What a tick of playback shows: every played rider's packed pose and gates passed, the leader.
struct TickView {
    std::vector<StateBytes> poses;
    std::vector<int32_t> gates;
    int32_t leader = -1;
    bool operator==(const TickView& o) const {
        return poses == o.poses && gates == o.gates && leader == o.leader;
    }
};

class DemoSeek : public RecordedRaceTest {
  protected:
    std::map<int32_t, TickView> straight; // by the current tick after each step

    TickView view() {
        TickView v;
        for (int32_t s = 0; s < RIDERS; s++) {
            PackedRiderState p;
            bike_pack_state(slot_bike[s], &p);
            // The drive byte packs the bike's own eased dab, which a jump carries over for a few
            // ticks; the pose is the rest.
            p.bytes[36] = 0;
            v.poses.emplace_back(p.bytes, p.bytes + PACKED_STATE_BYTES);
            v.gates.push_back(bike_get_gate_count(slot_bike[s]));
        }
        v.leader = standings_count > 0 ? standings[0].slot : -1;
        return v;
    }
    void step_to(int32_t tick, std::map<int32_t, TickView>* views = nullptr) {
        while (race_state.current_tick < tick) {
            step_world();
            if (views) (*views)[race_state.current_tick] = view();
        }
    }
    // Records the race, then plays it straight through to its end.
    void SetUp() override {
        RecordedRaceTest::SetUp();
        record_race(3.0);
        play_default_demo();
        ASSERT_EQ(playback_rider_count, RIDERS);
        step_to(last_recorded_tick, &straight);
        play_default_demo();
    }
    void expect_as_straight(int32_t from, int32_t to) {
        for (int32_t t = from; t <= to; t++) {
            ASSERT_EQ(race_state.current_tick, t);
            EXPECT_TRUE(view() == straight.at(t)) << "tick " << t;
            step_world();
        }
    }
    // The tick of the oldest state held for a rider.
    int32_t oldest_held(int32_t slot) {
        int32_t oldest = -1;
        for (int32_t i = 0; i < HISTORY_LENGTH; i++) {
            int32_t t = rider_history.ticks[slot][i];
            if (t >= 0 && (oldest < 0 || t < oldest)) oldest = t;
        }
        return oldest;
    }
};

TEST_F(DemoSeek, BackTenSecondsFromTick2000) {
    ASSERT_GE(last_recorded_tick, 2100);
    step_to(2000);
    demo_seek(-10.0f);
    // The target is 719; the one step after it shows tick 719's poses.
    EXPECT_EQ(race_state.current_tick, 720);
    // Read again from the last block written at or before 655 (every 16 ticks, four states
    // each).
    for (int32_t s = 0; s < RIDERS; s++) {
        EXPECT_LE(oldest_held(s), 655) << s;
        EXPECT_GT(oldest_held(s), 655 - 16 - 16) << s;
    }
    expect_as_straight(720, 1000);
}

TEST_F(DemoSeek, BackBeyondTheStartGoesToTheFirstBlock) {
    step_to(300);
    demo_seek(-10.0f);
    EXPECT_EQ(race_state.current_tick, 1);
    for (int32_t s = 0; s < RIDERS; s++) EXPECT_EQ(oldest_held(s), 0) << s;
    expect_as_straight(1, 200);
}

// The gates passed later than the target are forgotten (a gate without a tick too), the
// standings follow and a finished race runs again.
TEST_F(DemoSeek, BackPastGatesRewindsTimingAndStandings) {
    step_to(2000);
    Bike* first = slot_bike[1];
    Bike* second = slot_bike[2];
    bike_set_gate_count(first, 0);
    bike_set_gate_count(second, 0);
    for (int32_t k = 0; k < 3; k++)
        bike_set_gate_tick(first, k, std::vector<int32_t>{100, 700, 1900}[k]);
    bike_set_gate_tick(second, 0, 100);
    bike_set_gate_tick(second, 1, 200);
    bike_set_gate_tick(second, 2, -1);
    first->gate_count = 3;
    second->gate_count = 3;
    update_standings();
    race_over = 1;
    demo_seek(-5.0f); // target 2000 - 640 - 1 = 1359
    EXPECT_EQ(bike_get_gate_count(first), 2);
    EXPECT_EQ(bike_get_gate_count(second), 2);
    EXPECT_EQ(race_over, 0);
    ASSERT_GE(standings_count, 3);
    // Both on two gates: the earlier second gate leads.
    EXPECT_EQ(standings[0].slot, 2);
    EXPECT_EQ(standings[1].slot, 1);
    EXPECT_EQ(standings[0].gates_passed, 2);
}

TEST_F(DemoSeek, ForwardTwoSecondsSimulatesExactly256Ticks) {
    step_to(race_state.start_tick);
    int32_t from = race_state.current_tick;
    int32_t density = roost_density;
    demo_seek(2.0f);
    EXPECT_EQ(race_state.current_tick, from + 256);
    EXPECT_EQ(roost_density, density);
    expect_as_straight(from + 256, from + 300);
}

TEST_F(DemoSeek, NothingMovesUnlessOnlyRecordedRidersAreOut) {
    // Racing against the demo: the player rides among the recorded riders.
    LineupEntry lineup[RIDER_SLOTS] = {};
    lineup[5] = LINEUP_PLAYER;
    restart_race(lineup, 1, 0, 0, 10, 1);
    ASSERT_EQ(slot_kind[5], SLOT_PLAYER);
    step_to(400);
    demo_seek(-1.0f);
    EXPECT_EQ(race_state.current_tick, 400);
    demo_seek(1.0f);
    EXPECT_EQ(race_state.current_tick, 400);
    // A pure replay while a recording runs.
    std::filesystem::copy_file(user_file("demos/default.vtdemo"), user_file("demos/copy.vtdemo"));
    demo_explicit_path = "@demos/copy.vtdemo";
    LineupEntry none[RIDER_SLOTS] = {};
    restart_race(none, 1, 1, 0, 10, 1);
    demo_explicit_path = NULL;
    ASSERT_TRUE(demo_is_recording());
    ASSERT_EQ(playback_rider_count, RIDERS);
    step_to(400);
    demo_seek(-1.0f);
    EXPECT_EQ(race_state.current_tick, 400);
}

} // namespace
