// The race restart: who rides each slot of a line-up, where the riders stand, the race clock.
#include <math.h>

#include <algorithm>
#include <set>

#include "race_test_support.h"

namespace {

// Three spots facing -z (heading 0) on the 512 ft field, and a course of three gates.
const char three_spots[] = "startinggate:\n"
                           "[100 0 150] 0\n"
                           "[104 0 150] 0\n"
                           "[108 0 150] 0\n"
                           "checkpoints:\n"
                           "10 [104 1 100] [0 0 -1]\n"
                           "10 [150 1 60] [1 0 0]\n"
                           "10 [104 1 200] [0 0 1]\n"
                           "firstlap: 0 1 2\n"
                           "normallap: 0 1 2\n";

// Fixture with the three-spot course above loaded afresh for each test and an all-zero line-up,
// which asks for no riders. Tests fill in slots, call restart() and read the results from global
// tables such as slot_bike, slot_kind and race_state.
class Restart : public LoadedTrackTest {
  protected:
    LineupEntry lineup[RIDER_SLOTS] = {};

    void SetUp() override {
        // The base set-up makes the track folder, terrain files and physics world but loads no
        // track, so the gate file can still be written before load().
        LoadedTrackTest::SetUp();
        write_track_file("timing_gates", three_spots);
        ASSERT_EQ(load(), 1);
    }
    // Entries may be NULL, which the time trial test uses. The race length goes in ticks, 128 to
    // the second; with 0 the laps alone set the length.
    void restart(const LineupEntry* entries, int32_t race_ticks = 0, int32_t laps = 3) {
        restart_race(entries, 0, 0, race_ticks, laps, 1);
    }
    const char* number(int32_t slot) { return bike_get_rider_number(slot_bike[slot]); }
    const char* model(int32_t slot) { return bike_get_model_name(slot_bike[slot]); }
    // A slot counts as ridden when it holds a bike; slot_kind alone doesn't tell, since an empty
    // slot has a kind too.
    int32_t riders() {
        int32_t n = 0;
        for (int32_t s = 0; s < RIDER_SLOTS; s++) n += slot_bike[s] != nullptr;
        return n;
    }
    // Where the frame of a bike placed at (x, z) facing heading stands, from its design pose.
    void expect_frame_at(int32_t slot, float x, float z, float heading) {
        const float* f = slot_bike[slot]->definition.frame_position;
        // Turns the design offset f about the vertical axis. At heading 0 it is added as it is; at
        // -pi/2 the cosine is 0 and the sine -1, so ex = x - f[2] and ez = z + f[0]: the front, on
        // the -z side, comes to point along +x.
        float ex = x + f[0] * cosf(heading) + f[2] * sinf(heading);
        float ez = z - f[0] * sinf(heading) + f[2] * cosf(heading);
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[slot]));
        EXPECT_NEAR(p[0], ex, 1e-4) << slot;
        EXPECT_NEAR(p[2], ez, 1e-4) << slot;
    }
};

TEST_F(Restart, EmptyLineUpGetsOneRobotInSlotZero) {
    // A leftover value far from any rider shows that the restart sets the followed slot itself.
    followed_slot = 77;
    restart(lineup);
    EXPECT_EQ(riders(), 1);
    ASSERT_NE(slot_bike[0], nullptr);
    EXPECT_EQ(slot_kind[0], SLOT_ROBOT);
    EXPECT_STREQ(slot_rider_name[0], "Roborider");
    // No rider of its own to follow: the cameras take the leader of the standings.
    EXPECT_EQ(followed_slot, 0);
    EXPECT_EQ(time_trial_mode, 0);
}

TEST_F(Restart, OnlyTheFirstPlayerCounts) {
    // The player rides what the bike setup pages chose.
    ASSERT_TRUE(ui_choice_set_by_name(&bike_setup.bike, "250uxf(2017)"));
    ui_text_field_set(&bike_setup.name, "Ann Rider");
    ui_text_field_set(&bike_setup.number, "42");
    const char* gear[] = {"default", "green"};
    const char* gear_paths[] = {NULL, "@rider_body-green.png"};
    bike_setup_set_picture_list(BIKE_PICTURE_GEAR, gear, gear_paths, 2);
    bike_setup.rider_texture.selected = 1;
    lineup[3] = LINEUP_PLAYER;
    lineup[7] = LINEUP_PLAYER;
    lineup[9] = 6; // not a line-up value
    restart(lineup);
    EXPECT_EQ(riders(), 1);
    EXPECT_EQ(slot_kind[3], SLOT_PLAYER);
    EXPECT_EQ(followed_slot, 3);
    EXPECT_EQ(slot_bike[7], nullptr);
    EXPECT_EQ(slot_kind[7], SLOT_PLAYED_BACK);
    EXPECT_STREQ(number(3), "42");
    EXPECT_STREQ(model(3), "250uxf(2017)");
    EXPECT_STREQ(slot_rider_name[3], "Ann Rider");
    RiderDescription player = {};
    shell_player_description(&player);
    EXPECT_STREQ(player.rider_texture, "@rider_body-green.png");
    EXPECT_EQ(player.helmet_texture, nullptr); // "default"
    // bike_setup is global, so the choices made here would otherwise carry over into later tests.
    bike_setup_reset();
}

struct NumberedCase {
    // 1000 plus the number of the robot wanted: 1050 asks for robot 50 and 1150 for robot 150.
    LineupEntry value;
    const char* number;
    const char* model; // NULL: whatever robot the cursor holds
};

TEST_F(Restart, NumberedRobotsTakeTheirRosterEntry) {
    const NumberedCase cases[] = {
        {1050, "50", "lmz250(2008)"},
        {1020, "20", "zv125"},
        {1099, "99", "lmz250(2008)"},
        {1150, "150", NULL},
    };
    for (const NumberedCase& c : cases) {
        lineup[0] = c.value;
        restart(lineup);
        ASSERT_NE(slot_bike[0], nullptr) << c.value;
        EXPECT_STREQ(number(0), c.number) << c.value;
        if (c.model) {
            EXPECT_STREQ(model(0), c.model) << c.value;
        }
    }
    lineup[0] = 1050;
    restart(lineup);
    EXPECT_STREQ(bike_get_rider_texture_name(slot_bike[0]), "@rider_body-alt3.png");
    EXPECT_STREQ(bike_get_head_texture_name(slot_bike[0]), "@rider_head-alt2.png");
}

TEST_F(Restart, ClassRequestsFallBackToTheCursorRobot) {
    // Twenty robots ride a 125; the twenty-first asking for one gets whatever is next.
    for (int32_t s = 0; s < 21; s++) lineup[s] = LINEUP_ROBOT_125;
    lineup[21] = LINEUP_ROBOT_250;
    restart(lineup);
    for (int32_t s = 0; s < 20; s++) EXPECT_NE(strstr(model(s), "125"), nullptr) << s;
    EXPECT_EQ(strstr(model(20), "125"), nullptr);
    EXPECT_NE(strstr(model(21), "250"), nullptr);
}

TEST_F(Restart, RosterRunsOutAfterEightyRobots) {
    for (int32_t s = 0; s < RIDER_SLOTS; s++) lineup[s] = LINEUP_ROBOT;
    restart(lineup);
    EXPECT_EQ(riders(), ROBOT_ROSTER_SIZE);
    EXPECT_NE(slot_bike[79], nullptr);
    EXPECT_EQ(slot_bike[80], nullptr);
    // Every robot once.
    std::vector<std::string> numbers;
    for (int32_t s = 0; s < ROBOT_ROSTER_SIZE; s++) numbers.push_back(number(s));
    // std::unique only drops neighbouring equals, so the numbers are sorted first; it then returns
    // the end only if no number occurs twice.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

TEST_F(Restart, RidersStandInRowsBehindTheSpots) {
    for (int32_t s = 0; s < 7; s++) lineup[s] = LINEUP_ROBOT;
    restart(lineup);
    // Slot 4 is in the second row behind spot 1: 10 x (1 + 0.0625) ft back.
    float x, z, heading;
    grid_place(4, &x, &z, &heading);
    EXPECT_FLOAT_EQ(x, 104.0f);
    EXPECT_FLOAT_EQ(z, 150.0f + 10.625f);
    grid_place(0, &x, &z, &heading);
    // Even the front row stands back from its spot, by 10 x 0.0625 = 0.625 ft; back is +z, as the
    // spots face -z.
    EXPECT_FLOAT_EQ(z, 150.625f);
    for (int32_t s = 0; s < 7; s++) {
        grid_place(s, &x, &z, &heading);
        expect_frame_at(s, x, z, heading);
    }
}

TEST_F(Restart, WithoutAStartingGateRidersLineUpFromTheMiddle) {
    // Set-up has already loaded the three spots, so that track must go before one with an empty
    // gate file is loaded.
    free_track();
    write_track_file("timing_gates", "");
    ASSERT_EQ(load(), 1);
    // Slot 1 stays empty, yet slot 2 still stands 10 ft from the middle: the place follows from
    // the slot and not from the number of riders.
    lineup[0] = lineup[2] = LINEUP_ROBOT;
    restart(lineup);
    float x, z, heading;
    grid_place(2, &x, &z, &heading);
    EXPECT_FLOAT_EQ(x, 256.0f + 10.0f);
    EXPECT_FLOAT_EQ(z, 256.0f);
    EXPECT_EQ(heading, 0.0f);
    expect_frame_at(2, x, z, 0.0f);
}

TEST_F(Restart, StartTickLiesThirteenToFifteenSecondsIn) {
    lineup[0] = LINEUP_ROBOT;
    std::set<int32_t> seen;
    for (int32_t seed = 0; seed < 60; seed++) {
        race_state.current_tick = seed * 977;
        restart(lineup);
        // At 128 ticks a second 13 s is tick 1664 and 15 s is tick 1920, which is itself left out,
        // so there are 256 possible start ticks.
        EXPECT_GE(race_state.start_tick, 1664);
        EXPECT_LE(race_state.start_tick, 1919);
        EXPECT_EQ(race_state.current_tick, 0);
        seen.insert(race_state.start_tick);
        int32_t first = race_state.start_tick;
        // The restart has set the clock back to 0, so the seed has to be put in again to repeat
        // the draw.
        race_state.current_tick = seed * 977;
        restart(lineup);
        EXPECT_EQ(race_state.start_tick, first) << "the clock seeds the draw";
    }
    EXPECT_GT(seen.size(), 30u);
}

TEST_F(Restart, RaceLengthSetsTheLapsToRide) {
    lineup[0] = LINEUP_ROBOT;
    restart(lineup, 0, 5);
    EXPECT_EQ(race_state.finishing_lap, 5);
    EXPECT_EQ(race_state.halfway_lap, 3);
    EXPECT_EQ(race_state.five_seconds, 640);
    restart(lineup, 10 * 60 * 128, 2);
    EXPECT_EQ(race_state.race_ticks, 10 * 60 * 128);
    // A timed race can't know its last lap yet; the 2 laps asked for are kept in race_state.laps.
    EXPECT_EQ(race_state.finishing_lap, RACE_LAP_UNSET);
    EXPECT_EQ(race_state.halfway_lap, RACE_LAP_UNSET);
    EXPECT_EQ(race_state.laps, 2);
    for (int32_t i = 0; i < starting_spot_count; i++) {
        EXPECT_EQ(gate_arm[i], 1.0f);
        EXPECT_EQ(gate_arm_speed[i], 0.0f);
    }
}

TEST_F(Restart, TimeTrialPutsThePlayerBeforeTheFinish) {
    // A NULL line-up selects the time trial, whose clock starts at 300 s, tick 38400.
    restart(NULL, 0, 1000);
    EXPECT_EQ(time_trial_mode, 1);
    EXPECT_EQ(riders(), 1);
    EXPECT_EQ(slot_kind[0], SLOT_PLAYER);
    EXPECT_EQ(race_state.current_tick, 300 * 128);
    // Two entries before the end of the first lap: the next gate is the finish.
    EXPECT_EQ(bike_get_gate_count(slot_bike[0]), 1);
    // At gate 1, facing the way it is passed (+x).
    expect_frame_at(0, 150.0f, 60.0f, atan2f(-1.0f, -0.0f));
}

TEST_F(Restart, FreeRaceTakesEverythingDown) {
    lineup[0] = LINEUP_PLAYER;
    restart(lineup);
    free_race();
    EXPECT_EQ(riders(), 0);
    // With track_folder null the fixture's teardown skips its own free_track().
    EXPECT_EQ(track_folder, nullptr);
    EXPECT_EQ(physics_world, nullptr);
    EXPECT_EQ(current_terrain->heights, nullptr);
    // The fixture's teardown takes a world and a group down again.
    physics_world = dWorldCreate();
    contact_joint_group = dJointGroupCreate(0);
}

} // namespace
