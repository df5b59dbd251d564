// A physics world with bikes made in it: every bike made through the fixture is freed before
// the world goes.
#pragma once

#include <string.h>
#include <vector>

#include "bike/bike.h"
#include "bike/bike_internal.h"
#include "bike/world.h"
#include "core/core.h"
#include "physics_fixture.h"

class BikeTest : public BikePhysicsTest {
  protected:
    void SetUp() override {
        BikePhysicsTest::SetUp();
        memset(&race_state, 0, sizeof race_state);
        race_state.five_seconds = 640;
    }
    void TearDown() override {
        for (Bike* bike : bikes) bike_free(bike);
        bikes.clear();
        BikePhysicsTest::TearDown();
    }

    Bike* make_bike(const char* model = "450uxf(2017)", const char* number = "7") {
        Bike* bike = bike_create(model, 0, number, NULL, NULL, NULL, NULL);
        bikes.push_back(bike);
        return bike;
    }

    // The newest line of the message ring.
    static const char* last_message() {
        return console_ring.lines[(console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES];
    }

    std::vector<Bike*> bikes;
};
