// The riding lines the generator learned on the default track: they fit its gates, cover most
// sections, and the faster skills ride faster; a restart hands them to the robots.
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
        for (int32_t e = 0; e < autopilot_entry_count; e++)
            n += autopilot_lines[e * LINE_SLOTS].count > 0;
        return n;
    }
};

TEST_F(DefaultLines, EverySkillHasRiddenLinesForMostSections) {
    ASSERT_GT(autopilot_entry_count, 8);
    double seconds[3] = {0, 0, 0};
    int32_t common = 0;
    std::vector<std::vector<int32_t>> times(3);
    for (int32_t skill = 0; skill < 3; skill++) {
        autopilot_clear_lines();
        autopilot_load_lines(skill_files[skill]);
        EXPECT_GE(sections_with_lines() * 3, autopilot_entry_count * 2) << skill_files[skill];
        for (int32_t e = 0; e < autopilot_entry_count; e++) {
            const AutopilotLine* line = &autopilot_lines[e * LINE_SLOTS];
            times[skill].push_back(line->count > 0 ? line->time_a : -1);
            for (int32_t k = 0; k < LINE_SLOTS; k++, line++) {
                if (line->count == 0) continue;
                EXPECT_GT(line->time_a, 0) << e;
                EXPECT_GT(line->time_b, line->time_a) << e;
                EXPECT_EQ(line->tests, 0) << e;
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

TEST_F(DefaultLines, RestartReadsTheChosenSkillsLines) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    lineup[0] = LINEUP_PLAYER;
    lineup[1] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 3, 2);
    EXPECT_EQ(loaded_lines_skill, 2);
    EXPECT_GE(sections_with_lines() * 3, autopilot_entry_count * 2);
    for (int32_t k = 0; k < autopilot_entry_count * LINE_SLOTS; k++)
        EXPECT_EQ(autopilot_lines[k].last_picked, LINE_NEVER_PICKED);
}

} // namespace
