// The steering and stability controller: one torque about the steering axis from the rider's
// input, the lean and roll rate, the speed and the ground under the front wheel, within a lock
// that narrows with speed and on grippy ground.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

// The first friction value of the tile under the front wheel, at least 0.125.
float front_grip(const Vec3 wheel) {
    const Heightfield* hf = current_terrain;
    float grip = 1; // no ground loaded: ordinary grip
    if (hf && hf->tilemap && hf->tile_size > 0) {
        int32_t tiles = 1 << hf->log2_tiles;
        int32_t column = (int32_t)bike_clamp(wheel.x / hf->tile_size, 0, (float)(tiles - 1));
        int32_t row = (int32_t)bike_clamp(wheel.z / hf->tile_size, 0, (float)(tiles - 1));
        grip = hf->friction_value[hf->tilemap[row * tiles + column]][0];
    }
    return grip < 0.125f ? 0.125f : grip;
}

namespace {

const float quarter_turn = (float)(M_PI / 4);

// Height of the front tyre's bottom above the ground; far above it when no ground is loaded.
float front_clearance(const Bike* bike, const Vec3 wheel) {
    const WheelSpec* w = &bike->definition.front_wheel;
    const Heightfield* hf = current_terrain;
    if (!hf || !hf->heights) return 1.0e6f;
    return wheel.y - physics_terrain_height(hf, wheel.x, wheel.z) - w->ring_radius - w->tube_radius;
}

// How far x has come from a toward b, 0..1. With a and b together (a lock of 0) the ramp is a
// step at a.
float ramp(float x, float a, float b) {
    if (b == a) return x > a ? 1.0f : 0.0f;
    return bike_clamp((x - a) / (b - a), 0, 1);
}

} // namespace

void bike_steering_control(Bike* bike) {
    bike->front_lock_load = 0;
    if (bike_is_crashed(bike)) return;
    const BikeDefinition* d = &bike->definition;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    float hi = bike->max_steering_force, lo = -hi;
    float direct = bike->steering_strength * bike->steer * bike->direct_steering;

    float axle_rate = (float)dJointGetHingeAngleRate(bike->joints[BIKE_FRONT_AXLE]);
    float wheel_speed = (d->front_wheel.ring_radius + d->front_wheel.tube_radius) * axle_rate;
    float lean = body_lean_angle(frame);
    float bars = (float)dJointGetHingeAngle(bike->joints[BIKE_STEERING]);
    float travel = bike_get_steering_angle(bike);

    // Full lock at and below full_lock_speed, the restricted lock from restricted_lock_speed
    // on, linear in 1 / speed between.
    float vs = wheel_speed > 1 ? wheel_speed : 1;
    float vr = bike->full_lock_speed + 1;
    if (bike->restricted_lock_speed > vr) vr = bike->restricted_lock_speed;
    float k = bike_clamp((1 / vs - 1 / vr) / (1 / bike->full_lock_speed - 1 / vr), 0, 1);
    Vec3 wheel = v3_from_dreal(dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]));
    float restricted = bike->restricted_lock / front_grip(wheel);
    if (restricted > quarter_turn) restricted = quarter_turn;
    float lock = restricted + (quarter_turn - restricted) * k;

    // Near the ground the torque must push the front back once it travels beyond the lock,
    // which opens as the wheel leaves the ground.
    float clearance = front_clearance(bike, wheel);
    if (wheel_speed > 1 && clearance < 0.5f) {
        float a = lock + (quarter_turn - lock) * bike_clamp(2 * clearance, 0, 1);
        float b = 1.125f * a + 0.015f;
        if (travel > a) lo = (1.25f * bike_clamp((travel - b) / (a - b), 0, 1) - 0.25f) * lo;
        if (travel < -a) hi = (1.25f * bike_clamp((travel + b) / (b - a), 0, 1) - 0.25f) * hi;
    }

    float stability;
    if (bike->front_contact.depth <= 0 || axle_rate <= quarter_turn) {
        // In the air or barely rolling: the bars return to centre, the landing damping arms.
        bike->land_damping_multiplier = bike->land_damping_factor;
        stability = -50 * bars;
    } else {
        dVector3 spin;
        const dReal* w = dBodyGetAngularVel(frame);
        dBodyVectorFromWorld(frame, w[0], w[1], w[2], spin);
        float roll_rate = (float)spin[2];
        float multiplier = bike->land_damping_multiplier;
        float roll = roll_rate * bike->roll_damping * multiplier;
        if (multiplier > 1) {
            if (bike->land_damping_falloff == 0)
                multiplier = 1;
            else
                multiplier =
                    (float)(multiplier - (bike->land_damping_factor - 1) * bike_tick_length /
                                             bike->land_damping_falloff);
            bike->land_damping_multiplier = multiplier > 1 ? multiplier : 1;
        }
        float level = lean * bike->leveling;
        float speed = v3_length(v3_from_dreal(dBodyGetLinearVel(frame)));
        if (speed < bike->slow_damping_speed) {
            float f =
                bike->slow_damping_factor + (1 - bike->slow_damping_factor) *
                                                bike_clamp(speed / bike->slow_damping_speed, 0, 1);
            roll *= f;
            level *= f;
        }
        // Rolling further into a lean beyond the limit is damped the harder the further.
        int into_lean = (roll_rate >= 0 && lean >= 0) || (roll_rate < 0 && lean < 0);
        if (into_lean && fabsf(lean) > bike->roll_limit_angle)
            roll *= 1 + (fabsf(lean) - bike->roll_limit_angle) * bike->roll_limit_factor;
        stability = roll + level;
        if (bike->direct_steering < 1) {
            // The input asks for a lean of -steer x roll_limit_angle; steer for the roll rate
            // that gets there.
            float target = (-bike->steer * bike->roll_limit_angle - lean) * 2.5f;
            int toward_upright = (lean >= 0 && target < 0) || (lean < 0 && target >= 0);
            float limit = toward_upright ? 9.817477f : 3.926991f;
            target = bike_clamp(target, -limit, limit);
            float g = bike_clamp(
                4 * (roll_rate - (target - bike_clamp(target - roll_rate, -0.125f, 0.125f))), -1,
                1);
            float rate_term = bike->steering_strength * g;
            direct = rate_term + (direct - rate_term) * bike->direct_steering;
        }
    }

    // Right after the front end ran into another bike the stabilising torque is gone; it
    // returns over 192 ticks.
    if (bike->crash_immunity > 0) {
        float limit = 200 * bike_clamp((192 - bike->crash_immunity) / 192, 0, 1);
        stability = bike_clamp(stability, -limit, limit);
    }
    float torque = (stability + direct) * 1.5f;

    float g1 =
        bike_clamp((wheel_speed - bike_walk_speed) / (bike_dab_speed - bike_walk_speed), 0, 1);
    float a = g1 * 0.25f * lock;
    float b = (g1 * 0.625f + 0.125f) * lock;
    const float twelfth = (float)(M_PI / 12), per_twelfth = (float)(12 / M_PI);
    float x, y;
    if (lean >= 0) {
        x = ramp(-travel, a, b);
        y = bike_clamp((bars - twelfth) * per_twelfth, 0, 1);
    } else {
        x = ramp(travel, a, b);
        y = bike_clamp((bars + twelfth) * -per_twelfth, 0, 1);
    }
    bike->front_lock_load = x > y ? x : y;

    bike_apply_steering_torque(bike, bike_clamp(torque, lo, hi));
}
