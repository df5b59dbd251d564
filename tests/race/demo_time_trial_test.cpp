// The time trial's demos: each lap is recorded to the track's lap file, the lap becomes the
// ghost, and the ghost rides again from the tick the player crosses the line.
#include <algorithm>
#include <vector>

#include "demo_test_support.h"

namespace {

class DemoTimeTrial : public RecordedRaceTest {
  protected:
    // The player's lap closed now: his gates of one whole lap stamped, the last one this tick;
    // a skipped gate keeps no tick.
    void close_player_lap(int32_t lap_ticks, int32_t skipped_gate = -1) {
        Bike* player = slot_bike[0];
        TimeTrialLaps before;
        note_time_trial_laps(&before);
        int32_t f = first_lap_entry_count, n = normal_lap_entry_count;
        int32_t now = race_state.current_tick;
        bike_set_gate_count(player, 0);
        for (int32_t k = 0; k < f + n; k++) bike_set_gate_tick(player, k, now - lap_ticks);
        bike_set_gate_tick(player, f + n - 1, now);
        if (skipped_gate >= 0) bike_set_gate_tick(player, skipped_gate, -1);
        player->gate_count = f + n;
        end_time_trial_lap(&before);
    }
    // The ticks of the ghost slot's recorded states, in order.
    static std::vector<int32_t> ghost_history_ticks() {
        std::vector<int32_t> held;
        for (int32_t i = 0; i < HISTORY_LENGTH; i++)
            if (rider_history.ticks[1][i] != -1) held.push_back(rider_history.ticks[1][i]);
        std::sort(held.begin(), held.end());
        return held;
    }
};

TEST_F(DemoTimeTrial, LapBecomesTheGhostReplayedFromTheLine) {
    ASSERT_GT(normal_lap_entry_count, 0);
    restart_race(NULL, 0, 1, 0, 3, 1);
    ASSERT_EQ(time_trial_mode, 1);
    // The ride to the line is no lap: the recording starts when the player crosses it.
    EXPECT_FALSE(demo_is_recording());
    for (int32_t t = 0; t < 64; t++) step_world();
    close_player_lap(64);
    ASSERT_TRUE(demo_is_recording());
    int32_t lap_start = race_state.current_tick;
    for (int32_t t = 0; t < 256; t++) step_world();
    close_player_lap(256);
    // The recording of the lap is kept as the ghost and raced against at once.
    std::string ghost = read_file(base + "/Vantrel/rabbithill/fastlap.vtdemo");
    ASSERT_NE(ghost, "<none>");
    EXPECT_EQ(ghost.substr(0, 5), "VT06 ");
    EXPECT_EQ(read_file(base + "/Vantrel/rabbithill/lastlap.vtdemo"), ghost);
    EXPECT_TRUE(demo_is_recording());
    ASSERT_EQ(playback_rider_count, 1);
    ASSERT_NE(slot_bike[1], nullptr);
    EXPECT_EQ(slot_kind[1], SLOT_PLAYED_BACK);
    EXPECT_EQ(demo_rider_slot[0], 1);
    int32_t line_tick = race_state.current_tick;
    for (int32_t t = 0; t < 32; t++) step_world();
    // The ghost's ride starts the tick after the player crossed the line (when the reader next
    // runs) and goes on every fourth tick, as it was recorded.
    std::vector<int32_t> held;
    for (int32_t i = 0; i < HISTORY_LENGTH; i++)
        if (rider_history.ticks[1][i] > line_tick - 64) held.push_back(rider_history.ticks[1][i]);
    std::sort(held.begin(), held.end());
    ASSERT_GE(held.size(), 8u);
    EXPECT_EQ(held[0], line_tick + 1);
    for (size_t k = 1; k < 8; k++) EXPECT_EQ(held[k] - held[k - 1], 4) << k;
    EXPECT_GE(line_tick, lap_start + 256);
}

// A lap that missed a gate between the line and the line is no lap: neither the best lap nor
// the ghost, however short it was.
TEST_F(DemoTimeTrial, ALapThatSkippedAGateIsNeitherBestLapNorGhost) {
    ASSERT_GT(normal_lap_entry_count, 1);
    restart_race(NULL, 0, 1, 0, 3, 1);
    for (int32_t t = 0; t < 64; t++) step_world();
    close_player_lap(4096);
    for (int32_t t = 0; t < 512; t++) step_world();
    close_player_lap(512);
    ASSERT_EQ(practice_best_lap_ticks, 512);
    std::string ghost = read_file(base + "/Vantrel/rabbithill/fastlap.vtdemo");
    ASSERT_NE(ghost, "<none>");
    // Every gate but the lap's ends can be the one skipped.
    int32_t f = first_lap_entry_count, n = normal_lap_entry_count;
    for (int32_t skipped : {f, f + n / 2, f + n - 2}) {
        for (int32_t t = 0; t < 128; t++) step_world();
        close_player_lap(128, skipped);
        EXPECT_EQ(practice_last_lap_ticks, 0) << skipped;
        EXPECT_EQ(practice_best_lap_ticks, 512) << skipped;
        EXPECT_EQ(read_file(base + "/Vantrel/rabbithill/fastlap.vtdemo"), ghost) << skipped;
    }
    // The same short lap through every gate is the best and the ghost.
    for (int32_t t = 0; t < 128; t++) step_world();
    close_player_lap(128);
    EXPECT_EQ(practice_best_lap_ticks, 128);
    EXPECT_NE(read_file(base + "/Vantrel/rabbithill/fastlap.vtdemo"), ghost);
}

// A new ghost starts with an empty history: the old ghost's states, read ahead past the line,
// would otherwise be replayed between the new lap's.
TEST_F(DemoTimeTrial, ANewGhostHoldsOnlyItsOwnLapsStates) {
    restart_race(NULL, 0, 1, 0, 3, 1);
    for (int32_t t = 0; t < 64; t++) step_world();
    close_player_lap(64);
    for (int32_t t = 0; t < 256; t++) step_world();
    close_player_lap(256);
    // The first ghost rides and its reader fills the history ahead of the clock.
    for (int32_t t = 0; t < 200; t++) step_world();
    ASSERT_FALSE(ghost_history_ticks().empty());
    close_player_lap(200);
    ASSERT_NE(slot_bike[1], nullptr);
    EXPECT_TRUE(ghost_history_ticks().empty());
    // What the reader then brings is the new lap alone: one recording's even spacing.
    for (int32_t t = 0; t < 32; t++) step_world();
    std::vector<int32_t> held = ghost_history_ticks();
    ASSERT_GE(held.size(), 8u);
    for (size_t k = 1; k < 8; k++) EXPECT_EQ(held[k] - held[k - 1], 4) << k;
}

} // namespace
