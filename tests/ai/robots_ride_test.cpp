// The race reaches its robots through the hooks the AI fills: without them the race still runs
// and its robots stand where the gate dropped them, with them they ride off along their line.
// Either way every rider stays on the ground.
#include <math.h>
#include <stdio.h>

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "tests/race/race_test_support.h"

namespace {

class RobotHooks : public LoadedTrackTest {
  protected:
    // One line for the first section: from behind the grid straight down to the first gate, at
    // 20 ft/s on the ground; the other entries have none.
    void write_grid_line(int32_t entries) {
        std::string text = "ct03 " + std::to_string(entries) + "\n1\n";
        text += "56 100 200 0 1000000 1000000 0 0 0\n";
        for (int32_t i = 0; i < 56; i++) {
            char point[96];
            snprintf(point, sizeof point, "[106.000000 1.000000 %f] 20.000000 0.000000\n",
                     170.0 - 2.0 * i);
            text += point;
        }
        for (int32_t e = 1; e < entries; e++) text += "0\n";
        write_track_file("lines_amateur", text);
    }
};

TEST_F(RobotHooks, RobotsRideOnlyWithTheAiHooksAndStayOnTheGround) {
    const RaceAiHooks installed = race_ai_hooks;
    ASSERT_NE(installed.drive, nullptr);
    write_track_file("timing_gates", two_spots);
    ASSERT_EQ(load(), 1);
    write_grid_line(autopilot_entry_count);
    time_trial_mode = 0;
    for (int with_ai : {1, 0}) {
        race_ai_hooks = with_ai ? installed : RaceAiHooks{};
        ride_past_the_start(3);
        if (HasFatalFailure()) break;
        for (int32_t slot = 0; slot < 3; slot++) {
            // The flat ground stands at 1 ft. Upright the frame rides about 1.7 ft above it, and
            // a robot without its AI (no foot down) tips over, which still leaves it 0.65 ft up.
            const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[slot]));
            EXPECT_GT(p[1], 1.5) << "slot " << slot << " with_ai " << with_ai;
            EXPECT_LT(p[1], 4.0) << "slot " << slot << " with_ai " << with_ai;
        }
        // The front-row robot has the way to its line clear (the second row's stands behind
        // the player, who does not move).
        const dReal* v = dBodyGetLinearVel(bike_get_frame_body(slot_bike[1]));
        double speed = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[1]));
        if (with_ai) {
            EXPECT_GT(speed, 5.0);
            EXPECT_LT(p[2], 130.0); // well on its way from the grid at z 154 to the gate at 100
        } else {
            EXPECT_LT(speed, 1.0);
        }
    }
    race_ai_hooks = installed;
}

} // namespace
