// Placing a bike on a packed rider state: the seven bodies put where the record says, one after
// the other from the frame outward, and the drive state taken over.
#include "bike/bike_internal.h"

namespace {

// The world point of a body at a local point.
void world_point(dBodyID body, const double local[3], dVector3 out) {
    // The body's present position and rotation are used, so a parent must be placed before
    // anything that hangs on it.
    dBodyGetRelPointPos(body, local[0], local[1], local[2], out);
}

// The local point from one design position to another.
void design_offset(const float* to, const float* from, double out[3]) {
    // Design positions share one set of axes, so the plain difference serves as a local offset in
    // the body at from.
    for (int32_t i = 0; i < 3; i++) out[i] = (double)to[i] - from[i];
}

// parent's rotation times the rotation by angle about the axis (the body turned on its joint).
void set_turned_rotation(dBodyID body, dBodyID parent, double ax, double ay, double az,
                         double angle) {
    dMatrix3 local, turned;
    dRFromAxisAndAngle(local, ax, ay, az, angle);
    // With the parent's rotation on the left, the axis is read in the parent's own axes; an angle
    // of 0 gives exactly the parent's rotation.
    dMultiply0_333(turned, dBodyGetRotation(parent), local);
    dBodySetRotation(body, turned);
}

void place_body(dBodyID body, const dVector3 position) {
    dBodySetPosition(body, position[0], position[1], position[2]);
}

void place_frame(Bike* bike, const DecodedRiderState* s) {
    dBodyID frame = bike->bodies[BIKE_FRAME];
    dBodySetPosition(frame, s->frame_position[0], s->frame_position[1], s->frame_position[2]);
    dBodySetQuaternion(frame, s->frame_quaternion);
}

void place_fork_upper(Bike* bike, const DecodedRiderState* s) {
    const BikeDefinition* d = &bike->definition;
    dBodyID frame = bike->bodies[BIKE_FRAME], fork = bike->bodies[BIKE_FORK_UPPER];
    double local[3], axis[3];
    design_offset(d->fork_upper_position, d->frame_position, local);
    // The steering axis runs up the fork leg, from lower to upper. It needs no unit length, as ODE
    // normalises it, and steering turns the fork without moving its centre.
    design_offset(d->fork_upper_position, d->fork_lower_position, axis);
    dVector3 position;
    world_point(frame, local, position);
    place_body(fork, position);
    set_turned_rotation(fork, frame, axis[0], axis[1], axis[2], s->steering_angle);
}

void place_swingarm(Bike* bike, const DecodedRiderState* s) {
    const BikeDefinition* d = &bike->definition;
    dBodyID frame = bike->bodies[BIKE_FRAME], swingarm = bike->bodies[BIKE_SWINGARM];
    double b = s->swingarm_angle;
    double arm_y = (double)d->swingarm_position[1] - d->swingarm_pivot[1];
    double arm_z = (double)d->swingarm_position[2] - d->swingarm_pivot[2];
    // The body's centre is not at the pivot, so it has to be swung round it as well as turned. An
    // arm reaching 1 straight back, with an angle of 0.1, ends at about y -0.1 and z 0.995 from
    // the pivot. The x offset lies along the axis and stays as designed.
    double turned_y = arm_y * cos(b) - arm_z * sin(b);
    double turned_z = arm_y * sin(b) + arm_z * cos(b);
    double local[3] = {(double)d->swingarm_position[0] - d->frame_position[0],
                       d->swingarm_pivot[1] + turned_y - d->frame_position[1],
                       d->swingarm_pivot[2] + turned_z - d->frame_position[2]};
    dVector3 position;
    world_point(frame, local, position);
    place_body(swingarm, position);
    set_turned_rotation(swingarm, frame, 1, 0, 0, b);
}

void place_fork_lower(Bike* bike, const DecodedRiderState* s) {
    const BikeDefinition* d = &bike->definition;
    dBodyID upper = bike->bodies[BIKE_FORK_UPPER], lower = bike->bodies[BIKE_FORK_LOWER];
    double leg[3];
    design_offset(d->fork_lower_position, d->fork_upper_position, leg);
    double length = sqrt(leg[0] * leg[0] + leg[1] * leg[1] + leg[2] * leg[2]);
    double local[3];
    // Travel is added along the leg, positive lengthening it: a leg of 2 with travel 0.25 puts the
    // lower part 2.25 from the upper. The two design positions must differ, since the leg's length
    // is divided by. Steering is already in the upper part's pose.
    for (int32_t i = 0; i < 3; i++) local[i] = leg[i] + s->fork_travel * leg[i] / length;
    dVector3 position;
    world_point(upper, local, position);
    place_body(lower, position);
    dBodySetRotation(lower, dBodyGetRotation(upper));
}

void place_rider(Bike* bike, const DecodedRiderState* s) {
    const BikeDefinition* d = &bike->definition;
    dBodyID frame = bike->bodies[BIKE_FRAME], rider = bike->bodies[BIKE_RIDER];
    if (s->has_rider_pose) {
        // The offset is added along world axes and the rotation is the rider's own, so the frame's
        // rotation plays no part here.
        dBodySetPosition(rider, s->frame_position[0] + s->rider_offset[0],
                         s->frame_position[1] + s->rider_offset[1],
                         s->frame_position[2] + s->rider_offset[2]);
        dBodySetQuaternion(rider, s->rider_quaternion);
        return;
    }
    // Version 4: on the slide, turned with the frame.
    const float* axis = d->rider_slide_axis;
    // Dividing by the axis length makes rider_slide a distance along the slide, whatever the
    // length of the stored axis.
    double length =
        sqrt((double)axis[0] * axis[0] + (double)axis[1] * axis[1] + (double)axis[2] * axis[2]);
    double local[3];
    for (int32_t i = 0; i < 3; i++)
        local[i] =
            (double)d->rider_position[i] + s->rider_slide * axis[i] / length - d->frame_position[i];
    dVector3 position;
    world_point(frame, local, position);
    place_body(rider, position);
    dBodySetRotation(rider, dBodyGetRotation(frame));
}

// A wheel on its carrier, turned backwards about the axle by the stored angle.
void place_wheel(Bike* bike, int32_t wheel, int32_t carrier, const float* axle,
                 const float* carrier_position, double angle) {
    // The offset is the design one; suspension travel and steering reach the wheel through its
    // carrier's pose.
    double local[3];
    design_offset(axle, carrier_position, local);
    dVector3 position;
    world_point(bike->bodies[carrier], local, position);
    place_body(bike->bodies[wheel], position);
    set_turned_rotation(bike->bodies[wheel], bike->bodies[carrier], -1, 0, 0, angle);
}

void take_drive_state(Bike* bike, const DecodedRiderState* s) {
    uint32_t drive = s->drive;
    // Gear is left as it was during a crash. Sit and the feet are not touched here, unlike in
    // follow_drive_byte; bike_apply_packed_state places the feet itself once it sees the timer
    // leave 0.
    if (drive_shows_crash(s->drive)) {
        dJointAttach(bike->joints[BIKE_RIDER_JOINT], 0, 0);
        bike->throttle = 0;
        bike->crash_timer = packed_crash_timer(drive >> 4);
    } else {
        if (bike->crash_timer != 0) bike_reattach_rider(bike);
        bike->crash_timer = 0;
        bike->gear = packed_gear(bike, drive & 7);
        bike->throttle = (float)(drive >> 4) / 15.0f;
    }
    bike->crank_speed = s->crank_speed;
}

} // namespace

int32_t packed_gear(const Bike* bike, uint32_t bits) {
    // Bits 6 and 7 count as gear 5, then gears without a positive ratio are skipped downward: with
    // ratios only up to gear 3, a stored 5 gives 3. Gear 0 is accepted without looking at its
    // ratio.
    int32_t gear = bits > 5 ? 5 : (int32_t)bits;
    while (gear > 0 && !(bike->definition.gear_ratios[gear] > 0)) gear--;
    return gear;
}

void bike_reattach_rider(Bike* bike) {
    dBodyID frame = bike->bodies[BIKE_FRAME], rider = bike->bodies[BIKE_RIDER];
    dVector3 kept_position;
    dQuaternion kept_quaternion;
    const dReal* p = dBodyGetPosition(rider);
    const dReal* q = dBodyGetQuaternion(rider);
    // ODE returns pointers into the body's live state, so the pose must be copied before the rider
    // is moved to the seat.
    for (int32_t i = 0; i < 3; i++) kept_position[i] = p[i];
    for (int32_t i = 0; i < 4; i++) kept_quaternion[i] = q[i];
    // The joint takes its frame from where the rider is when attached: the seat.
    dVector3 seat;
    bike_seat_point(bike, seat);
    place_body(rider, seat);
    dBodySetRotation(rider, dBodyGetRotation(frame));
    dJointAttach(bike->joints[BIKE_RIDER_JOINT], rider, frame);
    // The rider goes back where it was, so its distance from the seat now counts as displacement
    // in the joint rather than as its rest position.
    place_body(rider, kept_position);
    dBodySetQuaternion(rider, kept_quaternion);
}

void bike_place_feet_for_crash(Bike* bike) {
    int32_t crash_timer = bike->crash_timer;
    // With the timer above 0 the targets would be blended toward the old foot positions. At 0 they
    // are the pegs, or the ground while dabbing; the real timer is put back at the end.
    bike->crash_timer = 0;
    compute_rider_foot_targets(bike, bike->feet[0].position, NULL, bike->feet[1].position, NULL);
    for (int32_t k = 0; k < 2; k++) {
        const float* f = bike->feet[k].position;
        dVector3 velocity;
        // The feet start with the velocity the rider's body has at that point, so the bodies'
        // velocities must be set before this call.
        dBodyGetPointVel(bike->bodies[BIKE_RIDER], f[0], f[1], f[2], velocity);
        for (int32_t i = 0; i < 3; i++) bike->feet[k].velocity[i] = (float)velocity[i];
    }
    bike->crash_timer = crash_timer;
}

void bike_unpack_state(Bike* bike, const PackedRiderState* record, int32_t version) {
    const BikeDefinition* d = &bike->definition;
    DecodedRiderState s;
    packed_state_decode(bike, record, version, &s);
    // Parents come first: the upper fork before the lower, and each wheel after its carrier. Only
    // poses are set, and the velocities are left to the caller.
    place_frame(bike, &s);
    place_fork_upper(bike, &s);
    place_swingarm(bike, &s);
    place_fork_lower(bike, &s);
    place_rider(bike, &s);
    place_wheel(bike, BIKE_FRONT_WHEEL, BIKE_FORK_LOWER, d->front_wheel.axle_position,
                d->fork_lower_position, s.front_axle_angle);
    place_wheel(bike, BIKE_REAR_WHEEL, BIKE_SWINGARM, d->rear_wheel.axle_position,
                d->swingarm_position, s.rear_axle_angle);
    // This comes last because reattaching the rider reads the frame's new pose and keeps the
    // rider's. The crash timer is overwritten too, so a caller that needs the old one must save it
    // first.
    take_drive_state(bike, &s);
}
