// Fork and shock: each tick the force of spring, damper (and the fork's air column) from the
// joint's position and speed, handed to the joint's motor; and the graphs' telemetry.
#include <math.h>

#include "bike/bike_internal.h"

void linkage_curve(const BikeDefinition* d, float s, float* value, float* slope) {
    float k = d->linkage_knot;
    float t, h, y0, y1, m0, m1;
    if (s <= k) {
        t = s / k;
        h = k;
        y0 = 0;
        y1 = d->linkage_knot_travel;
        m0 = d->linkage_slopes[0] * h;
        m1 = d->linkage_slopes[1] * h;
    } else {
        t = (s - k) / (1 - k);
        h = 1 - k;
        y0 = d->linkage_knot_travel;
        y1 = d->linkage_full_travel;
        m0 = d->linkage_slopes[1] * h;
        m1 = d->linkage_slopes[2] * h;
    }
    float b = 3 * (y1 - y0) - 2 * m0 - m1;
    float c = 2 * (y0 - y1) + m0 + m1;
    *value = y0 + m0 * t + b * t * t + c * t * t * t;
    *slope = (m0 + 2 * b * t + 3 * c * t * t) / h;
}

// The slow-speed value dominates at low speed, but within an eighth and eight times the linear
// damping, so the force is 0 at rest.
float suspension_damping_force(float u, float compression, float slow_compression, float rebound,
                               float slow_rebound) {
    if (u < 0) {
        float d = -u * compression;
        return bike_clamp(d + slow_compression, d / 8, 8 * d);
    }
    float d = -u * rebound;
    return bike_clamp(d - slow_rebound, 8 * d, d / 8);
}

// A push toward extension drives the joint; a net pull can only brake its motion.
static void set_motor(dJointID joint, int slider, float force) {
    void (*set)(dJointID, int, dReal) = slider ? dJointSetSliderParam : dJointSetHingeParam;
    if (force >= 0) {
        set(joint, dParamVel, 100);
        set(joint, dParamFMax, force);
    } else {
        set(joint, dParamVel, 0);
        set(joint, dParamFMax, -force);
    }
}

// The air column above the oil compressed by c of the stroke.
static float fork_air_force(float travel, float oil_level, float c) {
    float column = travel + oil_level;
    return (float)(82.4616928100586 * pow(column / (column - c), 1.4) - 82.4616928100586);
}

static void fork_stage(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    const ForkSettings* fork = &bike->fork;
    dJointID slider = bike->joints[BIKE_FORK];
    float p = (float)dJointGetSliderPosition(slider);
    float v = (float)dJointGetSliderPositionRate(slider);
    float spring = (fork->preload - p) * fork->spring_rate;
    float damping = suspension_damping_force(v, fork->compression, fork->slow_compression,
                                             fork->rebound, fork->slow_rebound);
    float air = fork_air_force(d->fork_travel, fork->oil_level, bike_clamp(-p, 0, d->fork_travel));
    // The force fades out over the last 1/32 of the stroke before full extension.
    float top_out = bike_clamp(-32 * p / d->fork_travel, 0, 1);
    set_motor(slider, 1, (spring + damping + air) * top_out);
}

// The shock's place on the linkage: rotation fraction, compression and slope.
static float shock_linkage(const Bike* bike, float angle, float* value, float* slope) {
    const BikeDefinition* d = &bike->definition;
    float s = bike_clamp(-angle / d->swingarm_limit, 0, 1);
    linkage_curve(d, s, value, slope);
    return s;
}

static void shock_stage(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    const ShockSettings* shock = &bike->shock;
    dJointID hinge = bike->joints[BIKE_SWINGARM_PIVOT];
    float a = (float)dJointGetHingeAngle(hinge);
    float r = (float)dJointGetHingeAngleRate(hinge);
    float value, slope;
    shock_linkage(bike, a, &value, &slope);
    float u = r * slope;
    float spring = (value + shock->preload) * shock->spring_rate;
    float damping = suspension_damping_force(u, shock->compression, shock->slow_compression,
                                             shock->rebound, shock->slow_rebound);
    float top_out = bike_clamp(-32 * a / d->swingarm_limit, 0, 1);
    set_motor(hinge, 0, slope * (spring + damping) * top_out);
}

void bike_suspension_stage(Bike* bike) {
    fork_stage(bike);
    shock_stage(bike);
}

// How much of the model's slow-speed damping acts at speed u: 1 at rest, less as the linear
// part takes over.
static float damping_factor(float u, float compression, float slow_compression, float rebound,
                            float slow_rebound) {
    if (u >= 0) return slow_rebound / (u * rebound + slow_rebound);
    return slow_compression / (slow_compression + fabsf(u) * compression);
}

void bike_get_fork_state(const Bike* bike, float* travel, float* speed, float* damping) {
    const BikeDefinition* d = &bike->definition;
    dJointID slider = bike->joints[BIKE_FORK];
    float p = (float)dJointGetSliderPosition(slider);
    float v = (float)dJointGetSliderPositionRate(slider);
    *travel = -p / d->fork_travel;
    *speed = v;
    *damping = damping_factor(v, d->fork_compression, d->fork_slow_compression, d->fork_rebound,
                              d->fork_slow_rebound);
}

void bike_get_shock_state(const Bike* bike, float* travel, float* speed, float* damping) {
    const BikeDefinition* d = &bike->definition;
    dJointID hinge = bike->joints[BIKE_SWINGARM_PIVOT];
    float value, slope;
    *travel = shock_linkage(bike, (float)dJointGetHingeAngle(hinge), &value, &slope);
    *speed = (float)dJointGetHingeAngleRate(hinge) * slope;
    *damping = damping_factor(*speed, d->shock_compression, d->shock_slow_compression,
                              d->shock_rebound, d->shock_slow_rebound);
}
