// The steering of arcade mode and the front wheel damping of every mode.
#include <math.h>

#include "bike/bike_internal.h"

void bike_arcade_steering(Bike* bike) {
    dBodyID frame = bike->bodies[BIKE_FRAME];
    float lean = body_lean_angle(frame);
    float a = bike_clamp((bike->roll_damping - 40) * 0.025f, 0, 1);
    float target = (float)(-M_PI / 4 * bike->steer);
    float rate = fminf(fabsf(lean - target), 0.0625f) * (1.5f - 0.5f * a) * 16;
    if (!(target > lean)) rate = -rate;

    // Rolled to the commanded lean: the rate is in lean terms (positive leaning further left),
    // and the library's motor turns the frame positively about its forward axis, which leans
    // it to the right; so the motor is given the rate negated.
    dVector3 forward;
    dBodyVectorToWorld(frame, 0, 0, -1, forward);
    dJointID motor = dJointCreateAMotor(physics_world, contact_joint_group);
    dJointAttach(motor, frame, 0);
    dJointSetAMotorNumAxes(motor, 1);
    dJointSetAMotorAxis(motor, 0, 0, forward[0], forward[1], forward[2]);
    dJointSetAMotorParam(motor, dParamVel, -rate);
    dJointSetAMotorParam(motor, dParamFMax, 1000);

    // The bars follow where the front wheel travels, offset by the input.
    float travel = bike_get_steering_angle(bike);
    bike_apply_steering_torque(
        bike, bike->steering_strength * bike_steer_toward_angle(bike, travel - 0.5f * bike->steer));

    // A drag 20 ft behind the bike damps sliding and yawing.
    dVector3 tail, velocity;
    dBodyGetRelPointPos(frame, 0, 0, 20, tail);
    dBodyGetRelPointVel(frame, 0, 0, 20, velocity);
    Vec3 v = v3_from_dreal(velocity);
    dBodyAddForceAtPos(frame, -0.25f * v.x, -0.25f * v.y, -0.25f * v.z, tail[0], tail[1], tail[2]);
}

void bike_front_wheel_damping(Bike* bike) {
    dBodyID wheel = bike->bodies[BIKE_FRONT_WHEEL];
    Vec3 spin = v3_from_dreal(dBodyGetAngularVel(wheel));
    dVector3 axle_world;
    dBodyVectorToWorld(wheel, 1, 0, 0, axle_world);
    Vec3 axle = v3_from_dreal(axle_world);
    // Only the turning that is not spin about the axle is damped.
    Vec3 off_axle = v3_sub(v3_scale(axle, v3_dot(axle, spin)), spin);
    Vec3 t = v3_scale(off_axle, bike->steering_damping);
    dBodyAddTorque(wheel, t.x, t.y, t.z);
    dBodyAddTorque(bike->bodies[BIKE_FRAME], -t.x, -t.y, -t.z);
}
