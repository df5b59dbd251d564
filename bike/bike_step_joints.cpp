// The bike step's joint work: the short-lived motor that turns a bike on the spot, and the
// cancellation of whatever net force the bike's own joints put into it.
#include "bike/bike_internal.h"

void bike_spin_about_vertical(dBodyID body, float rate, float fmax) {
    dJointID motor = dJointCreateAMotor(physics_world, contact_joint_group);
    dJointAttach(motor, body, 0);
    dJointSetAMotorNumAxes(motor, 1);
    dJointSetAMotorAxis(motor, 0, 0, 0, 1, 0);
    dJointSetAMotorParam(motor, dParamVel, rate);
    dJointSetAMotorParam(motor, dParamFMax, fmax);
}

static Vec3 feedback_vector(const dVector3 v) {
    return v3_from_dreal(v);
}

// Under soft constraints, motors and stops the joints' forces are not exactly equal and
// opposite; what is left over would push the bike along, so it is taken out at the frame.
void bike_cancel_net_joint_force(Bike* bike) {
    if (race_state.current_tick < 2 || bike_is_crashed(bike)) return;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    Vec3 origin = v3_from_dreal(dBodyGetPosition(frame));
    Vec3 force = v3(0, 0, 0), torque = v3(0, 0, 0);
    for (int32_t i = 0; i < BIKE_JOINT_COUNT; i++) {
        dJointID joint = bike->joints[i];
        dBodyID first = dJointGetBody(joint, 0);
        dBodyID second = dJointGetBody(joint, 1);
        // A detached joint (the rider's) means the sums are not the bike's own.
        if (!first || !second) return;
        const dJointFeedback* feedback = &bike->joint_feedback[i];
        Vec3 f1 = feedback_vector(feedback->f1), f2 = feedback_vector(feedback->f2);
        Vec3 arm1 = v3_sub(v3_from_dreal(dBodyGetPosition(first)), origin);
        Vec3 arm2 = v3_sub(v3_from_dreal(dBodyGetPosition(second)), origin);
        force = v3_add(force, v3_add(f1, f2));
        Vec3 turning = v3_add(feedback_vector(feedback->t1), feedback_vector(feedback->t2));
        turning = v3_add(v3_add(turning, v3_cross(arm1, f1)), v3_cross(arm2, f2));
        torque = v3_add(torque, turning);
    }
    dBodyAddForce(frame, -force.x, -force.y, -force.z);
    dBodyAddTorque(frame, -torque.x, -torque.y, -torque.z);
}
