// The seven bodies of a bike: design positions, mass models, and putting them back, moving and
// turning them as one.
#include <math.h>

#include "bike/bike_internal.h"

// The result points into the definition and is not a copy, so it lives only as long as d. The
// wheels use their axle positions. The default case serves the rider, and an index outside the
// list also gets the rider's position.
const float* bike_design_position(const BikeDefinition* d, int32_t body) {
    switch (body) {
    case BIKE_FRAME:
        return d->frame_position;
    case BIKE_FRONT_WHEEL:
        return d->front_wheel.axle_position;
    case BIKE_REAR_WHEEL:
        return d->rear_wheel.axle_position;
    case BIKE_FORK_UPPER:
        return d->fork_upper_position;
    case BIKE_FORK_LOWER:
        return d->fork_lower_position;
    case BIKE_SWINGARM:
        return d->swingarm_position;
    default:
        return d->rider_position;
    }
}

void bike_seat_offset(const Bike* bike, float offset[3]) {
    const BikeDefinition* d = &bike->definition;
    // For the built-in models (0, 4.5, 4.12) minus (0, 1.98, 3.6) gives (0, 2.52, 0.52). A
    // difference of design positions serves as frame coordinates because the design pose is
    // unrotated.
    for (int i = 0; i < 3; i++) offset[i] = d->rider_position[i] - d->frame_position[i];
}

void bike_seat_point(const Bike* bike, dVector3 out) {
    float offset[3];
    bike_seat_offset(bike, offset);
    // ODE applies the frame's present rotation and position, so the seat leans and moves with the
    // frame.
    dBodyGetRelPointPos(bike->bodies[BIKE_FRAME], offset[0], offset[1], offset[2], out);
}

// The total comes from the caller rather than from d->frame_mass, because set_masses adds part of
// the rider to it.
void set_frame_body_mass(dBodyID body, const BikeDefinition* d, float frame_total) {
    dMass mass;
    dMassSetBoxTotal(&mass, frame_total, d->frame_box[0], d->frame_box[1], d->frame_box[2]);
    dBodySetMass(body, &mass);
}

void set_rider_body_mass(dBodyID body, float rider_total) {
    dMass mass;
    dMassSetSphereTotal(&mass, rider_total, 1.0);
    dBodySetMass(body, &mass);
}

// The sum of two equal parts moved to x = +offset and x = -offset, then turned about x.
static void add_mirrored_pair(dMass* total, const dMass* part, double offset, double angle) {
    // dMassTranslate changes its argument, so each side needs its own copy. The opposite offsets
    // cancel in the sum, which keeps the centre of mass at the body's origin, as dBodySetMass
    // requires.
    dMass right = *part, left = *part;
    dMassTranslate(&right, offset, 0, 0);
    dMassTranslate(&left, -offset, 0, 0);
    *total = right;
    dMassAdd(total, &left);
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, 1, 0, 0, angle);
    dMassRotate(total, rotation);
}

void set_fork_body_mass(dBodyID body, const BikeDefinition* d) {
    dMass leg, total;
    // Each leg has half of fork_mass, so one fork body weighs fork_mass and the upper and lower
    // together twice that. Direction 2 lays the cylinder along z.
    dMassSetCylinderTotal(&leg, d->fork_mass / 2, 2, d->fork_leg_spacing / 8,
                          d->fork_length * 2 / 3);
    double dy = (double)d->fork_lower_position[1] - d->fork_upper_position[1];
    double dz = (double)d->fork_lower_position[2] - d->fork_upper_position[2];
    add_mirrored_pair(&total, &leg, d->fork_leg_spacing / 2, atan(dz / dy));
    dBodySetMass(body, &total);
}

void set_swingarm_body_mass(dBodyID body, const BikeDefinition* d) {
    const float* axle = d->rear_wheel.axle_position;
    double dx = (double)axle[0] - d->swingarm_pivot[0];
    double dy = (double)axle[1] - d->swingarm_pivot[1];
    double dz = (double)axle[2] - d->swingarm_pivot[2];
    // With the built-in pivot and axle, dy = -0.56 and dz = 1.92 give a length of 2 ft.
    double length = sqrt(dx * dx + dy * dy + dz * dz);
    double side = d->frame_box[0] / 4;
    dMass arm, total;
    dMassSetBoxTotal(&arm, d->swingarm_arm_mass, side, side, length);
    // A turn by a about x takes z to (0, -sin a, cos a), hence the minus sign: dy / dz = -0.29
    // gives a = 0.284 and the direction (0, -0.28, 0.96), down toward the axle. Each arm has the
    // full swingarm_arm_mass, so the body weighs two.
    add_mirrored_pair(&total, &arm, d->frame_box[0] / 2, -atan(dy / dz));
    dBodySetMass(body, &total);
}

// Bodies in the order the creation and the reset place them.
static const int32_t placing_order[BIKE_BODY_COUNT] = {
    BIKE_FORK_UPPER,  BIKE_FORK_LOWER, BIKE_SWINGARM, BIKE_FRAME,
    BIKE_FRONT_WHEEL, BIKE_REAR_WHEEL, BIKE_RIDER,
};

void bike_place_bodies(Bike* bike) {
    dMatrix3 unrotated;
    // An angle of 0 gives the identity matrix whatever the axis.
    dRFromAxisAndAngle(unrotated, 0, 1, 0, 0);
    for (int32_t k = 0; k < BIKE_BODY_COUNT; k++) {
        int32_t index = placing_order[k];
        dBodyID body = bike->bodies[index];
        const float* p = bike_design_position(&bike->definition, index);
        dBodySetPosition(body, p[0], p[1], p[2]);
        dBodySetRotation(body, unrotated);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        // Forces added since the last world step would otherwise still act on the freshly placed
        // bodies in the next one.
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
    }
}

void bike_clear_forces(Bike* bike) {
    for (int32_t i = 0; i < BIKE_BODY_COUNT; i++) {
        dBodySetForce(bike->bodies[i], 0, 0, 0);
        dBodySetTorque(bike->bodies[i], 0, 0, 0);
    }
}

// Adding one offset to every body keeps their relative poses, so the joints are not strained.
// Rotations and velocities stay as they are.
void bike_move(Bike* bike, double dx, double dy, double dz) {
    for (int32_t i = 0; i < BIKE_BODY_COUNT; i++) {
        const dReal* p = dBodyGetPosition(bike->bodies[i]);
        dBodySetPosition(bike->bodies[i], p[0] + dx, p[1] + dy, p[2] + dz);
    }
}

// The positions turn about the world origin, not about the bike, and each body's rotation is
// replaced, not combined with the old one. The bodies must therefore be unrotated beforehand, as
// bike_place_bodies leaves them, for their relative poses to survive. Velocities are not turned.
void bike_rotate(Bike* bike, double ax, double ay, double az, double angle) {
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, ax, ay, az, angle);
    for (int32_t i = 0; i < BIKE_BODY_COUNT; i++) {
        dBodyID body = bike->bodies[i];
        const dReal* p = dBodyGetPosition(body);
        dVector3 turned;
        // A quarter turn about y takes (0, 1.98, 3.6) to (3.6, 1.98, 0).
        dMultiply0_331(turned, rotation, p);
        dBodySetRotation(body, rotation);
        dBodySetPosition(body, turned[0], turned[1], turned[2]);
    }
}
