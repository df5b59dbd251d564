// A race recorded to a demo on a default track, headless: the player standing and two robots
// riding off the gate, every state the recorder took kept beside the file for comparison.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "race_test_support.h"
#include "test_settings.h"

using SlotTick = std::pair<int32_t, int32_t>;
using StateBytes = std::vector<uint8_t>;

// Every entry of the slot's history ring by tick.
inline void collect_history(int32_t slot, std::map<SlotTick, StateBytes>* out) {
    for (int32_t i = 0; i < HISTORY_LENGTH; i++) {
        int32_t tick = rider_history.ticks[slot][i];
        if (tick < 0) continue;
        const uint8_t* b = rider_history.states[slot][i].bytes;
        (*out)[{slot, tick}] = StateBytes(b, b + PACKED_STATE_BYTES);
    }
}

class RecordedRaceTest : public ::testing::Test, public GeneratedTrackTest {
  protected:
    static constexpr int32_t RIDERS = 3;
    std::map<SlotTick, StateBytes> recorded; // what the recorder packed, by slot and tick
    int32_t recorded_start_tick = 0;
    int32_t last_recorded_tick = 0;
    TrackList saved_tracks = {};
    char* folders[1] = {(char*)"rabbithill"};
    char* displays[1] = {(char*)"Rabbit Hill"};
    TestIntSetting backups{"demo_backups", 0};

    void SetUp() override {
        load_generated("rabbithill");
        // The demo names its track: the restart rides it only when the track list holds it.
        saved_tracks = track_list;
        track_list = TrackList{folders, displays, 1};
        backups.value = 0;
        time_trial_mode = 0;
        demo_explicit_path = NULL;
    }
    void TearDown() override {
        demo_close_playback();
        demo_stop_recording();
        playback_rider_count = 0;
        track_list = saved_tracks;
        unload_generated();
    }
    std::string user_file(const std::string& name) { return base + "/Vantrel/" + name; }

    // The player and two robots at the restart, the recording open.
    void start_recorded_race() {
        LineupEntry lineup[RIDER_SLOTS] = {};
        lineup[0] = LINEUP_PLAYER;
        lineup[1] = LINEUP_ROBOT;
        lineup[2] = LINEUP_ROBOT;
        restart_race(lineup, 0, 1, 0, 3, 1);
        ASSERT_TRUE(demo_is_recording());
        ASSERT_NE(slot_bike[RIDERS - 1], nullptr);
    }
    // The player and two robots recorded from the restart to seconds after the gate drop.
    void record_race(double seconds_after_start) {
        ASSERT_NO_FATAL_FAILURE(start_recorded_race());
        recorded_start_tick = race_state.start_tick;
        for (int32_t s = 0; s < RIDERS; s++) collect_history(s, &recorded);
        int32_t end = race_state.start_tick + (int32_t)(seconds_after_start * 128);
        while (race_state.current_tick < end) {
            step_world();
            for (int32_t s = 0; s < RIDERS; s++) collect_history(s, &recorded);
        }
        demo_record_tick(1);
        for (int32_t s = 0; s < RIDERS; s++) collect_history(s, &recorded);
        last_recorded_tick = race_state.current_tick;
        demo_stop_recording();
        ASSERT_FALSE(demo_is_recording());
    }
    // The default demo replayed: every slot of an empty line-up takes the next recorded rider.
    void play_default_demo() {
        LineupEntry lineup[RIDER_SLOTS] = {};
        restart_race(lineup, 1, 0, 0, 10, 1);
    }
};
