// The wheel body's mass: total, centre exactly on the axle, and a torus-like inertia.
#include <gtest/gtest.h>

#include "physics_fixture.h"

using WheelMass = BikePhysicsTest;

TEST_F(WheelMass, CentredOnTheAxleForEveryModel) {
    dBodyID body = dBodyCreate(physics_world);
    for (int i = 0; bike_definition_list[i]; i++) {
        const WheelSpec* wheels[2] = {&bike_definition_list[i]->front_wheel,
                                      &bike_definition_list[i]->rear_wheel};
        for (const WheelSpec* wheel : wheels) {
            set_wheel_body_mass(body, wheel);
            dMass mass;
            dBodyGetMass(body, &mass);
            EXPECT_EQ(mass.c[0], 0);
            EXPECT_EQ(mass.c[1], 0);
            EXPECT_EQ(mass.c[2], 0);
            EXPECT_NEAR(mass.mass, wheel->hub_mass + wheel->ring_mass, 1e-6);
        }
    }
    dMass front;
    set_wheel_body_mass(body, &bike_definition_list[0]->front_wheel);
    dBodyGetMass(body, &front);
    EXPECT_NEAR(front.mass, 0.5625, 1e-7);
    // The ring spins about x: that axis carries the most inertia, y and z the same.
    EXPECT_GT(front.I[0], front.I[5]);
    EXPECT_NEAR(front.I[5], front.I[10], 1e-9);
    EXPECT_NEAR(front.I[1], 0, 1e-12);
}
