// Cut penalties: what a rider who missed gates is charged, and how a penalty worth whole laps
// costs him those laps at the race's end.
#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

class Penalties : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // Three gates a lap: lap k ends at gate index 3k - 1.
        make_track(3, {0, 1, 2}, {0, 1, 2});
        race_state.finishing_lap = 100; // nobody finishes: the standings stay live
    }
    // Fills the live standings from the riders (robots: the race stays open).
    static void rank() {
        ASSERT_EQ(race_over, 0);
        update_standings();
        ASSERT_EQ(race_over, 0);
    }
};

TEST_F(Penalties, FirstLapCutMeasuredAgainstTheField) {
    struct Case {
        const char* name;
        int32_t others;    // riders who rode the stretch from gate 0 to gate 2
        int32_t own_ticks; // the cutter's time for it
        int32_t expected;  // penalty in ticks
    };
    const Case cases[] = {
        {"others took 1280 on average, he 384: 1408 - 384", 2, 384, 1024},
        {"he was more than a second slower than the field", 2, 1500, 0},
        {"nobody rode the stretch: a minute and a second", 0, 384, 7808 - 384},
    };
    for (const Case& c : cases) {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
            if (slot_bike[slot]) bike_free(slot_bike[slot]);
            slot_bike[slot] = NULL;
        }
        Bike* cutter = add_rider(0, SLOT_ROBOT);
        script_gates(cutter, {1000, -1, 1000 + c.own_ticks});
        for (int32_t k = 0; k < c.others; k++) {
            // 1200 and 1360: 1280 on average.
            Bike* other = add_rider(1 + k, SLOT_ROBOT);
            script_gates(other, {1000, 1600, 1000 + 1200 + 160 * k});
        }
        // A rider who cut the same stretch does not count.
        Bike* also_cut = add_rider(9, SLOT_ROBOT);
        script_gates(also_cut, {1000, -1, 1100});
        rank();
        EXPECT_EQ(compute_cut_penalty(cutter), c.expected) << c.name;
    }
}

TEST_F(Penalties, CutFromTheStartAndInLaterLaps) {
    Bike* cutter = add_rider(0, SLOT_ROBOT);
    Bike* other = add_rider(1, SLOT_ROBOT);
    // The cutter misses gate 0 (the stretch from the start) and gate 4 (of lap 2).
    script_gates(cutter, {-1, 500, 900, 1300, -1, 1400});
    // The other rode gate 3 to gate 5 in 1000 ticks in lap 2 and 600 in lap 3; from the start
    // to gate 1 in 2000 ticks.
    script_gates(other, {1500, 2000, 2500, 3000, 3500, 4000, 4100, 4400, 4700});
    rank();
    // From the start: 2000 + 128 - 500. Lap 2: the average of 1000 and 600, + 128 - 100.
    EXPECT_EQ(compute_cut_penalty(cutter), (2128 - 500) + (928 - 100));
    EXPECT_EQ(compute_cut_penalty(other), 0);
}

TEST_F(Penalties, PenaltyWorthLapsCostsLaps) {
    struct Case {
        int32_t penalty_seconds;
        int32_t laps_lost;
        int32_t added_seconds;
    };
    // His best lap takes 40 s; lap 3 takes 50 s.
    for (Case c : {Case{100, 2, 20}, Case{40, 0, 40}, Case{41, 1, 1}}) {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
            if (slot_bike[slot]) bike_free(slot_bike[slot]);
            slot_bike[slot] = NULL;
        }
        int32_t penalty = c.penalty_seconds * 128;
        // He needed 128 ticks for the stretch he cut; the field needed penalty - 128 + 128.
        Bike* cutter = add_rider(0, SLOT_ROBOT);
        script_gates(cutter, {100, -1, 228, 3000, 4000, 228 + 5120, 7000, 8000, 228 + 5120 + 6400});
        Bike* other = add_rider(1, SLOT_ROBOT);
        script_gates(other, {100, 200, 100 + penalty});
        rank();
        ASSERT_EQ(compute_cut_penalty(cutter), penalty);
        StandingsEntry row = {0, 9, bike_get_gate_tick(cutter, 8)};
        apply_cut_penalty(&row, cutter);
        EXPECT_EQ(row.gates_passed, 9 - 3 * c.laps_lost) << c.penalty_seconds;
        EXPECT_EQ(row.last_gate_tick, 228 + 5120 + 6400 + c.added_seconds * 128)
            << c.penalty_seconds;
    }
}

TEST_F(Penalties, NoLapIsTakenWithoutAKnownLapTime) {
    Bike* cutter = add_rider(0, SLOT_ROBOT);
    // Every lap's closing gate missed: no lap time from lap 2 on, the conversion has no length.
    script_gates(cutter, {100, 200, -1, 300, 400, -1, 500, 600, -1, 700});
    rank();
    int32_t penalty = compute_cut_penalty(cutter);
    ASSERT_GT(penalty, 0);
    StandingsEntry row = {0, 10, 700};
    apply_cut_penalty(&row, cutter);
    EXPECT_EQ(row.gates_passed, 10);
    EXPECT_EQ(row.last_gate_tick, 700 + penalty);
}

TEST_F(Penalties, RiderWhoMissedNothingPaysNothing) {
    Bike* rider = add_rider(0, SLOT_ROBOT);
    script_gates(rider, {100, 200, 300, 400});
    rank();
    EXPECT_EQ(compute_cut_penalty(rider), 0);
    StandingsEntry row = {0, 4, 400};
    apply_cut_penalty(&row, rider);
    EXPECT_EQ(row.gates_passed, 4);
    EXPECT_EQ(row.last_gate_tick, 400);
}
