// The race's gate passage test: which gate a rider's front wheel passes, what that does to its
// gate count and ticks, laps and the finish.
#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

namespace {

// Where the front wheel stands at a tick: just past gate `gate` (an index into the gate
// list), or far from every gate for -1.
struct Step {
    int32_t gate;
    int32_t tick;
};

} // namespace

class GatePassage : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // Four gates; every lap passes them in order, gate 3 closes the lap.
        make_track(4, {0, 1, 2, 3}, {0, 1, 2, 3});
        rider = add_rider(0, SLOT_PLAYER);
    }

    void step(Bike* bike, const Step& s) {
        race_state.current_tick = s.tick;
        if (s.gate >= 0)
            cross_gate(bike, s.gate);
        else
            put_front_wheel(bike, -500, -500);
        autopilot_record_gates_and_lines(bike);
    }

    static std::vector<int32_t> ticks(const Bike* bike) {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < bike->gate_ticks.count; k++)
            out.push_back(bike_get_gate_tick(bike, k));
        return out;
    }

    Bike* rider = nullptr;
};

TEST_F(GatePassage, PassagesSkipsAndReturns) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32_t gate_count;
        std::vector<int32_t> ticks;
    };
    const Case cases[] = {
        {"the next gates in order", {{0, 100}, {1, 200}}, 2, {100, 200}},
        {"nowhere near a gate", {{0, 100}, {-1, 150}}, 1, {100}},
        {"one gate skipped leaves -1", {{0, 100}, {2, 300}}, 3, {100, -1, 300}},
        {"two gates skipped into the lap's end", {{0, 100}, {3, 400}}, 4, {100, -1, -1, 400}},
        {"back through the missed gate keeps the later tick",
         {{0, 100}, {2, 300}, {1, 400}},
         2,
         {100, 400, 300}},
        {"and on through the next one again",
         {{0, 100}, {2, 300}, {1, 400}, {2, 500}},
         3,
         {100, 400, 500}},
        {"back through a gate properly passed does nothing",
         {{0, 100}, {1, 200}, {2, 300}, {1, 400}},
         3,
         {100, 200, 300}},
        {"the lap-closing gate cannot be skipped",
         {{0, 100}, {1, 200}, {2, 300}, {0, 400}},
         3,
         {100, 200, 300}},
        {"the gate just passed is not passed again", {{0, 100}, {0, 101}}, 1, {100}},
        {"a second lap follows the first",
         {{0, 100}, {1, 200}, {2, 300}, {3, 400}, {0, 500}},
         5,
         {100, 200, 300, 400, 500}},
    };
    for (const Case& c : cases) {
        bike_reset_pose(rider);
        for (const Step& s : c.steps) step(rider, s);
        EXPECT_EQ(rider->gate_count, c.gate_count) << c.name;
        EXPECT_EQ(ticks(rider), c.ticks) << c.name;
        EXPECT_EQ(rider->finished, 0) << c.name;
    }
}

TEST_F(GatePassage, FrontWheelMustBeWithinReachOnTheFarSide) {
    struct Case {
        float dx, dz; // from gate 0's centre; the gate points along +x with a reach of 3 ft
        int passes;
    };
    const Case cases[] = {{0.5f, 0, 1},     {0, 0, 1},       {-0.5f, 0, 0},   {0.5f, 2.9f, 1},
                          {0.5f, -2.9f, 1}, {0.5f, 3.1f, 0}, {2.9f, 0.5f, 1}, {3.1f, 0, 0}};
    for (const Case& c : cases) {
        bike_reset_pose(rider);
        race_state.current_tick = 100;
        put_front_wheel(rider, 10 + c.dx, c.dz);
        autopilot_record_gates_and_lines(rider);
        EXPECT_EQ(rider->gate_count, c.passes) << c.dx << " " << c.dz;
    }
}

TEST_F(GatePassage, FinishingLapEndsTheRace) {
    race_state.finishing_lap = 1;
    for (Step s : std::vector<Step>{{0, 100}, {1, 200}, {2, 300}}) step(rider, s);
    EXPECT_EQ(rider->finished, 0);
    step(rider, {3, 400});
    EXPECT_EQ(rider->finished, 1);
    EXPECT_EQ(rider->gate_count, 4);
    // The standings follow every passage.
    ASSERT_EQ(standings_count, 1);
    EXPECT_EQ(standings[0].gates_passed, 4);
    EXPECT_EQ(standings[0].last_gate_tick, 400);
    // A finished rider passes no more gates.
    step(rider, {0, 500});
    EXPECT_EQ(rider->gate_count, 4);
}

TEST_F(GatePassage, RiderBehindFinishesAtHisNextLapEndOnceTheLeaderHas) {
    race_state.finishing_lap = 2;
    Bike* leader = add_rider(1, SLOT_ROBOT, "8");
    script_gates(leader, {100, 200, 300, 400, 500, 600, 700, 800});
    leader->finished = 1;
    update_standings();
    ASSERT_EQ(standings[0].slot, 1);
    for (Step s : std::vector<Step>{{0, 150}, {1, 250}, {2, 350}}) step(rider, s);
    EXPECT_EQ(rider->finished, 0);
    step(rider, {3, 1200}); // one lap down, but the race is over
    EXPECT_EQ(rider->finished, 1);
}

TEST_F(GatePassage, TroubleIsNotedOnceAndClearedByAPassage) {
    race_state.current_tick = 50;
    rider->trouble = 1;
    autopilot_record_gates_and_lines(rider);
    EXPECT_EQ(rider->trouble, 2);
    step(rider, {0, 100});
    EXPECT_EQ(rider->trouble, 0);
    // The buffer of the section ridden in trouble is marked spoiled.
    EXPECT_EQ(rider->ai_sample_parity, 1);
}

TEST_F(GatePassage, TrackWithoutGatesPassesNothing) {
    free_timing_gates();
    step(rider, {0, 100});
    EXPECT_EQ(rider->gate_count, 0);
    EXPECT_EQ(rider->gate_ticks.count, 0);
}

TEST_F(GatePassage, PassThroughEntriesAreTimedLikeAnyGate) {
    make_track(4, {0, 100001, 2, 3}, {0, 100001, 2, 3});
    for (Step s : std::vector<Step>{{0, 100}, {1, 200}, {2, 300}}) step(rider, s);
    EXPECT_EQ(rider->gate_count, 3);
    EXPECT_EQ(ticks(rider), (std::vector<int32_t>{100, 200, 300}));
}
