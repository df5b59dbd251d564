// The six joints of a bike: axles, steering, fork slider, swingarm pivot and the rider's hinge.
// Each is made in the physics world itself (it lives as long as the bike), attached, then given
// its anchor, axis and stops while the bodies stand in the design pose, so every joint reads 0
// there.
#include "bike/bike_internal.h"

// How far past the design pose the fork and swingarm stops sit. A stop met exactly, with no
// force across it, is a degenerate row for the big-matrix solver: when anything else in the
// island pushes (a seated rider's spring, say), the solver finds a zero step, gives up and
// leaves every later row of the island without force, wheel contacts included. A bike at rest
// in the design pose then falls through the ground as one rigid body, and since the fall keeps
// the pose exact, every tick after fails the same way. This clearance keeps a resting bike off
// its stops; the suspension's own springs still reach them in the first tick.
static const dReal STOP_CLEARANCE = 1.0 / 4096;

// The steering and fork axis, upper minus lower (the library normalises it).
static void steering_axis(const BikeDefinition* d, dReal axis[3]) {
    for (int i = 0; i < 3; i++) axis[i] = d->fork_upper_position[i] - d->fork_lower_position[i];
}

static dJointID make_axle(Bike* bike, int32_t carrier, int32_t wheel, const float* axle) {
    dJointID joint = dJointCreateHinge(physics_world, 0);
    dJointAttach(joint, bike->bodies[carrier], bike->bodies[wheel]);
    dJointSetHingeAnchor(joint, axle[0], axle[1], axle[2]);
    dJointSetHingeAxis(joint, 1, 0, 0);
    return joint;
}

void bike_create_joints(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    dBodyID* body = bike->bodies;
    dJointID* joint = bike->joints;
    dReal axis[3];
    steering_axis(d, axis);

    joint[BIKE_FRONT_AXLE] =
        make_axle(bike, BIKE_FORK_LOWER, BIKE_FRONT_WHEEL, d->front_wheel.axle_position);
    joint[BIKE_REAR_AXLE] =
        make_axle(bike, BIKE_SWINGARM, BIKE_REAR_WHEEL, d->rear_wheel.axle_position);

    dJointID steering = dJointCreateHinge(physics_world, 0);
    dJointAttach(steering, body[BIKE_FORK_UPPER], body[BIKE_FRAME]);
    const float* top = d->fork_upper_position;
    dJointSetHingeAnchor(steering, top[0], top[1], top[2]);
    dJointSetHingeAxis(steering, axis[0], axis[1], axis[2]);
    dJointSetHingeParam(steering, dParamLoStop, -M_PI / 4);
    dJointSetHingeParam(steering, dParamHiStop, M_PI / 4);
    joint[BIKE_STEERING] = steering;

    dJointID fork = dJointCreateSlider(physics_world, 0);
    dJointAttach(fork, body[BIKE_FORK_UPPER], body[BIKE_FORK_LOWER]);
    dJointSetSliderAxis(fork, axis[0], axis[1], axis[2]);
    dJointSetSliderParam(fork, dParamBounce, 0);
    dJointSetSliderParam(fork, dParamLoStop, -d->fork_travel);
    dJointSetSliderParam(fork, dParamHiStop, STOP_CLEARANCE);
    joint[BIKE_FORK] = fork;

    dJointID swingarm = dJointCreateHinge(physics_world, 0);
    dJointAttach(swingarm, body[BIKE_SWINGARM], body[BIKE_FRAME]);
    const float* pivot = d->swingarm_pivot;
    dJointSetHingeAnchor(swingarm, pivot[0], pivot[1], pivot[2]);
    dJointSetHingeParam(swingarm, dParamBounce, 0);
    dJointSetHingeAxis(swingarm, 1, 0, 0);
    dJointSetHingeParam(swingarm, dParamLoStop, -d->swingarm_limit);
    dJointSetHingeParam(swingarm, dParamHiStop, STOP_CLEARANCE);
    joint[BIKE_SWINGARM_PIVOT] = swingarm;

    // Anchored 50 ft ahead at the rider's height: turning about axis 2 moves the rider almost
    // straight up and down, and the suspension along the locked axis 1 is the rider's damper.
    dJointID rider = dJointCreateHinge2(physics_world, 0);
    dJointAttach(rider, body[BIKE_RIDER], body[BIKE_FRAME]);
    dJointSetHinge2Anchor(rider, 0, d->rider_position[1], -50);
    const dReal up_and_back[3] = {0, 1, 1};
    const dReal across[3] = {1, 0, 0};
    dJointSetHinge2Axes(rider, up_and_back, across);
    dJointSetHinge2Param(rider, dParamLoStop, 0);
    dJointSetHinge2Param(rider, dParamHiStop, 0);
    joint[BIKE_RIDER_JOINT] = rider;

    for (int32_t i = 0; i < BIKE_JOINT_COUNT; i++)
        dJointSetFeedback(bike->joints[i], &bike->joint_feedback[i]);
}
