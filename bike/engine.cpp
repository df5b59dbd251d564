// The engine: a spinning crank with torque curves, coupled to the rear wheel through a soft
// drive line that the clutch (or the automatic clutch) engages.
#include <math.h>

#include "bike/bike_internal.h"

float bike_get_rpm(const Bike* bike) {
    return (float)(bike->crank_speed * bike_rpm_per_rad_s);
}

// One torque curve at x (entries of 500 rpm), linear between its entries.
static float curve_at(const float curve[TORQUE_CURVE_ENTRIES], int32_t i0, int32_t i1, float f) {
    return curve[i0] + (curve[i1] - curve[i0]) * f;
}

float bike_get_engine_torque(const Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    float rpm = bike_get_rpm(bike);
    float x = bike_clamp((float)(rpm * 0.002), 0, TORQUE_CURVE_ENTRIES - 1);
    int32_t i = (int32_t)floorf(x);
    float f = x - (float)i;
    int32_t i0 = i < TORQUE_CURVE_ENTRIES - 1 ? i : TORQUE_CURVE_ENTRIES - 1;
    int32_t i1 = i + 1 < TORQUE_CURVE_ENTRIES - 1 ? i + 1 : TORQUE_CURVE_ENTRIES - 1;
    float closed = curve_at(d->closed_throttle_torque, i0, i1, f);
    float open = curve_at(d->open_throttle_torque, i0, i1, f);
    float torque = closed + (open - closed) * bike->throttle;
    // Stop wheelies: no pull while balanced on the rear wheel, unless the nose is already
    // coming down; engine braking stays.
    if ((bike->assist_flags & ASSIST_STOP_WHEELIES_ENGINE) && bike->front_contact.depth <= 0 &&
        bike->rear_contact.depth > 0 && torque > 0) {
        dVector3 spin;
        const dReal* w = dBodyGetAngularVel(bike->bodies[BIKE_FRAME]);
        dBodyVectorFromWorld(bike->bodies[BIKE_FRAME], w[0], w[1], w[2], spin);
        if (spin[0] > -0.03125) torque = 0;
    }
    return torque;
}

// An angle brought into (-pi, pi].
static float wrap_angle(float angle) {
    while (angle > M_PI) angle = (float)(angle - 2 * M_PI);
    while (angle <= -M_PI) angle = (float)(angle + 2 * M_PI);
    return angle;
}

void bike_engine_stage(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    dJointID axle = bike->joints[BIKE_REAR_AXLE];
    float wheel_angle = (float)dJointGetHingeAngle(axle);
    float wheel_rate = (float)dJointGetHingeAngleRate(axle);
    float reduction = bike_overall_reduction(bike);
    float engine_torque = bike_get_engine_torque(bike);

    float windup = bike->crank_angle - wheel_angle;
    if (windup > M_PI)
        windup = (float)(windup - 2 * M_PI);
    else if (windup < -M_PI)
        windup = (float)(windup + 2 * M_PI);

    // The automatic clutch slips up to auto_clutch_rpm and is fully in 2000 rpm above it.
    float rpm = bike_get_rpm(bike);
    float engagement = bike->clutch;
    if (rpm <= bike->auto_clutch_rpm + 2000) {
        float automatic = bike_clamp((rpm - bike->auto_clutch_rpm) / 2000, 0, 1);
        if (automatic < engagement) engagement = automatic;
    }
    float damping =
        bike_clamp((bike->crank_speed - wheel_rate * reduction) * d->driveline_damping, -500, 500);
    float line_torque = damping + d->driveline_stiffness * windup;
    // On the overrun the wheel drives the engine through the clutch as the rider holds it.
    if (line_torque < 0) engagement = bike->clutch;
    line_torque = bike_clamp(line_torque, -1000000, 1000000);

    float slack = (float)(engagement * (M_PI / 4));
    if (windup > slack)
        bike->crank_angle = wheel_angle + slack;
    else if (windup < -slack)
        bike->crank_angle = wheel_angle - slack;

    float transmitted = engagement * engagement * line_torque;
    dBodyAddRelTorque(bike->bodies[BIKE_REAR_WHEEL], -transmitted, 0, 0);
    dBodyAddRelTorque(bike->bodies[BIKE_FRAME], transmitted, 0, 0);

    bike->crank_speed =
        (float)(bike->crank_speed +
                bike_tick_length * (engine_torque - transmitted / reduction) / bike->crank_inertia);
    bike->crank_angle =
        wrap_angle((float)(bike->crank_angle + bike_tick_length * bike->crank_speed / reduction));
}
