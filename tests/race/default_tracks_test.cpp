// The generated default tracks load headless with every object file, and a race on them starts
// and steps: the gate drops and the riders ride on without a broken number.
#include <math.h>

#include "race_test_support.h"

namespace {

class DefaultTrack : public ::testing::TestWithParam<const char*>, public GeneratedTrackTest {
  protected:
    void SetUp() override { load_generated(GetParam()); }
    void TearDown() override { unload_generated(); }
};

TEST_P(DefaultTrack, EveryObjectFileLoads) {
    ASSERT_GE(starting_spot_count, 40);
    for (int32_t i = 0; i < starting_spot_count; i++) {
        const Statue* gate = statue_at(starting_spots[i].gate_statue);
        ASSERT_NE(gate->shape, nullptr) << i;
        // Lying flat from its hinge toward the rider until the race stands it up.
        for (int32_t k = 0; k < gate->shape->sphere_count; k++) {
            EXPECT_LT(gate->shape->spheres[k].centre[1], 0.5f);
            EXPECT_GT(gate->shape->spheres[k].centre[2], 0.0f);
        }
    }
    ASSERT_GE(timing_gate_count, 8);
    EXPECT_EQ(gate_sequence[first_lap_entry_count - 1], 0) << "the first lap ends at the finish";
    EXPECT_EQ(gate_sequence[first_lap_entry_count + normal_lap_entry_count - 1], 0);
    EXPECT_EQ(normal_lap_entry_count, timing_gate_count - 1)
        << "every lap gate once, the chute's not";
    for (int32_t g = 0; g < timing_gate_count; g++) EXPECT_GE(gate_camera[g], 0) << g;
    EXPECT_GT(track_cameras.count, 0);
    EXPECT_GT(statue_list.count - first_editable_statue, 10);
    for (int32_t i = first_editable_statue; i < statue_list.count; i++) {
        if (statue_at(i)->shape_name) {
            EXPECT_NE(statue_at(i)->shape, nullptr) << i;
        }
    }
    EXPECT_GT(billboard_list.count - first_editable_billboard, 10);
    EXPECT_GE(flaggers.starter_billboard, 0);
    EXPECT_GE(flaggers.finish_billboard, 0);
    float length = sqrtf(lighting.sun_vector[0] * lighting.sun_vector[0] +
                         lighting.sun_vector[1] * lighting.sun_vector[1] +
                         lighting.sun_vector[2] * lighting.sun_vector[2]);
    EXPECT_NEAR(length, 1.0f, 1e-5);
    EXPECT_GT(lighting.sun_vector[1], 0.3f);
    ASSERT_EQ(lens_flares.count, 1);
    EXPECT_EQ(((const LensFlare*)lens_flares.data)->element_count, 3);
}

// The whole first row stands in front of its gate, facing the way the gate is passed; then
// the race runs through the gate drop. (A scripted lap through every gate waits for the
// bike's own step: until then the bikes take no forces but gravity.)
TEST_P(DefaultTrack, RaceStartsAndStepsHeadless) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    for (int32_t s = 0; s < 40; s++) lineup[s] = s ? LINEUP_ROBOT : LINEUP_PLAYER;
    restart_race(lineup, 0, 0, 0, 3, 1);
    EXPECT_EQ(followed_slot, 0);
    for (int32_t s = 0; s < starting_spot_count && s < 40; s++) {
        ASSERT_NE(slot_bike[s], nullptr) << s;
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[s]));
        const StartingSpot& spot = starting_spots[s];
        EXPECT_LT(hypot(p[0] - spot.x, p[2] - spot.z), 6.0) << s;
    }
    ride_past_the_start(40);
}

INSTANTIATE_TEST_SUITE_P(Generated, DefaultTrack, ::testing::Values("rabbithill", "flattest"));

} // namespace
