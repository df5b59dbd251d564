// The standings: their order, the halfway and time-up rules of a timed race, and when the race
// is over.
#include <filesystem>

#include "tests/race/race_fixture.h"

namespace {

// Seconds of race time as ticks after the start (1/128 s, truncated).
int32_t race_ticks(double seconds) {
    return (int32_t)(seconds * 128.0);
}

} // namespace

TEST(StandingsOrder, ComparatorTable) {
    struct Case {
        StandingsEntry a, b;
        int sign; // of compare(a, b): negative puts a first
    };
    const Case cases[] = {
        {{3, 10, 900}, {1, 9, 100}, -1}, // more gates first, whatever the ticks
        {{1, 9, 100}, {3, 10, 900}, 1},
        {{5, 10, 400}, {2, 10, 500}, -1}, // same gates: the earlier last gate first
        {{2, 10, 500}, {5, 10, 400}, 1},
        {{2, 10, 500}, {5, 10, 500}, -1}, // then the lower slot
        {{5, 10, 500}, {2, 10, 500}, 1},
        {{4, 0, 0}, {4, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        int r = compare_standings(&c.a, &c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.slot << " vs " << c.b.slot;
    }
}

class Standings : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // Two gates a lap: lap k ends at gate index 2k - 1.
        make_track(2, {0, 1}, {0, 1});
    }
    // A timed race of minutes with laps to ride after the time.
    void timed_race(int32_t minutes, int32_t laps) {
        race_state.race_ticks = minutes * 60 * 128;
        race_state.laps = laps;
        race_state.halfway_lap = RACE_LAP_UNSET;
        race_state.finishing_lap = RACE_LAP_UNSET;
    }
    int32_t at(double seconds) const { return race_state.start_tick + race_ticks(seconds); }
};

TEST_F(Standings, RidersWithoutGatesStandInSlotOrderBehind) {
    Bike* a = add_rider(4, SLOT_ROBOT);
    add_rider(2, SLOT_ROBOT);
    Bike* c = add_rider(9, SLOT_ROBOT);
    add_rider(0, SLOT_ROBOT);
    script_gates(a, {100, 300});
    script_gates(c, {100, 250});
    update_standings();
    ASSERT_EQ(standings_count, 4);
    const int32_t order[] = {9, 4, 0, 2};
    for (int32_t r = 0; r < 4; r++) EXPECT_EQ(standings[r].slot, order[r]) << r;
    EXPECT_EQ(standings[0].gates_passed, 2);
    EXPECT_EQ(standings[0].last_gate_tick, 250);
    EXPECT_EQ(standings[3].last_gate_tick, 0) << "no gate passed: tick 0";
    EXPECT_EQ(race_over, 0) << "robots still riding hold the race open";
}

TEST_F(Standings, HalfwayLapIsTheLapTheLeaderRidesAtHalfTime) {
    timed_race(10, 2);
    Bike* leader = add_rider(0, SLOT_ROBOT);
    script_gates(leader, {at(100), at(200), at(250)}); // lap 1 done, riding lap 2
    race_state.current_tick = at(299);
    update_standings();
    EXPECT_EQ(race_state.halfway_lap, RACE_LAP_UNSET);
    race_state.current_tick = at(300);
    update_standings();
    EXPECT_EQ(race_state.halfway_lap, 2);
    // Set once: later updates leave it.
    script_gates(leader, {at(100), at(200), at(250), at(350), at(400)});
    race_state.current_tick = at(401);
    update_standings();
    EXPECT_EQ(race_state.halfway_lap, 2);
}

TEST_F(Standings, TimeUpAddsTheLapsValueToTheLapDuringWhichTimeRanOut) {
    struct Case {
        int32_t laps, finishing_lap;
    };
    for (Case c : {Case{2, 5}, Case{0, 3}}) {
        timed_race(10, c.laps);
        race_over = 0;
        if (!slot_bike[0]) add_rider(0, SLOT_ROBOT);
        Bike* leader = slot_bike[0];
        // Laps end at 4:50, 9:40 and 14:30; the time runs out at 10:00.
        std::vector<int32_t> ticks = {at(100), at(290), at(400), at(580)};
        script_gates(leader, ticks);
        race_state.current_tick = at(580);
        update_standings();
        EXPECT_EQ(race_state.finishing_lap, RACE_LAP_UNSET) << "time is not up yet";
        race_state.current_tick = at(600);
        update_standings();
        EXPECT_EQ(race_state.finishing_lap, RACE_LAP_UNSET) << "lap 3 is not done yet";
        ticks.push_back(at(700));
        ticks.push_back(at(870));
        script_gates(leader, ticks);
        race_state.current_tick = at(870);
        update_standings();
        EXPECT_EQ(race_state.finishing_lap, c.finishing_lap) << c.laps;
        // Once set, later laps leave it.
        ticks.push_back(at(900));
        ticks.push_back(at(1000));
        script_gates(leader, ticks);
        race_state.current_tick = at(1000);
        update_standings();
        EXPECT_EQ(race_state.finishing_lap, c.finishing_lap) << c.laps;
    }
}

TEST_F(Standings, RaceByLapsNeverRunsTheTimeRules) {
    race_state.race_ticks = 0;
    race_state.halfway_lap = 2;
    race_state.finishing_lap = 3;
    Bike* leader = add_rider(0, SLOT_ROBOT);
    script_gates(leader, {100, 200, 300, 400, 500, 600});
    race_state.current_tick = 10000000;
    update_standings();
    EXPECT_EQ(race_state.halfway_lap, 2);
    EXPECT_EQ(race_state.finishing_lap, 3);
}

TEST_F(Standings, TrackWithoutGatesCountsNoLaps) {
    free_timing_gates();
    timed_race(1, 2);
    Bike* rider = add_rider(0, SLOT_ROBOT);
    rider->gate_count = 7; // as a server might report it
    race_state.current_tick = at(120);
    update_standings();
    EXPECT_EQ(race_state.halfway_lap, 1) << "the leader rides lap 1: no lap is ever completed";
    EXPECT_EQ(race_state.finishing_lap, RACE_LAP_UNSET);
}

TEST_F(Standings, RaceEndsWhenNobodyHoldsItOpenWithoutResultsWhenNobodyFinished) {
    add_rider(0, SLOT_PLAYED_BACK); // a replay that has ended (no recorded states)
    add_rider(3, SLOT_PLAYED_BACK);
    update_standings();
    EXPECT_EQ(race_over, 1);
    EXPECT_EQ(standings_count, 2);
    EXPECT_EQ(final_standings[0].slot, 0);
    EXPECT_FALSE(std::filesystem::exists(user + "results.txt"));
}

TEST_F(Standings, FinishedRaceFreezesBothTables) {
    race_state.finishing_lap = 1;
    Bike* winner = add_rider(1, SLOT_ROBOT, "11");
    Bike* second = add_rider(2, SLOT_ROBOT, "12");
    script_gates(winner, {100, 200});
    script_gates(second, {150, 300});
    winner->finished = 1;
    second->finished = 1;
    update_standings();
    ASSERT_EQ(race_over, 1);
    EXPECT_EQ(final_standings[0].slot, 1);
    EXPECT_EQ(final_standings[1].slot, 2);
    EXPECT_TRUE(std::filesystem::exists(user + "results.txt"));
    EXPECT_FALSE(std::filesystem::exists(user + "results.txt.new"));
    // Over is over: a later passage changes neither table until a restart clears the flag.
    script_gates(second, {150, 300, 400});
    update_standings();
    EXPECT_EQ(standings[1].gates_passed, 2);
    EXPECT_EQ(final_standings[1].gates_passed, 2);
}
