// One rider standing on the default track's start straight at tick 1000, in a fresh world.
#pragma once

#include <gtest/gtest.h>

#include "bike/world.h"
#include "ride_harness.h"

class OneRiderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ride_world_open()) GTEST_SKIP() << "no generated default track";
        bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
        race_state.current_tick = 1000;
    }
    void TearDown() override {
        if (physics_world) ride_world_close();
    }

    Bike* bike = nullptr;
};
