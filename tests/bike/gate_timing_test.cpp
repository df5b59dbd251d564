// Gate timing along a race's lap sequence: positions passed, their ticks, laps, lap times, the
// finish, and the count of real timing gates.
#include <gtest/gtest.h>

#include "bike_fixture.h"

namespace {

// First lap: gate 0, pass-through gate 1, gate 2 (n = 3, two timing gates); each further lap:
// gate 3, gate 0, pass-through gate 1, gate 2 (p = 4, three timing gates).
int32_t sequence[] = {0, 100001, 2, 3, 0, 100001, 2};

class GateTiming : public BikeTest {
  protected:
    void SetUp() override {
        BikeTest::SetUp();
        timing_gate_count = 4;
        gate_sequence = sequence;
        first_lap_entry_count = 3;
        normal_lap_entry_count = 4;
        first_lap_timing_gates = 2;
        normal_lap_timing_gates = 3;
        race_state.start_tick = 1664;
        race_state.finishing_lap = 3;
    }
    void TearDown() override {
        timing_gate_count = 0;
        gate_sequence = NULL;
        first_lap_entry_count = normal_lap_entry_count = first_lap_timing_gates =
            normal_lap_timing_gates = 0;
        standings_count = 0;
        for (Bike*& bike : slot_bike) bike = NULL;
        BikeTest::TearDown();
    }

    // Passes positions 0 .. count - 1, position k at tick first + k * step.
    static void ride(Bike* bike, int32_t count, int32_t first, int32_t step) {
        for (int32_t k = bike_get_gate_count(bike); k < count; k++) {
            bike_set_gate_tick(bike, k, first + k * step);
            bike_set_gate_count(bike, k + 1);
        }
    }

    void lead(Bike* leader) {
        slot_bike[5] = leader;
        standings[0] = StandingsEntry{5, bike_get_gate_count(leader), 0};
        standings_count = 1;
    }
};

TEST_F(GateTiming, WithoutTimingGatesEveryAnswerIsZero) {
    Bike* bike = make_bike();
    timing_gate_count = 0;
    bike_set_gate_tick(bike, 0, 2000);
    EXPECT_EQ(bike->gate_ticks.count, 0);
    bike->gate_count = 9;
    EXPECT_EQ(bike_get_lap(bike), 0);
    EXPECT_EQ(bike_get_lap_time(bike, -1), 0);
    EXPECT_EQ(bike_get_lap_time(bike, 1), 0);
    EXPECT_EQ(count_timing_gates(9), 0);
    lead(bike);
    EXPECT_EQ(bike_check_finished(bike), 0);
}

TEST_F(GateTiming, LapsOfAGateCount) {
    Bike* bike = make_bike();
    const int32_t laps[][2] = {{0, 0}, {2, 0}, {3, 1}, {6, 1}, {7, 2}, {10, 2}, {11, 3}, {43, 11}};
    for (const auto& c : laps) {
        bike->gate_count = c[0];
        EXPECT_EQ(bike_get_lap(bike), c[1]) << c[0];
    }
}

TEST_F(GateTiming, LapTimes) {
    Bike* bike = make_bike();
    ride(bike, 3, 2000, 100); // lap 1 ends at position 2, tick 2200
    EXPECT_EQ(bike_get_lap(bike), 1);
    EXPECT_FLOAT_EQ(bike_get_lap_time(bike, -1), (2200 - 1664) / 128.0f);
    EXPECT_FLOAT_EQ(bike_get_lap_time(bike, 1), (2200 - 1664) / 128.0f);
    EXPECT_EQ(bike_get_lap_time(bike, 2), 0); // not ridden yet
    EXPECT_EQ(bike_get_lap_time(bike, 0), 0);
    ride(bike, 9, 2000, 100); // lap 2 ends at position 6, tick 2600
    EXPECT_EQ(bike_get_lap(bike), 2);
    EXPECT_FLOAT_EQ(bike_get_lap_time(bike, -1), 400 / 128.0f);
    EXPECT_FLOAT_EQ(bike_get_lap_time(bike, 2), 400 / 128.0f);
    EXPECT_FLOAT_EQ(bike_get_lap_time(bike, 1), 536 / 128.0f);
    EXPECT_EQ(bike_get_lap_time(bike, 3), 0);
    // A passage known only by its count has no time.
    bike_set_gate_tick(bike, 6, -1);
    EXPECT_EQ(bike_get_lap_time(bike, 2), 0);
    EXPECT_FLOAT_EQ(bike_get_lap_time(bike, 1), 536 / 128.0f);
}

TEST_F(GateTiming, GateTicksGrowWithMinusOnes) {
    Bike* bike = make_bike();
    race_state.finishing_lap = 10;
    EXPECT_EQ(bike_get_gate_tick(bike, 0), -1);
    EXPECT_EQ(bike_get_gate_tick(bike, -1), -1);
    bike_set_gate_tick(bike, -3, 5);
    EXPECT_EQ(bike->gate_ticks.count, 0);
    bike_set_gate_tick(bike, 17, 4321); // far beyond the 16 it was made with
    EXPECT_EQ(bike->gate_ticks.count, 18);
    EXPECT_GE(bike->gate_ticks.capacity, 18);
    for (int32_t k = 0; k < 17; k++) EXPECT_EQ(bike_get_gate_tick(bike, k), -1) << k;
    EXPECT_EQ(bike_get_gate_tick(bike, 17), 4321);
    EXPECT_EQ(bike_get_gate_tick(bike, 18), -1);
    bike_set_gate_tick(bike, 4, 99); // within: only that element
    EXPECT_EQ(bike_get_gate_tick(bike, 4), 99);
    EXPECT_EQ(bike->gate_ticks.count, 18);
}

TEST_F(GateTiming, PositionsBeyondTheRacesLapsAreIgnored) {
    Bike* bike = make_bike();
    // Three laps end at position 3 - 1 + 2 x 4 = 10.
    bike_set_gate_tick(bike, 10, 5000);
    EXPECT_EQ(bike_get_gate_tick(bike, 10), 5000);
    bike_set_gate_tick(bike, 11, 5100);
    EXPECT_EQ(bike_get_gate_tick(bike, 11), -1);
    EXPECT_EQ(bike->gate_ticks.count, 11);
    bike_set_gate_tick(bike, 0x7fffffff, 1);
    EXPECT_EQ(bike->gate_ticks.count, 11);
    // A timed race still running (and a race without laps or time) allows 1000 laps.
    const int32_t unset[] = {RACE_LAP_UNSET, 0};
    for (int32_t laps : unset) {
        race_state.finishing_lap = laps;
        int32_t last = 3 - 1 + 999 * 4;
        bike_set_gate_tick(bike, last, 7);
        EXPECT_EQ(bike_get_gate_tick(bike, last), 7);
        bike_set_gate_tick(bike, last + 1, 7);
        EXPECT_EQ(bike->gate_ticks.count, last + 1);
        bike_set_gate_count(bike, 0);
    }
}

TEST_F(GateTiming, SettingTheCount) {
    Bike* bike = make_bike();
    ride(bike, 6, 2000, 10);
    bike->finished = 1;
    bike->trouble = 1;
    bike_set_gate_count(bike, 6); // the same count keeps finished
    EXPECT_EQ(bike->finished, 1);
    EXPECT_EQ(bike->trouble, 0);
    bike->trouble = 2;
    bike_set_gate_count(bike, 4); // lower: finished cleared, ticks cut
    EXPECT_EQ(bike->finished, 0);
    EXPECT_EQ(bike->trouble, 0);
    EXPECT_EQ(bike->gate_ticks.count, 4);
    EXPECT_EQ(bike_get_gate_tick(bike, 3), 2030);
    EXPECT_EQ(bike_get_gate_tick(bike, 4), -1);
    bike_set_gate_count(bike, 9); // never lengthened
    EXPECT_EQ(bike->gate_ticks.count, 4);
    EXPECT_EQ(bike_get_gate_count(bike), 9);
}

TEST_F(GateTiming, TheLeaderFinishesAtTheFinishingLapsEnd) {
    Bike* leader = make_bike();
    // Three laps end at position 10; the leader passes it at tick 2000 + 10 x 100.
    ride(leader, 10, 2000, 100);
    lead(leader);
    EXPECT_EQ(bike_check_finished(leader), 0);
    ride(leader, 11, 2000, 100);
    lead(leader);
    EXPECT_EQ(bike_check_finished(leader), 1);
    EXPECT_EQ(leader->finished, 1);
    EXPECT_EQ(bike_check_finished(leader), 1);
}

TEST_F(GateTiming, ALappedRiderFinishesAtItsNextLapEnd) {
    Bike* leader = make_bike();
    Bike* lapped = make_bike();
    ride(leader, 11, 2000, 100); // finishing lap ended at tick 3000
    lead(leader);
    ride(lapped, 7, 1000, 200); // lap 2 ended at position 6, tick 2200: before the leader
    EXPECT_EQ(bike_check_finished(lapped), 0);
    ride(lapped, 10, 1000, 200); // mid-lap, still the old lap end
    EXPECT_EQ(bike_check_finished(lapped), 0);
    ride(lapped, 11, 1000, 200); // lap 3 ends at tick 3000: finished with one lap less ridden
    EXPECT_EQ(bike_check_finished(lapped), 1);
    EXPECT_EQ(bike_get_lap(lapped), 3);

    // A rider still on the first lap has position 0 as its last lap end.
    Bike* slow = make_bike();
    ride(slow, 2, 3500, 1);
    EXPECT_EQ(bike_check_finished(slow), 1);
    Bike* unknown = make_bike();
    bike_set_gate_count(unknown, 2); // passages known by count only
    EXPECT_EQ(bike_check_finished(unknown), 0);
}

TEST_F(GateTiming, NoFinishWithoutALeadersTick) {
    Bike* leader = make_bike();
    ride(leader, 11, 2000, 100);
    bike_set_gate_tick(leader, 10, -1);
    lead(leader);
    EXPECT_EQ(bike_check_finished(leader), 0);
    standings_count = 0;
    EXPECT_EQ(bike_check_finished(leader), 0);
}

TEST_F(GateTiming, CountingTimingGates) {
    const int32_t cases[][2] = {
        {-1, 0}, {0, 0}, {1, 1}, {2, 1},  {3, 2},  {4, 3},   {5, 4},
        {6, 4},  {7, 5}, {8, 6}, {10, 7}, {11, 8}, {13, 10}, {15, 11},
    };
    for (const auto& c : cases) EXPECT_EQ(count_timing_gates(c[0]), c[1]) << c[0];
}

} // namespace
