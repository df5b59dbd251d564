// The single stability level and the fifteen advanced stability values it stands for: each a
// straight line between the values of the six levels 0, 20, 40, 60, 80 and 100.
#include <math.h>

#include "bike/bike_internal.h"

namespace {

struct StabilityRow {
    UiNumber* value;
    // at[k] holds the value at level 20 * k, so at[3] belongs to level 60.
    double at[6];
};

} // namespace

// Overwrites all fifteen values in bike_setup, so anything set there by hand before the call is
// lost. Level 50 gives x = 2.5, i = 2 and t = 0.5, which puts roll_damping halfway between 60 and
// 70, at 65.
void apply_stability(int32_t level) {
    BikeSetup* s = &bike_setup;
    const StabilityRow rows[] = {
        {&s->leveling, {20, 20, 20, 20, 20, 20}},
        {&s->roll_damping, {40, 50, 60, 70, 75, 80}},
        {&s->roll_limit_angle, {90, 45, 45, 45, 45, 45}},
        {&s->roll_limit_factor, {0, 5, 10, 32, 32, 32}},
        {&s->steering_damping, {45, 45, 45, 45, 50, 60}},
        {&s->steering_strength, {75, 75, 75, 75, 75, 75}},
        {&s->direct_steering, {1, 1, 1, 1, 1, 0.125}},
        {&s->max_steering_force, {400, 400, 400, 400, 400, 400}},
        {&s->slow_damping_speed, {40, 40, 40, 40, 40, 40}},
        {&s->slow_damping_factor, {1, 1, 1.5, 2, 2, 2}},
        {&s->land_damping_falloff, {0, 0.125, 0.25, 0.25, 0.25, 0.25}},
        {&s->land_damping_factor, {1, 1.5, 2, 2, 2, 2}},
        {&s->full_lock_speed, {10, 10, 10, 10, 10, 10}},
        {&s->restricted_lock_speed, {50, 50, 50, 50, 50, 50}},
        {&s->restricted_lock, {45, 15, 10, 5, 2.5, 1}},
    };
    double x = level * 5 * 0.01;
    if (x < 0) x = 0;
    if (x > 5) x = 5;
    int32_t i = (int32_t)floor(x);
    // Level 100 gives x = 5; holding i at 4 makes t = 1, which yields at[5] and keeps at[i + 1]
    // inside the array.
    if (i > 4) i = 4;
    double t = x - i;
    for (const StabilityRow& row : rows)
        row.value->value = row.at[i] + t * (row.at[i + 1] - row.at[i]);
}
