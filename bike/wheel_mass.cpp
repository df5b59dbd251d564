// The mass of a wheel body: a hub sphere plus sixteen tube spheres spread around the ring.
#include <math.h>

#include "bike/bike_internal.h"

void set_wheel_body_mass(dBodyID body, const WheelSpec* wheel) {
    dMass total, tube;
    dMassSetSphereTotal(&total, wheel->hub_mass, wheel->hub_radius);
    for (int k = 0; k < 16; k++) {
        // Each sphere at its own angle k pi/8: turning one sphere on by pi/8 at a time would
        // carry the rounding of every turn into the next.
        double angle = k * 0.39269908169872414;
        dMassSetSphereTotal(&tube, wheel->ring_mass / 16, wheel->tube_radius);
        dMassTranslate(&tube, 0, wheel->ring_radius * cos(angle), wheel->ring_radius * sin(angle));
        dMassAdd(&total, &tube);
    }
    // The sum is symmetric about the axle but not exactly so in floating point; the library
    // wants the centre of mass exactly at the body's origin.
    dMassTranslate(&total, -total.c[0], -total.c[1], -total.c[2]);
    dBodySetMass(body, &total);
}
