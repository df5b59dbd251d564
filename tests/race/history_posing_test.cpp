// Posing a played-back rider from a recorded history: the player's ride of a headless race on a
// default track is packed every fourth tick, copied into a played-back slot and replayed there.
#include <math.h>

#include <vector>

#include "race_test_support.h"

namespace {

struct FramePose {
    double x, y, z;
};

FramePose frame_pose(const Bike* bike) {
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    return {p[0], p[1], p[2]};
}

double gap(const FramePose& a, const FramePose& b) {
    return sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class HistoryPosing : public ::testing::Test, public GeneratedTrackTest {
  protected:
    std::vector<FramePose> ridden; // the rider's frame at every tick from first_tick on
    int32_t first_tick = 0;
    int32_t last_recorded = 0;

    void SetUp() override {
        load_generated("rabbithill");
        time_trial_mode = 0;
    }
    void TearDown() override {
        bike_setup_reset();
        unload_generated();
    }
    // The player alone from the gate drop: two seconds of his ride, throttle open and a turn, its
    // state packed into its own history every fourth tick.
    void record_player_ride() {
        LineupEntry lineup[RIDER_SLOTS] = {};
        lineup[0] = LINEUP_PLAYER;
        restart_race(lineup, 0, 0, 0, 3, 1);
        ASSERT_NE(slot_bike[0], nullptr);
        ASSERT_EQ(rider_history_newest_tick(0), -1); // the restart cleared the rings
        while (race_state.current_tick < race_state.start_tick) step_world();
        first_tick = race_state.current_tick;
        Bike* rider = slot_bike[0];
        bike_set_clutch(rider, 1.0f);
        for (int32_t n = 0; n <= 2 * 128; n++) {
            bike_set_throttle(rider, 0.7f);
            bike_set_steer(rider, n < 128 ? 0.0f : 0.3f);
            add_simulated_riders_to_history(0);
            ridden.push_back(frame_pose(rider));
            // The packing spans the field: a rider off it could not be replayed.
            ASSERT_GT(ridden.back().y, current_terrain->min_height);
            last_recorded = race_state.current_tick;
            step_world();
        }
        EXPECT_EQ(rider_history_newest_tick(0), last_recorded / 4 * 4);
        EXPECT_GT(gap(ridden.front(), ridden.back()), 5.0) << "the rider should have ridden off";
    }
    // A played-back rider in slot 2 of the same model, his history the rider's moved on
    // by offset ticks.
    Bike* replay_into_slot_2(int32_t offset) {
        Bike* bike = bike_create(bike_get_model_name(slot_bike[0]), 2, "2", NULL, NULL, NULL, NULL);
        bike_disable_physics(bike);
        slot_bike[2] = bike;
        slot_kind[2] = SLOT_PLAYED_BACK;
        clear_rider_history(2);
        for (int32_t i = 0; i < HISTORY_LENGTH; i++)
            if (rider_history.ticks[0][i] >= 0)
                add_state_to_history(2, &rider_history.states[0][i],
                                     rider_history.ticks[0][i] + offset);
        return bike;
    }
    FramePose ridden_at(int32_t tick) const { return ridden[(size_t)(tick - first_tick)]; }
};

TEST_F(HistoryPosing, ReplayedRiderFollowsTheRecordedRide) {
    record_player_ride();
    Bike* bike = replay_into_slot_2(0);
    // 65 entries four ticks apart fit in the ring: posing between them stays on the ride.
    for (int32_t t = first_tick; t <= last_recorded; t++) {
        set_rider_from_history(2, t);
        ASSERT_LT(gap(frame_pose(bike), ridden_at(t)), 0.25) << "tick " << t - first_tick;
    }
    // At exactly a recorded tick the rider stands where the player stood, up to the packing.
    set_rider_from_history(2, first_tick + 40);
    EXPECT_LT(gap(frame_pose(bike), ridden_at(first_tick + 40)), 0.01);
    // Before the oldest entry the oldest is shown.
    set_rider_from_history(2, first_tick - 300);
    EXPECT_LT(gap(frame_pose(bike), ridden_at(first_tick)), 0.01);
}

TEST_F(HistoryPosing, DriedUpHistoryCarriesTheRiderOnForHalfASecond) {
    record_player_ride();
    Bike* bike = replay_into_slot_2(0);
    int32_t newest = rider_history_newest_tick(2);
    set_rider_from_history(2, newest + 64);
    FramePose carried = frame_pose(bike);
    set_rider_from_history(2, newest + 2 * 128);
    EXPECT_LT(gap(frame_pose(bike), carried), 1e-6) << "no further than 64 ticks on";
    FramePose last = ridden_at(newest), before = ridden_at(newest - 4);
    // Along the ground only: the posing lifts a bike carried into the ground out of it.
    FramePose expected = {last.x + 16 * (last.x - before.x), carried.y,
                          last.z + 16 * (last.z - before.z)};
    EXPECT_LT(gap(carried, expected), 0.05);
    EXPECT_GT(gap(carried, last), 5.0) << "carried on 64 ticks at riding speed";
}

TEST_F(HistoryPosing, WorldStepPosesPlayedBackRidersAtTheCurrentTick) {
    record_player_ride();
    // The ride replayed from now on: the step poses slot 2 before the clock moves on.
    int32_t offset = race_state.current_tick - first_tick;
    Bike* bike = replay_into_slot_2(offset);
    for (int32_t n = 0; n < 128; n++) {
        int32_t posed_at = race_state.current_tick;
        step_world();
        ASSERT_LT(gap(frame_pose(bike), ridden_at(posed_at - offset)), 0.25) << n;
    }
}

TEST_F(HistoryPosing, EmptyHistoryLeavesTheBikeWhereItIs) {
    Bike* bike = bike_create("zv125", 3, "3", NULL, NULL, NULL, NULL);
    bike_disable_physics(bike);
    bike_move(bike, 20, 5, 30);
    slot_bike[3] = bike;
    slot_kind[3] = SLOT_PLAYED_BACK;
    clear_rider_history(3);
    FramePose before = frame_pose(bike);
    set_rider_from_history(3, 100);
    EXPECT_EQ(gap(frame_pose(bike), before), 0.0);
    set_rider_from_history(RIDER_SLOTS, 100); // no such slot: nothing happens
}

} // namespace
