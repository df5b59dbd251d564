// The riding lines the generator learned on the default track: they fit its gates, cover every
// section, carry the statistics of measured robot runs, and the faster skills ride faster; a
// restart hands them to the robots and plans laps from them.
#include <math.h>

#include "ai/ai_internal.h"
#include "tests/race/race_test_support.h"

namespace {

const char* const skill_files[3] = {"@rabbithill/lines_novice", "@rabbithill/lines_amateur",
                                    "@rabbithill/lines_expert"};

class DefaultLines : public ::testing::Test, public GeneratedTrackTest {
  protected:
    void SetUp() override { load_generated("rabbithill"); }
    void TearDown() override { unload_generated(); }

    static int32_t sections_with_lines(void) {
        int32_t n = 0;
        for (int32_t e = 0; e < autopilot_entry_count; e++) {
            int any = 0;
            for (int32_t k = 0; k < LINE_SLOTS; k++)
                any |= autopilot_lines[e * LINE_SLOTS + k].count > 0;
            n += any;
        }
        return n;
    }
};

TEST_F(DefaultLines, EverySkillHasRiddenLinesForEverySection) {
    ASSERT_GT(autopilot_entry_count, 8);
    double seconds[3] = {0, 0, 0};
    int32_t common = 0;
    std::vector<std::vector<int32_t>> times(3);
    int32_t tested[3] = {0, 0, 0};
    for (int32_t skill = 0; skill < 3; skill++) {
        autopilot_clear_lines();
        autopilot_load_lines(skill_files[skill]);
        // A robot that reaches a section without a line stops there for good.
        EXPECT_EQ(sections_with_lines(), autopilot_entry_count) << skill_files[skill];
        for (int32_t e = 0; e < autopilot_entry_count; e++) {
            const AutopilotLine* line = &autopilot_lines[e * LINE_SLOTS];
            times[skill].push_back(line->count > 0 ? line->time_a : -1);
            for (int32_t k = 0; k < LINE_SLOTS; k++, line++) {
                if (line->count == 0) continue;
                EXPECT_GT(line->time_a, 0) << e;
                EXPECT_GT(line->time_b, line->time_a) << e;
                // Measured runs: the sums hold at least the best time once per test.
                EXPECT_GE(line->tests, 0) << e;
                EXPECT_GE(line->failures, 0) << e;
                if (line->tests > 0) {
                    EXPECT_GE((int64_t)line->sum_a, (int64_t)line->min_a * line->tests) << e;
                    EXPECT_GT(line->min_b, line->min_a) << e;
                }
                tested[skill] += line->tests > 0;
                for (int32_t i = 0; i < line->count; i++) {
                    const LinePoint& p = line->points[i];
                    EXPECT_GT(p.x, 0);
                    EXPECT_LT(p.x, current_terrain->field_size);
                    EXPECT_GT(p.z, 0);
                    EXPECT_LT(p.z, current_terrain->field_size);
                    EXPECT_LT(fabsf(p.speed), 100.0f);
                    EXPECT_LT(fabsf(p.lean), 1.6f);
                }
            }
        }
    }
    // The robots rode the lines before they were shipped: most sections have measured lines.
    for (int32_t skill = 0; skill < 3; skill++)
        EXPECT_GE(tested[skill] * 3, autopilot_entry_count * 2) << skill_files[skill];
    // Over the sections every skill learned, the faster skills took less time.
    for (int32_t e = 0; e < autopilot_entry_count; e++) {
        if (times[0][e] < 0 || times[1][e] < 0 || times[2][e] < 0) continue;
        common++;
        for (int32_t skill = 0; skill < 3; skill++) seconds[skill] += times[skill][e] / 128.0;
    }
    ASSERT_GT(common, 8);
    EXPECT_GT(seconds[0], seconds[1]);
    EXPECT_GT(seconds[1], seconds[2]);
}

TEST_F(DefaultLines, TheFirstLapOffersThePlansAChoiceOfMeasuredLines) {
    // A plan rates a line only after five measured runs, and the pack rides the first lap once a
    // race: without riders that try the other lines, most of its sections would offer the
    // plans the one line they happened to pick first, however often riders fall on it.
    ASSERT_GT(first_lap_timing_gates, 8);
    for (int32_t skill = 0; skill < 3; skill++) {
        autopilot_clear_lines();
        autopilot_load_lines(skill_files[skill]);
        int32_t choices = 0;
        for (int32_t e = 0; e < first_lap_timing_gates; e++) {
            int32_t rated = 0;
            for (int32_t k = 0; k < LINE_SLOTS; k++) {
                const AutopilotLine* line = &autopilot_lines[e * LINE_SLOTS + k];
                rated += line->count > 0 && line->tests >= 5;
            }
            choices += rated >= 2;
        }
        EXPECT_GE(choices * 4, first_lap_timing_gates * 3) << skill_files[skill];
    }
}

TEST_F(DefaultLines, RestartReadsTheChosenSkillsLines) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    lineup[0] = LINEUP_PLAYER;
    lineup[1] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 3, 2);
    EXPECT_EQ(loaded_lines_skill, 2);
    EXPECT_GE(sections_with_lines() * 3, autopilot_entry_count * 2);
    for (int32_t k = 0; k < autopilot_entry_count * LINE_SLOTS; k++)
        EXPECT_EQ(autopilot_lines[k].last_picked, LINE_NEVER_PICKED);
    // The stored plans are real: every kind plans a line for most sections, and the kind that
    // trusts a single test plans other lines than the one that waits for five.
    int32_t entries = autopilot_entry_count, differ = 0;
    for (int32_t kind = 0; kind < 3; kind++) {
        int32_t planned = 0;
        for (int32_t e = 0; e < entries; e++)
            planned += autopilot_lap_plans[kind * entries + e] != 0;
        EXPECT_GE(planned * 2, entries) << "kind " << kind;
    }
    for (int32_t e = 0; e < entries; e++)
        differ += autopilot_lap_plans[e] != autopilot_lap_plans[2 * entries + e];
    EXPECT_GT(differ, 0);
}

} // namespace
