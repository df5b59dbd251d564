// Riding the default track: speed, shifting, braking, staying upright.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include "bike/bike_internal.h"
#include "race/race.h"
#include "ride_harness.h"

namespace {

class Ride : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ride_world_open()) GTEST_SKIP() << "no generated default track";
    }
    void TearDown() override {
        if (physics_world) ride_world_close();
    }
};

void full_throttle(int32_t, int32_t, Bike*, RideControls* c, void*) {
    c->throttle = 1;
    c->clutch = 1;
}

TEST_F(Ride, Explore) {
    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    bike_set_auto_shift(bike, 1);
    ride_run(128, NULL, NULL);
    for (int s = 0; s < 12; s++) {
        ride_run(64, full_throttle, NULL);
        const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
        printf("t=%.1f x=%.1f y=%.2f z=%.1f v=%.1f gear=%d rpm=%.0f lean=%.3f crash=%d\n",
               race_state.current_tick / 128.0, p[0], p[1], p[2], ride_speed(bike), bike->gear,
               bike_get_rpm(bike), body_lean_angle(bike->bodies[BIKE_FRAME]), bike->crash_timer);
    }
}

} // namespace
