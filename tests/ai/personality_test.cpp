// Rider personalities: chosen by name, and the plan kind each uses near or far ahead.
#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

class Personalities : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(4, {0, 1}, {2, 3});
    }
    // Standings with the bike leading the rider in slot 2 by gap seconds at the second's last
    // gate (gate 1).
    void lead_by(Bike* bike, Bike* second, float gap) {
        script_gates(bike, {100, 200, 300});
        int32_t behind = 200 + (int32_t)(gap * 128);
        script_gates(second, {100 + (int32_t)(gap * 128), behind});
        standings_count = 2;
        standings[0] = StandingsEntry{bike->slot, 3, 300};
        standings[1] = StandingsEntry{second->slot, 2, behind};
    }
};

TEST_F(Personalities, NamesChooseTheirEntryAndAnUnknownNameMakesAMezo) {
    Bike* bike = add_rider(1, SLOT_ROBOT);
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {{"mezo", 1}, {"tavron", 2}, {"roko", 3}, {"tester", 4},
                          {"Roko", 1}, {"empty", 1},  {"", 1},     {"rokoko", 1}};
    for (const Case& c : cases) {
        bike->autopilot_personality = 0;
        bike_set_autopilot_personality(bike, c.name);
        EXPECT_EQ(bike->autopilot_personality, c.index) << c.name;
    }
    EXPECT_STREQ(autopilot_personality_record(0)->name, "empty");
    EXPECT_EQ(autopilot_personality_record(3)->reaction_high, 0.1f);
}

TEST_F(Personalities, ALeaderFarAheadSwitchesToItsFarKind) {
    Bike* bike = add_rider(1, SLOT_ROBOT);
    Bike* second = add_rider(2, SLOT_ROBOT);
    struct Case {
        const char* name;
        float gap;
        int32_t kind;
    };
    const Case cases[] = {{"tavron", 5, 2},  {"tavron", 11, 1}, {"roko", 9, 1},   {"roko", 11, 0},
                          {"mezo", 0.5f, 0}, {"mezo", 30, 0},   {"tester", 30, 3}};
    for (const Case& c : cases) {
        bike_set_autopilot_personality(bike, c.name);
        lead_by(bike, second, c.gap);
        EXPECT_EQ(autopilot_current_plan_kind(bike), c.kind) << c.name << " " << c.gap;
    }
    // The rider behind, or a lone rider, always uses the near kind.
    bike_set_autopilot_personality(bike, "tavron");
    bike_set_autopilot_personality(second, "tavron");
    lead_by(bike, second, 30);
    EXPECT_EQ(autopilot_current_plan_kind(second), 2);
    standings_count = 1;
    EXPECT_EQ(autopilot_current_plan_kind(bike), 2);
}
