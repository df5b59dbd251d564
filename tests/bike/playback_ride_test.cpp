// A ride recorded as the rider history records it (a packed state every 4th tick) and played
// back on another bike of another world: placed on every record with the velocity between
// records, and, woken as by a collision, driven back onto the recorded line until it is placed
// again.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "bike/bike_internal.h"
#include "bike/world.h"
#include "ride_harness.h"

namespace {

const int32_t recorded_ticks = 128 * 4;

struct Recording {
    std::vector<PackedRiderState> records; // one every 4th tick, from tick 0
    // The record of every tick: what the history makes of the two around it.
    std::vector<PackedRiderState> targets;
    std::vector<Vec3> positions; // the frame's, every tick
    std::vector<int32_t> gears;
};

void full_throttle(int32_t, int32_t, Bike*, RideControls* c, void*) {
    c->throttle = 1;
    c->clutch = 1;
}

// The played-back bike's own inputs handed back to it: the harness hands every bike its
// controls, and a played-back one's come from its records.
void keep_own_inputs(int32_t, int32_t, Bike* bike, RideControls* c, void*) {
    c->throttle = bike->throttle;
    c->clutch = 1;
    c->front_brake = c->rear_brake = 0;
    c->steer = bike->steer;
    c->sit = bike->sit;
    c->lean = bike->lean;
    c->back_up = 0;
    c->shift = 0;
}

class PlaybackOfARecordedRide : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ride_world_open()) GTEST_SKIP() << "no generated default track";
        Bike* rider = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
        bike_set_auto_shift(rider, 1);
        for (int32_t t = 0; t <= recorded_ticks; t++) {
            PackedRiderState r;
            bike_pack_state(rider, &r);
            ride.targets.push_back(r);
            if (t % 4 == 0) ride.records.push_back(r);
            ride.positions.push_back(v3_from_dreal(dBodyGetPosition(rider->bodies[BIKE_FRAME])));
            ride.gears.push_back(rider->gear);
            ride_tick(full_throttle, NULL);
        }
        ride_world_close();
        ASSERT_TRUE(ride_world_open());
        shown = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z + 40, ride_start_heading);
        bike_disable_physics(shown);
    }
    void TearDown() override {
        if (physics_world) ride_world_close();
    }
    // The history's hand-over at tick t: the record for the tick and the two around it.
    void apply_at(int32_t t) {
        int32_t k = t / 4;
        bike_apply_packed_state(shown, &ride.targets[t], &ride.records[k], &ride.records[k + 1], 4,
                                PACKED_STATE_VERSION);
    }
    float distance_to_record(int32_t t) const {
        Vec3 p = v3_from_dreal(dBodyGetPosition(shown->bodies[BIKE_FRAME]));
        return v3_length(v3_sub(p, ride.positions[t]));
    }

    Recording ride;
    Bike* shown = nullptr;
};

TEST_F(PlaybackOfARecordedRide, PlacedOnEveryRecordWithTheVelocityBetweenThem) {
    ASSERT_GT(ride.positions[recorded_ticks].x - ride.positions[0].x, 50) << "it rode off";
    for (int32_t t = 0; t < recorded_ticks; t += 4) {
        apply_at(t);
        EXPECT_LT(distance_to_record(t), 1e-3) << t;
        Vec3 step = v3_sub(ride.positions[t + 4], ride.positions[t]);
        Vec3 expected = v3_scale(step, 32);
        Vec3 v = v3_from_dreal(dBodyGetLinearVel(shown->bodies[BIKE_FRAME]));
        EXPECT_LT(v3_length(v3_sub(v, expected)), 0.01f) << t;
        EXPECT_EQ(shown->gear, ride.gears[t]) << t;
        EXPECT_EQ(shown->crash_timer, 0);
    }
}

TEST_F(PlaybackOfARecordedRide, AWokenBikeIsDrivenBackOntoItsRecords) {
    const int32_t woken = 128;
    for (int32_t t = 0; t < woken; t += 4) apply_at(t);
    race_state.current_tick = woken;
    bike_wake_on_contact(shown);
    ASSERT_TRUE(bike_is_simulated(shown));
    // Knocked half a foot sideways by the collision.
    bike_move(shown, 0, 0, 0.5);
    float worst = 0;
    int32_t t = woken;
    for (; bike_is_simulated(shown); t++) {
        apply_at(t);
        ride_tick(keep_own_inputs, NULL);
        bike_decay_wake(shown);
        float d = distance_to_record(t + 1);
        worst = d > worst ? d : worst;
        ASSERT_LT(t, woken + 200);
    }
    // Simulated for three quarters of a second: a quarter running free on the record's inputs
    // (drifting off by some feet), then pulled back, close to the line when it is placed again.
    EXPECT_EQ(t - woken, 96);
    EXPECT_LT(worst, 4.0f);
    EXPECT_LT(distance_to_record(t), 1.0f);
    apply_at(t - t % 4);
    EXPECT_LT(distance_to_record(t), 1e-3) << "placed again";
}

} // namespace
