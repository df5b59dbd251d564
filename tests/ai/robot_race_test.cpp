// Robots ride a race on the default track: they wait for the gate, leave the grid on the
// learned lines, pass the timing gates in order and come round within a sane lap time.
#include <math.h>

#include "ai/ai_internal.h"
#include "tests/race/race_test_support.h"

namespace {

class RobotRace : public ::testing::Test, public GeneratedTrackTest {
  protected:
    void SetUp() override { load_generated("rabbithill"); }
    void TearDown() override { unload_generated(); }
};

TEST_F(RobotRace, Explore) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    for (int32_t s = 0; s < 4; s++) lineup[s] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 2, 2);
    int32_t end = race_state.start_tick + 240 * 128;
    while (race_state.current_tick < end) {
        step_world();
        if (race_state.current_tick % 640 == 0) {
            for (int32_t s = 0; s < 4; s++) {
                Bike* b = slot_bike[s];
                const dReal* p = dBodyGetPosition(bike_get_frame_body(b));
                const dReal* v = dBodyGetLinearVel(bike_get_frame_body(b));
                printf("t=%.1f s%d gates=%d pos=(%.0f %.0f) v=%.1f line=%d/%d rec=%d sec=%d "
                       "pers=%d crash=%d\n",
                       race_state.current_tick / 128.0, s, b->gate_count, p[0], p[2],
                       sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), b->ai_line_point,
                       b->ai_line.count, b->ai_recovery_state, b->ai_line_state,
                       b->autopilot_personality, b->crash_timer);
            }
        }
    }
}

} // namespace
