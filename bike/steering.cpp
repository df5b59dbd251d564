// Steering: the travel angle of the front wheel, steering toward an angle, the steering torque
// and the steering and stability controller that balances the bike from the rider's input.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

float physics_terrain_height(const Heightfield* heightfield, float x, float z) {
    return terrain_height_at(heightfield, x, z);
}

Vec3 bike_steering_axis(const BikeDefinition* d) {
    return v3_normalise(v3_sub(v3_from(d->fork_upper_position), v3_from(d->fork_lower_position)));
}

// The wheel and the frame get equal and opposite torques, so steering adds no net torque to the
// bike as a whole.
void bike_apply_steering_torque(Bike* bike, float torque) {
    Vec3 axis = bike_steering_axis(&bike->definition);
    dVector3 world;
    dBodyVectorToWorld(bike->bodies[BIKE_FRAME], axis.x, axis.y, axis.z, world);
    Vec3 t = v3_scale(v3_from_dreal(world), torque);
    dBodyAddTorque(bike->bodies[BIKE_FRONT_WHEEL], t.x, t.y, t.z);
    dBodyAddTorque(bike->bodies[BIKE_FRAME], -t.x, -t.y, -t.z);
}

// Takes the wheel's velocity in the upper fork's frame and drops the part along the steering axis.
// Ahead is -z, so rolling straight gives 0 and equal speeds ahead and toward +x give -pi/4.
float bike_get_steering_angle(const Bike* bike) {
    Vec3 axis = bike_steering_axis(&bike->definition);
    const dReal* v = dBodyGetLinearVel(bike->bodies[BIKE_FRONT_WHEEL]);
    dVector3 local;
    dBodyVectorFromWorld(bike->bodies[BIKE_FORK_UPPER], v[0], v[1], v[2], local);
    Vec3 u = v3_from_dreal(local);
    float forward = u.z * axis.y - u.y * axis.z;
    // At a speed of 1 or less in that plane the direction means little, so the wheel counts as
    // running straight.
    if (forward * forward + u.x * u.x <= 1) return 0;
    return (float)-atan2((double)u.x, (double)-forward);
}

float bike_steer_toward_angle(const Bike* bike, float target) {
    dJointID hinge = bike->joints[BIKE_STEERING];
    float error = target - (float)dJointGetHingeAngle(hinge);
    float rate = (float)dJointGetHingeAngleRate(hinge);
    const float dead_band = 1.0f / 32;
    float drive;
    // -1.75 is 8 * (-0.25 + 1/32), so the drive does not jump where the error saturates.
    if (error < -0.25f) {
        drive = -1.75f - rate;
    } else {
        if (error > 0.25f) error = 0.25f;
        // Taking the dead band off the error starts the drive from 0 at its edge; inside it only
        // the rate damping acts.
        if (error >= dead_band)
            drive = 8 * (error - dead_band) - rate;
        else if (error < -dead_band)
            drive = 8 * (error + dead_band) - rate;
        else
            drive = -rate;
    }
    // A second, small dead band keeps the bars still once they are there.
    const float rest = 1.0f / 2400;
    float command;
    if (drive >= 0) {
        command = drive - rest;
        if (command < 0) return 0;
    } else {
        command = drive + rest;
        if (command > 0) return 0;
    }
    // With the bars still, an error of 0.2 already reaches the limit: 0.5 * 8 * (0.2 - 1/32) is
    // about 0.675.
    return bike_clamp(0.5f * command, -2.0f / 3, 2.0f / 3);
}
