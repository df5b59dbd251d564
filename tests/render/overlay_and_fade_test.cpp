// The TV view's lap box and gaps, and the fading of replayed riders near the player.
#include <gtest/gtest.h>

#include "race/race.h"
#include "render/render_internal.h"

namespace {

struct LapBoxTest : ::testing::Test {
    int32_t first, normal;
    void SetUp() override {
        first = first_lap_entry_count;
        normal = normal_lap_entry_count;
    }
    void TearDown() override {
        first_lap_entry_count = first;
        normal_lap_entry_count = normal;
    }
};

TEST_F(LapBoxTest, LapsOfTheLeadersGateCount) {
    first_lap_entry_count = 5;
    normal_lap_entry_count = 4;
    const struct {
        int32_t gates, lap;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {13, 3}};
    for (const auto& c : cases) EXPECT_EQ(lap_box_lap(c.gates), c.lap) << c.gates;
}

TEST_F(LapBoxTest, TrackWithoutGatesShowsLapZero) {
    first_lap_entry_count = 0;
    normal_lap_entry_count = 0;
    EXPECT_EQ(lap_box_lap(0), 0);
    EXPECT_EQ(lap_box_lap(7), 0);
}

TEST(RunningOrderGap, SameGateCountUsesTheLastGateTicks) {
    StandingsEntry leader = {3, 10, 1280};
    StandingsEntry behind = {4, 10, 1408};
    EXPECT_DOUBLE_EQ(running_order_gap(&leader, &behind), 1.0);
    StandingsEntry ahead = {5, 10, 1000}; // not behind: no gap shown
    EXPECT_EQ(running_order_gap(&leader, &ahead), 0.0);
    StandingsEntry unknown = {6, 10, 0}; // no tick yet
    EXPECT_EQ(running_order_gap(&leader, &unknown), 0.0);
}

TEST(ReplayFade, SolidFromTheDistanceGoneWithinHalfOfIt) {
    const struct {
        float distance, fade;
    } cases[] = {{0.0f, 0.0f}, {5.0f, 0.0f}, {7.5f, 0.5f}, {10.0f, 1.0f}, {50.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(replay_fade(c.distance, 10.0f), c.fade) << c.distance;
    // A fade distance of 0: only a rider exactly on the player vanishes, never a NaN.
    EXPECT_EQ(replay_fade(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(replay_fade(0.5f, 0.0f), 1.0f);
}

} // namespace
