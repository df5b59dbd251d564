// What the HUD's gauges and pitboard show for given race states: lap clocks, gaps, the blue-flag
// line, the start banner, the gear cell and the needle.
#include <gtest/gtest.h>

#include <string>

#include "render/render_internal.h"
#include "tests/race/race_fixture.h"

namespace {

// A course of three gates, three entries a lap (F = N = 3), start at tick 1664.
class HudRace : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(3, {0, 1, 2}, {0, 1, 2});
        time_trial_mode = 0;
    }
    void TearDown() override {
        time_trial_mode = 0;
        practice_best_lap_ticks = practice_last_lap_ticks = 0;
        RaceFixture::TearDown();
    }
};

TEST(HudClock, TenthsAndMillisecondsOfALapTime) {
    const struct {
        double seconds;
        const char *tenths, *millis;
    } cases[] = {
        {0.0, "0:00.0", "0:00.000"},      {4.6875, "0:04.6", "0:04.687"},
        {65.43, "1:05.4", "1:05.430"},    {59.999, "0:59.9", "0:59.999"},
        {600.05, "10:00.0", "10:00.050"}, {3599.5, "59:59.5", "59:59.500"},
    };
    char text[32];
    for (const auto& c : cases) {
        format_tenths_clock(text, sizeof text, c.seconds);
        EXPECT_STREQ(text, c.tenths) << c.seconds;
        format_millis_clock(text, sizeof text, c.seconds);
        EXPECT_STREQ(text, c.millis) << c.seconds;
    }
}

TEST(HudBanner, RaceLengthWordsAndFade) {
    const struct {
        int32_t ticks, laps;
        const char* text;
    } lengths[] = {
        {5 * 60 * 128, 2, "5 minutes + 2 laps"},
        {5 * 60 * 128, 0, "5 minutes"},
        {0, 3, "3 laps"},
        {-5, 4, "4 laps"},
        {89 * 128, 0, "1 minutes"}, // 1.48 minutes rounds down
        {90 * 128, 1, "2 minutes + 1 laps"},
    };
    char text[64];
    for (const auto& c : lengths) {
        format_race_length_of(text, sizeof text, c.ticks, c.laps);
        EXPECT_STREQ(text, c.text) << c.ticks << " " << c.laps;
    }
    const struct {
        double t;
        float alpha;
    } fades[] = {{0.0, 1.0f}, {2.0, 1.0f}, {2.5, 0.5f}, {3.0, 0.0f}, {10.0, 0.0f}};
    for (const auto& c : fades) EXPECT_FLOAT_EQ(banner_alpha(c.t), c.alpha) << c.t;
}

TEST(HudBanner, PublicFormatReadsTheRaceState) {
    RaceState saved = race_state;
    race_state.race_ticks = 10 * 60 * 128;
    race_state.laps = 1;
    char text[64];
    format_race_length(text, sizeof text);
    EXPECT_STREQ(text, "10 minutes + 1 laps");
    race_state = saved;
}

TEST(HudDials, GearCellNeedleAndArcSegments) {
    const struct {
        int32_t gear;
        float s0, t0;
    } gears[] = {{0, 0, 0},
                 {2, 2.0f / 3, 0},
                 {3, 0, 1.0f / 3},
                 {4, 1.0f / 3, 1.0f / 3},
                 {8, 2.0f / 3, 2.0f / 3},
                 {9, 0, 0},
                 {-1, 0, 0}};
    for (const auto& g : gears) {
        float cell[4];
        shifter_cell(g.gear, cell);
        EXPECT_FLOAT_EQ(cell[0], g.s0) << g.gear;
        EXPECT_FLOAT_EQ(cell[1], g.t0) << g.gear;
        EXPECT_FLOAT_EQ(cell[2] - cell[0], 1.0f / 3) << g.gear;
        EXPECT_FLOAT_EQ(cell[3] - cell[1], 1.0f / 3) << g.gear;
    }
    EXPECT_FLOAT_EQ(tach_needle_degrees(0.0f), -135.0f);
    EXPECT_FLOAT_EQ(tach_needle_degrees(8000.0f), 0.0f);
    EXPECT_FLOAT_EQ(tach_needle_degrees(16000.0f), 135.0f);
    EXPECT_EQ(arc_band_pairs(0.0f, 0.0f), 2);
    EXPECT_EQ(arc_band_pairs(0.0f, 3.14159265f), 33); // 31 segments a half turn
    EXPECT_EQ(arc_band_pairs(1.0f, -1.0f), arc_band_pairs(-1.0f, 1.0f));
}

TEST_F(HudRace, PitboardGapToTheRowAheadOrTheLeadersFollower) {
    Bike* a = add_rider(0, SLOT_PLAYER, "7");
    Bike* b = add_rider(1, SLOT_ROBOT, "21");
    script_gates(a, {1800, 2000, 2200, 2400, 2600});
    script_gates(b, {1900, 2150, 2328});
    const struct {
        StandingsEntry rows[2];
        int32_t n, p;
        double gap;
    } cases[] = {
        {{{0, 5, 2600}, {1, 5, 2728}}, 1, 0, 0.0},  // alone: nothing to compare with
        {{{0, 5, 2600}, {1, 5, 2728}}, 2, 1, -1.0}, // level: the last gates
        {{{0, 5, 2600}, {1, 5, 2728}}, 2, 0, 1.0},  // the leader against row 1
        {{{0, 5, 2600}, {1, 3, 2328}}, 2, 1, -1.0}, // behind on gates: gate 2 of each
        {{{0, 5, 2600}, {1, 3, 2328}}, 2, 0, 1.0},
        {{{0, 5, 2600}, {1, 5, 0}}, 2, 1, 0.0},    // no tick yet
        {{{0, 5, 2600}, {1, 5, 2728}}, 2, 2, 0.0}, // not in the standings
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(pitboard_gap_seconds(c.rows, c.n, c.p), c.gap) << c.n << " " << c.p;
    char text[16];
    snprintf(text, sizeof text, "%+.1f ", pitboard_gap_seconds(cases[0].rows, 1, 0));
    EXPECT_STREQ(text, "+0.0 ");
}

TEST_F(HudRace, LastAndBestLapFromTheSecondLapOn) {
    Bike* bike = add_rider(0, SLOT_PLAYER, "7");
    // Lap ends at positions 2, 5, 8 (three laps); the first lap runs from the start at 1664.
    const struct {
        std::vector<int32_t> ticks;
        double last, best;
    } cases[] = {
        {{1700, 1800, 2048}, 0.0, 0.0},                   // one lap: neither
        {{1700, 1800, 1792, 1900, 2000, 2432}, 5.0, 5.0}, // 1 s first lap no best
        {{1700, 1800, 2048, 2100, 2200, 2688, 2800, 2900, 3200}, 4.0, 4.0},
        {{1700, 1800, 2048, 2100, 2200, 2560, 2800, 2900, 3328}, 6.0, 4.0},
    };
    for (const auto& c : cases) {
        script_gates(bike, c.ticks);
        double last, best;
        pitboard_lap_seconds(bike, &last, &best);
        EXPECT_DOUBLE_EQ(last, c.last) << c.ticks.size();
        EXPECT_DOUBLE_EQ(best, c.best) << c.ticks.size();
    }
    time_trial_mode = 1;
    practice_last_lap_ticks = 640;
    practice_best_lap_ticks = 512;
    double last, best;
    pitboard_lap_seconds(bike, &last, &best);
    EXPECT_DOUBLE_EQ(last, 5.0);
    EXPECT_DOUBLE_EQ(best, 4.0);
}

TEST_F(HudRace, StandingsRowOfASlot) {
    const StandingsEntry rows[3] = {{4, 3, 100}, {9, 3, 120}, {0, 2, 90}};
    EXPECT_EQ(standings_row_of_slot(rows, 3, 9), 1);
    EXPECT_EQ(standings_row_of_slot(rows, 3, 0), 2);
    EXPECT_EQ(standings_row_of_slot(rows, 3, 5), 3);
    EXPECT_EQ(standings_row_of_slot(rows, 0, 4), 0);
}

// Rider 21 one lap ahead of rider 7 (7 gates against 4) passed the gate both passed last
// (7's fourth) some seconds after 7 did.
class BlueFlag : public HudRace {
  protected:
    void SetUp() override {
        HudRace::SetUp();
        script_gates(add_rider(0, SLOT_PLAYER, "7"), {2000, 2400, 2800, 3200});
        script_gates(add_rider(1, SLOT_ROBOT, "21"),
                     {1900, 2100, 2300, 2500, 2700, 2900, 3200 + 320});
    }
    std::string text_for(int32_t ahead_ticks, int32_t n = 2) {
        StandingsEntry rows[2] = {{1, 7, 3200 + ahead_ticks}, {0, 4, 3200}};
        char text[BLUE_FLAG_TEXT_BYTES];
        int32_t length = build_blue_flag_text(text, sizeof text, rows, n, n - 1);
        EXPECT_EQ(length, (int32_t)strlen(text));
        return text;
    }
};

TEST_F(BlueFlag, ListsTheRiderAboutToLapWithinThreeSeconds) {
    EXPECT_EQ(text_for(320), " 21 (2.5) ");
    EXPECT_EQ(text_for(384), " 21 (3.0) ");
    EXPECT_EQ(text_for(397), ""); // 3.1 s
    EXPECT_EQ(text_for(0), "");   // level: not about to lap
    EXPECT_EQ(text_for(320, 1), "");
}

TEST_F(BlueFlag, NoLineOnATrackWithoutLapsOrBeforeTheFirstLap) {
    normal_lap_entry_count = 0; // no division by a lap of no gates
    EXPECT_EQ(text_for(320), "");
    normal_lap_entry_count = 3;
    script_gates(slot_bike[0], {2000, 2400}); // still in the first lap
    StandingsEntry rows[2] = {{1, 7, 3520}, {0, 2, 2400}};
    char text[BLUE_FLAG_TEXT_BYTES];
    EXPECT_EQ(build_blue_flag_text(text, sizeof text, rows, 2, 1), 0);
}

TEST_F(BlueFlag, ManyLappersStopBeforeTheBufferFills) {
    static StandingsEntry rows[RIDER_SLOTS];
    for (int32_t i = 0; i < RIDER_SLOTS - 1; i++) rows[i] = {1, 7, 3520};
    rows[RIDER_SLOTS - 1] = {0, 4, 3200};
    char text[BLUE_FLAG_TEXT_BYTES];
    int32_t length = build_blue_flag_text(text, sizeof text, rows, RIDER_SLOTS, RIDER_SLOTS - 1);
    // Each entry is 10 characters; one more is added while the text is at most 983 long.
    EXPECT_EQ(length, 990);
    EXPECT_EQ(std::string(text).substr(980), " 21 (2.5) ");
}

} // namespace
