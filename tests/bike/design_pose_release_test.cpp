// A bike let go at rest in its design pose: every joint reads 0 there, and the physics step
// must still solve the whole bike, whatever else pushes inside it.
#include <gtest/gtest.h>
#include <stdarg.h>

#include "bike_fixture.h"

namespace {

int solver_messages;
void count_message(int, const char*, va_list) {
    solver_messages++;
}

class DesignPoseRelease : public BikeTest {
  protected:
    void TearDown() override {
        dSetMessageHandler(NULL);
        BikeTest::TearDown();
    }
};

// Seated with both brakes on, as a robot waits behind the gate: the seat spring pulls the rider
// 0.375 ft down at once while the fork and swingarm rest fully extended with no force across
// them. With the stops met exactly, the solver found no step, left the island without forces
// and the bike fell as one rigid body, the rider never moving.
TEST_F(DesignPoseRelease, SeatedRiderSettlesWithTheWholeBikeSolved) {
    for (float sit : {0.0f, 1.0f}) {
        Bike* bike = make_bike();
        bike_set_sit(bike, sit);
        bike_set_front_brake(bike, 1);
        bike_set_rear_brake(bike, 1);
        race_state.current_tick = 0;
        solver_messages = 0;
        dSetMessageHandler(count_message);
        const dReal* rider = dBodyGetPosition(bike->bodies[BIKE_RIDER]);
        const dReal* frame = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
        double start = rider[1] - frame[1];
        for (int32_t tick = 0; tick < 16; tick++) {
            bike_step(bike);
            dWorldStep(physics_world, bike_tick_length);
            dJointGroupEmpty(contact_joint_group);
            race_state.current_tick++;
        }
        EXPECT_EQ(solver_messages, 0) << "sit " << sit;
        double settled = rider[1] - frame[1];
        if (sit == 1)
            EXPECT_LT(settled, start - 0.05) << "the seated rider moved down into the seat";
        else
            EXPECT_NEAR(settled, start, 0.2);
        bike_free(bike);
        bikes.pop_back();
    }
}

} // namespace
