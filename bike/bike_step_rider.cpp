// The bike step's rider stages: the soft springs that hold the rider's body at the seat, and the
// rider velocity ring the crash test measures jolts against.
#include <math.h>

#include "bike/bike_internal.h"

// Pushes the rider along normal by stiffness kp and damping kd for one step. Made anew every
// tick on the side of the offset, so the one-sided contact acts from both sides.
static void rider_spring(Bike* bike, Vec3 normal, float depth, float kp, float kd) {
    dBodyID rider = bike->bodies[BIKE_RIDER];
    float position[3], n[3];
    v3_store(position, v3_from_dreal(dBodyGetPosition(rider)));
    v3_store(n, normal);
    contact_joint_add(rider, bike->bodies[BIKE_FRAME], CONTACT_MODE_SOFT, position, n, depth, 0, kp,
                      kd, NULL, NULL);
}

void bike_rider_springs_stage(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    // Heavier riders get proportionally stiffer springs: 1 for the 4.6875-slug riders.
    float s = (float)(d->rider_mass * (16.0 / 75.0));
    const dReal* r = dBodyGetRotation(frame);
    Vec3 up = v3((float)r[1], (float)r[5], (float)r[9]);
    Vec3 rearward = v3((float)r[2], (float)r[6], (float)r[10]);
    dVector3 seat;
    bike_seat_point(bike, seat);
    Vec3 offset =
        v3_sub(v3_from_dreal(seat), v3_from_dreal(dBodyGetPosition(bike->bodies[BIKE_RIDER])));
    float dy = v3_dot(offset, up);       // positive: the rider is below the seat point
    float dz = v3_dot(offset, rearward); // positive: the rider is ahead of it

    // Leaning moves the rider up to 0.75 ft forward or back; sitting ties it to how low he is.
    float target = bike_clamp((0.5f * bike->sit + 0.5f) * dy - bike->lean, -0.75f, 0.75f);
    float e = dz - target;
    float kp, kd;
    if (dz < -0.75f || dz > 0.75f) {
        kp = kd = 2500 * s;
    } else {
        kp = (fabsf(e) * 100 + bike->rider_zspring * 600) * s;
        kd = 0;
    }
    if (kp > 0) rider_spring(bike, e < 0 ? v3_scale(rearward, -1) : rearward, fabsf(e), kp, kd);

    // 0.125 ft above the seat point standing, 0.375 ft below it sitting.
    float f = dy + 0.125f - 0.5f * bike->sit;
    if (dy > 0.5f || dy < -0.75f) {
        kp = kd = 2500 * s;
    } else {
        kp = bike->rider_yspring * 400 * s;
        kd = bike->rider_ydamping * 100 * s;
    }
    if (kp + kd > 0) rider_spring(bike, f < 0 ? v3_scale(up, -1) : up, fabsf(f), kp, kd);

    dJointID joint = bike->joints[BIKE_RIDER_JOINT];
    dJointSetHinge2Param(joint, dParamSuspensionERP, 0);
    dJointSetHinge2Param(joint, dParamSuspensionCFM, 1 / ((30 * bike->rider_zdamping + 5) * s));
}

void bike_fill_velocity_ring(Bike* bike) {
    Vec3 velocity = v3_from_dreal(dBodyGetLinearVel(bike->bodies[BIKE_RIDER]));
    for (int k = 0; k < 4; k++) v3_store(bike->rider_velocity_ring[k], velocity);
}
