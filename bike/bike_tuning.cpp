// The setters of several values at once: gearing, fork, shock and the rider's springs and mass.
#include <math.h>

#include "bike/bike_internal.h"

// Adjustments are limited to two teeth either way and always start from the definition, so
// repeated calls do not add up.
void bike_set_sprockets(Bike* bike, float front_adjustment, float rear_adjustment) {
    const BikeDefinition* d = &bike->definition;
    // Rounding down follows the addition: 13 teeth plus 0.5 stays 13, while 13 minus 0.5 gives 12.
    float front = floorf(d->front_sprocket + bike_clamp(front_adjustment, -2, 2));
    float rear = floorf(d->rear_sprocket + bike_clamp(rear_adjustment, -2, 2));
    // At least three teeth each, which also keeps the division below away from zero.
    if (front < 3) front = 3;
    if (rear < 3) rear = 3;
    // Driven over driving teeth: 48 rear and 12 front give 4.
    bike->final_drive = rear / front;
}

void bike_set_fork(Bike* bike, float compression, float slow_compression, float rebound,
                   float slow_rebound, float spring, float preload, float oil_level) {
    const BikeDefinition* d = &bike->definition;
    ForkSettings* fork = &bike->fork;
    // Compression and rebound multiply the definition's damping by a quarter to four times.
    fork->compression = bike_clamp(compression, 0.25f, 4) * d->fork_compression;
    // The slow settings are signed shares of the definition's value: 0 removes the term and a
    // negative one reverses its sign.
    fork->slow_compression = bike_clamp(slow_compression, -1, 1) * d->fork_slow_compression;
    fork->rebound = bike_clamp(rebound, 0.25f, 4) * d->fork_rebound;
    fork->slow_rebound = bike_clamp(slow_rebound, -1, 1) * d->fork_slow_rebound;
    fork->spring_rate = bike_interpolate_range(d->fork_spring_rate, spring);
    fork->preload = bike_interpolate_range(d->fork_preload, preload);
    fork->oil_level = bike_interpolate_range(d->fork_oil_level, oil_level);
}

void bike_set_shock(Bike* bike, float compression, float slow_compression, float rebound,
                    float slow_rebound, float spring, float preload) {
    const BikeDefinition* d = &bike->definition;
    ShockSettings* shock = &bike->shock;
    shock->compression = bike_clamp(compression, 0.25f, 4) * d->shock_compression;
    shock->slow_compression = bike_clamp(slow_compression, -1, 1) * d->shock_slow_compression;
    shock->rebound = bike_clamp(rebound, 0.25f, 4) * d->shock_rebound;
    shock->slow_rebound = bike_clamp(slow_rebound, -1, 1) * d->shock_slow_rebound;
    shock->spring_rate = bike_interpolate_range(d->shock_spring_rate, spring);
    shock->preload = bike_interpolate_range(d->shock_preload, preload);
}

// Fractions that bike_rider_springs_stage scales by rider mass; at z 0 the fore-and-aft spring
// still stiffens with the rider's offset.
void bike_set_rider_springs(Bike* bike, float y_spring, float z_spring) {
    bike->rider_yspring = bike_clamp(y_spring, 0, 1);
    bike->rider_zspring = bike_clamp(z_spring, 0, 1);
}

// The z value softens the rider joint's suspension as it falls, from a divisor of 35 at 1 to 5 at
// 0.
void bike_set_rider_damping(Bike* bike, float y_damping, float z_damping) {
    bike->rider_ydamping = bike_clamp(y_damping, 0, 1);
    bike->rider_zdamping = bike_clamp(z_damping, 0, 1);
}

// Splits the rider's mass between two bodies, keeping the total: with mass 5 and share 0.4, the
// rider body gets 2 and the frame 3 extra.
void bike_set_rider_mass_distribution(Bike* bike, float share) {
    const BikeDefinition* d = &bike->definition;
    float rider_share = bike_clamp(share, 0.33f, 0.5f);
    set_frame_body_mass(bike->bodies[BIKE_FRAME], d,
                        d->frame_mass + (1 - rider_share) * d->rider_mass);
    set_rider_body_mass(bike->bodies[BIKE_RIDER], rider_share * d->rider_mass);
}
