// A scripted rider rides the first two laps of the default track, headless, through every gate
// of the lap sequence in order; no number of the race or the bike breaks on the way. (The
// passage is judged here as the gate test does: the front wheel within the gate's reach and
// past its line.)
#include <math.h>

#include "race_test_support.h"

namespace {

class ScriptedLap : public ::testing::Test, public GeneratedTrackTest {
  protected:
    void SetUp() override { load_generated("rabbithill"); }
    void TearDown() override {
        bike_setup_reset();
        unload_generated();
    }
};

// The front wheel is past a gate: within its reach and on the far side of its line.
int passed(const Bike* bike, const TimingGate* gate) {
    const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
    double dx = p[0] - gate->x, dz = p[2] - gate->z;
    return dx * dx + dz * dz <= (double)gate->radius * gate->radius &&
           dx * gate->direction[0] + dz * gate->direction[2] >= 0;
}

// Heads for the gate (its centre, or a point past it along its direction) at a steady speed.
void ride_toward(Bike* bike, const TimingGate* gate) {
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    const dReal* r = dBodyGetRotation(bike_get_frame_body(bike));
    // The bike faces its -z axis.
    double fx = -r[2], fz = -r[10];
    double tx = gate->x + 8.0 * gate->direction[0] - p[0];
    double tz = gate->z + 8.0 * gate->direction[2] - p[2];
    double error = atan2(fx * tz - fz * tx, fx * tx + fz * tz); // positive: target to the left
    // At riding speed a bike turns by countersteering: bars left to go right.
    float steer = (float)(1.5 * error);
    bike_set_steer(bike, steer < -1 ? -1 : (steer > 1 ? 1 : steer));
    const dReal* v = dBodyGetLinearVel(bike_get_frame_body(bike));
    float speed = (float)sqrt(v[0] * v[0] + v[2] * v[2]);
    // Full throttle from a crawl: the climb before gate 28 stops a bike that is slowed there.
    bike_set_throttle(bike, speed < 12.0f ? 1.0f : speed < 28.0f ? 0.6f : 0.0f);
    bike_set_front_brake(bike, speed > 36.0f ? 0.4f : 0.0f);
    bike_set_clutch(bike, 1.0f);
    bike_shift(bike, 0);
}

TEST_F(ScriptedLap, FirstAndSecondLapThroughEveryGate) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    lineup[0] = LINEUP_PLAYER;
    // The restart applies the player's setup; the script steers for the suspension it was
    // tuned on, the bike's own (shock clickers 50, oil level 0): with the setup's firmer shock
    // this simple rider stalls against the course before gate 28.
    bike_setup.shock_compression_adjustment.value = 50;
    bike_setup.shock_rebound_adjustment.value = 50;
    bike_setup.fork_oil_level_adjustment.value = 0;
    restart_race(lineup, 0, 0, 0, 3, 1);
    Bike* bike = slot_bike[0];
    ASSERT_NE(bike, nullptr);
    // The bike setup's defaults for the riding aids (the setup pages apply them in the game).
    bike_set_arcade(bike, 1);
    bike_set_auto_shift(bike, 1);
    bike_set_auto_dab(bike, 1);
    bike_set_auto_align(bike, 1);
    bike_set_front_antilock(bike, 1);
    while (race_state.current_tick <= race_state.start_tick) step_world();
    int32_t position = 0;
    int32_t limit = race_state.current_tick + 128 * 600;
    int32_t laps_end = first_lap_entry_count + normal_lap_entry_count;
    while (position < laps_end && race_state.current_tick < limit) {
        const TimingGate* gate = &timing_gates[gate_for_gate_count(position)];
        ride_toward(bike, gate);
        step_world();
        if (passed(bike, gate)) position++;
        const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
        ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
            << "tick " << race_state.current_tick;
    }
    EXPECT_EQ(position, laps_end) << "stuck before gate " << gate_for_gate_count(position)
                                  << " after "
                                  << (race_state.current_tick - race_state.start_tick) / 128
                                  << " s";
    EXPECT_EQ(laps_for_gate_count(position), 2);
    expect_bikes_finite(1);
}

} // namespace
