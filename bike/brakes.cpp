// The brakes: each axle hinge's motor held at speed 0 with the braking torque as its limit,
// with antilock and the front-brake rule of stop wheelies.
#include "bike/bike_internal.h"

// An antilock release for this tick: the tyre slides faster than 2 ft/s at its contact.
static int tyre_slides(const WheelContact* contact) {
    return contact->depth > 0 && v3_length_squared(v3_from(contact->point_velocity)) > 4;
}

static void hold_axle(dJointID axle, float torque) {
    dJointSetHingeParam(axle, dParamVel, 0);
    dJointSetHingeParam(axle, dParamFMax, torque);
}

void bike_brakes_stage(Bike* bike) {
    float front = bike->brake_torque * bike->front_brake;
    if ((bike->assist_flags & ASSIST_FRONT_ANTILOCK) && tyre_slides(&bike->front_contact))
        front = 0;
    // No front braking while balanced on the front wheel.
    if ((bike->assist_flags & ASSIST_STOP_WHEELIES_BRAKE) && bike->front_contact.depth > 0 &&
        bike->rear_contact.depth <= 0)
        front = 0;
    hold_axle(bike->joints[BIKE_FRONT_AXLE], front);

    float rear = bike->rear_brake_torque * bike->rear_brake;
    if ((bike->assist_flags & ASSIST_REAR_ANTILOCK) && tyre_slides(&bike->rear_contact)) rear = 0;
    hold_axle(bike->joints[BIKE_REAR_AXLE], rear);
}
