// The race reaches its robots through the hooks the AI fills: without them the race still runs
// and its robots stand where the gate dropped them, with them they ride off.
#include <math.h>

#include "ai/ai.h"
#include "tests/race/race_test_support.h"

namespace {

class RobotHooks : public LoadedTrackTest {};

TEST_F(RobotHooks, RobotsRideOnlyWithTheAiHooks) {
    const RaceAiHooks installed = race_ai_hooks;
    ASSERT_NE(installed.drive, nullptr);
    write_track_file("timing_gates", two_spots);
    ASSERT_EQ(load(), 1);
    time_trial_mode = 0;
    for (int with_ai : {1, 0}) {
        race_ai_hooks = with_ai ? installed : RaceAiHooks{};
        ride_past_the_start(3);
        if (HasFatalFailure()) break;
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[2]));
        const dReal* v = dBodyGetLinearVel(bike_get_frame_body(slot_bike[2]));
        double speed = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (with_ai)
            EXPECT_GT(speed, 5.0) << p[0] << " " << p[2];
        else
            EXPECT_LT(speed, 1.0) << p[0] << " " << p[2];
    }
    race_ai_hooks = installed;
}

} // namespace
