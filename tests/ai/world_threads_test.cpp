// The same race on any number of worker threads: after a minute of racing a field of robots
// on the default track, every body is bit for bit the same on 1, 2, 4 and 8 threads (the
// digest shows any difference in any body).
#include <string.h>

#include <string>

#include "ai/ai.h"
#include "tests/race/race_test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build runs several times slower: the start and the first turn only.
const int32_t SECONDS_OF_RACING = 8;
#else
const int32_t SECONDS_OF_RACING = 60;
#endif
const int32_t ROBOTS = 40;

class WorldThreads : public ::testing::Test, public GeneratedTrackTest {
  protected:
    void SetUp() override { load_generated("rabbithill"); }
    void TearDown() override {
        kobl_workers_start(0);
        unload_generated();
    }
};

std::string hex(const uint8_t digest[20]) {
    std::string text;
    char pair[3];
    for (int i = 0; i < 20; i++) {
        snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// A restart with ROBOTS robots raced to the given seconds after the start on that many
// threads: the digest of every body.
std::string race_on(int32_t threads) {
    kobl_workers_start(threads);
    EXPECT_EQ(kobl_workers_count(), threads);
    // Every race starts alike: the same shuffle of the roster (seeded from the clock) and the
    // track's own lines, none learnt in an earlier race.
    race_state.current_tick = 0;
    loaded_lines_skill = -1;
    autopilot_clear_lines();
    LineupEntry lineup[RIDER_SLOTS] = {};
    for (int32_t s = 0; s < ROBOTS; s++) lineup[s] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 3, 1);
    EXPECT_NE(slot_bike[ROBOTS - 1], nullptr);
    dReal grid[ROBOTS][3];
    for (int32_t s = 0; s < ROBOTS; s++)
        memcpy(grid[s], dBodyGetPosition(bike_get_frame_body(slot_bike[s])), sizeof grid[s]);
    int32_t end = race_state.start_tick + SECONDS_OF_RACING * 128;
    while (race_state.current_tick < end) step_world();
    expect_bikes_finite(ROBOTS);
    // The riders did race: most are well away from their places on the grid.
    int32_t away = 0;
    for (int32_t s = 0; s < ROBOTS; s++) {
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[s]));
        double dx = p[0] - grid[s][0], dz = p[2] - grid[s][2];
        if (dx * dx + dz * dz > 40.0 * 40.0) away++;
    }
    EXPECT_GT(away, ROBOTS / 2);
    uint8_t digest[20];
    race_bodies_digest(digest);
    return hex(digest);
}

TEST_F(WorldThreads, RaceIsBitIdenticalOnAnyThreadCount) {
    std::string serial = race_on(1);
    for (int32_t threads : {2, 4, 8}) EXPECT_EQ(race_on(threads), serial) << threads << " threads";
}

} // namespace
