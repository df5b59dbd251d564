// What the results overlay shows for given race states: which rows the table lists, each row's
// texts, the cut-track penalty lines and the counter lines of the text column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render_internal.h"
#include "tests/race/race_fixture.h"

namespace {

// Three gates a lap (F = N = 3), three laps, the start at tick 1664.
class ResultsRace : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(3, {0, 1, 2}, {0, 1, 2});
    }
};

TEST_F(ResultsRace, RowsOfFinishedRidersWhileRunningEveryRowOnceFinal) {
    for (int32_t s = 0; s < 3; s++) add_rider(s, SLOT_ROBOT, "7");
    const StandingsEntry table[3] = {{0, 9, 3000}, {1, 8, 3100}, {2, 9, 3200}};
    const struct {
        int finished[3];
        int over;
        std::vector<int32_t> rows;
    } cases[] = {
        {{1, 0, 1}, 0, {0, 2}},    // numbered 1 and 3; the stripe on the second drawn row
        {{0, 1, 1}, 0, {}},        // the leader has not finished: no table
        {{1, 0, 0}, 1, {0, 1, 2}}, // final: everyone
        {{0, 0, 0}, 1, {}},
    };
    for (const auto& c : cases) {
        for (int32_t s = 0; s < 3; s++) slot_bike[s]->finished = c.finished[s];
        race_over = c.over;
        int32_t rows[RIDER_SLOTS];
        int32_t n = results_rows_shown(table, 3, rows);
        EXPECT_EQ(std::vector<int32_t>(rows, rows + n), c.rows) << c.finished[1] << c.over;
    }
    int32_t rows[RIDER_SLOTS];
    EXPECT_EQ(results_rows_shown(table, 0, rows), 0);
}

TEST_F(ResultsRace, RowTextsPlaceNumberLapsGapAndBestLap) {
    Bike* a = add_rider(0, SLOT_ROBOT, "7");
    Bike* b = add_rider(1, SLOT_ROBOT, "121");
    Bike* c = add_rider(2, SLOT_ROBOT, "3");
    // 7: laps of 3 s, 4 s, 4 s (the tie keeps lap 2); 121: 5 s, 4.5 s, 5 s; 3: one lap.
    script_gates(a, {1700, 1800, 2048, 2100, 2200, 2560, 2600, 2700, 3072});
    script_gates(b, {1700, 1800, 2304, 2400, 2500, 2880, 2900, 3000, 3520});
    script_gates(c, {1700, 1800, 2500});
    const StandingsEntry table[3] = {{0, 9, 3072}, {1, 9, 3520}, {2, 3, 2500}};
    const struct {
        int32_t row;
        const char *place, *number, *laps, *gap, *best, *lap;
    } cases[] = {
        {0, "1", "  7", "L3", "  0.000", "0:04.000", "(2)"},
        {1, "2", "121", "L3", "  3.500", "0:04.500", "(2)"},
        // Behind on gates: both riders' gate 2 (2500 against 2304).
        {2, "3", "  3", "L1", "  1.531", "0:00.000", "(0)"},
    };
    for (const auto& k : cases) {
        ResultsRowText text;
        format_results_row(&text, table, 3, k.row);
        EXPECT_STREQ(text.place, k.place) << k.row;
        EXPECT_STREQ(text.number, k.number) << k.row;
        EXPECT_STREQ(text.laps, k.laps) << k.row;
        EXPECT_STREQ(text.gap, k.gap) << k.row;
        EXPECT_STREQ(text.best_time, k.best) << k.row;
        EXPECT_STREQ(text.best_lap, k.lap) << k.row;
    }
    ResultsRowText alone;
    format_results_row(&alone, table, 1, 0);
    EXPECT_STREQ(alone.gap, "  0.000");
}

TEST_F(ResultsRace, GapTicksOfTheRowAheadNeverNegative) {
    const StandingsEntry table[3] = {{0, 6, 2000}, {1, 6, 2128}, {2, 6, 1900}};
    EXPECT_EQ(results_gap_ticks(table, 3, 0), 0); // the leader
    EXPECT_EQ(results_gap_ticks(table, 3, 1), 128);
    EXPECT_EQ(results_gap_ticks(table, 3, 2), 0); // ahead of the row before: no gap
    EXPECT_EQ(results_gap_ticks(table, 1, 0), 0);
    const StandingsEntry unknown[2] = {{0, 6, 2000}, {1, 6, 0}};
    EXPECT_EQ(results_gap_ticks(unknown, 2, 1), 0);
}

TEST_F(ResultsRace, PenaltyLinesForTicksBeyondTheOwnLastGate) {
    Bike* bike = add_rider(0, SLOT_ROBOT, "7");
    script_gates(bike, {1700, 1800, 2048, 2100, 2200, 2560}); // two laps ridden
    const struct {
        StandingsEntry row;
        const char* line; // NULL: none
    } cases[] = {
        {{0, 3, 2560 + 600}, "  7 penalized 1 lap 4.69 seconds for cutting track"},
        {{0, 6, 2560 + 64}, "  7 penalized 0.50 seconds for cutting track"},
        {{0, 0, 2560 + 128}, "  7 penalized 2 laps 1.00 seconds for cutting track"},
        {{0, 3, 2560}, NULL}, // laps lost but no time beyond the last gate: no line
        {{0, 6, 2000}, NULL},
    };
    for (const auto& c : cases) {
        char line[160];
        int has = format_penalty_line(line, sizeof line, &c.row);
        EXPECT_EQ(has, c.line != NULL) << c.row.gates_passed << " " << c.row.last_gate_tick;
        if (has && c.line) {
            EXPECT_STREQ(line, c.line);
        }
    }
    script_gates(bike, {});
    char line[160];
    const StandingsEntry none = {0, 0, 3000};
    EXPECT_EQ(format_penalty_line(line, sizeof line, &none), 0); // no gate of his own
}

TEST(ResultsTextColumn, FrameRateRaceTimeAndMessageOrder) {
    const struct {
        double advance;
        int32_t rate;
    } rates[] = {{0.0, 0}, {0.02, 50}, {0.125, 8}, {0.3, 3}};
    for (const auto& c : rates) EXPECT_EQ(frame_rate_of_advance(c.advance), c.rate) << c.advance;
    const struct {
        int32_t current, start;
        const char* text;
    } times[] = {{0, 1664, "Time - 0:00.0 "},
                 {1664, 1664, "Time - 0:00.0 "},
                 {1664 + 128 * 75 + 70, 1664, "Time - 1:15.5 "}};
    char text[64];
    for (const auto& c : times) {
        format_race_time_line(text, sizeof text, c.current, c.start);
        EXPECT_STREQ(text, c.text) << c.current;
    }
    const struct {
        int32_t next, k, line;
    } lines[] = {{5, 1, 4}, {5, 5, 0}, {0, 1, 999}, {1, 3, 998}};
    for (const auto& c : lines)
        EXPECT_EQ(overlay_message_line(c.next, c.k), c.line) << c.next << " " << c.k;
}

TEST(ResultsTextColumn, FrameAdvanceIsTakenAndStartsOver) {
    FrameClock saved = frame_clock;
    frame_clock.advance_max = 0.04;
    frame_clock.advance_min = 0.01;
    EXPECT_DOUBLE_EQ(take_frame_advance_max(), 0.04);
    EXPECT_EQ(frame_clock.advance_max, 0.0);
    EXPECT_EQ(frame_clock.advance_min, 1.0);
    EXPECT_EQ(take_frame_advance_max(), 0.0); // no advance since: the rate shows 0
    frame_clock = saved;
}

TEST(ResultsTextColumn, OfflineThereIsNoPingLine) {
    int32_t ping = -1, tick = -1;
    EXPECT_EQ(hud_own_ping(&ping, &tick), 0);
    EXPECT_EQ(ping, -1);
}

} // namespace
