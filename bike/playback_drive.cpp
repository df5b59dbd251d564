// A played-back bike that a collision woke: it is simulated, and a spring on its frame pulls it
// back toward the record as the wake level decays, while the record's drive state and inputs
// steer it. Driven records are read in the 39-byte layout.
#include "bike/bike_internal.h"

namespace {

const double pull_limit = 2500; // lbf, and lbf ft for the torque

// The pull is stiffness times the error plus damping times the velocity difference, so the two
// terms are simply added.
struct PullGains {
    double stiffness;
    double damping; // negative: against the velocity difference
};

double clamp01(double x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

// Free for the first quarter second after waking, then pulled ever harder.
PullGains pull_gains(float wake_level) {
    // Level 0.6 gives s = 0.6 and gains of 3000 and -300. Both ramps give 5000 and -500 at level
    // 0.5, so the pull does not jump there. bike_apply_packed_state comes here only above 0.25,
    // where stiffness would reach 27500.
    double w = wake_level;
    if (w > 0.75) return PullGains{0, 0};
    if (w > 0.5) {
        double s = clamp01((0.75 - w) * 4);
        return PullGains{5000 * s, -500 * s};
    }
    double s = clamp01((0.5 - w) * 2);
    return PullGains{5000 + 45000 * s, -500};
}

void add_capped(dBodyID body, const double v[3], int torque) {
    // The vector is scaled as a whole, which keeps its direction: (3000, 4000, 0) has length 5000
    // and becomes (1500, 2000, 0).
    double length = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    double scale = length > pull_limit ? pull_limit / length : 1;
    if (torque)
        dBodyAddTorque(body, v[0] * scale, v[1] * scale, v[2] * scale);
    else
        dBodyAddForce(body, v[0] * scale, v[1] * scale, v[2] * scale);
}

void unit_quaternion(const double q[4], double out[4]) {
    double length = sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A quaternion of length zero becomes the identity, w first, instead of dividing by zero.
    for (int32_t i = 0; i < 4; i++) out[i] = length > 0 ? q[i] / length : (i == 0 ? 1 : 0);
}

void pull_frame(Bike* bike, const DecodedRiderState* target, const DecodedRiderState* earlier,
                const DecodedRiderState* later, int32_t ticks) {
    PullGains g = pull_gains(bike->wake_level);
    dBodyID frame = bike->bodies[BIKE_FRAME];
    const dReal* p = dBodyGetPosition(frame);
    const dReal* v = dBodyGetLinearVel(frame);
    double time = ticks * bike_tick_length, force[3];
    for (int32_t i = 0; i < 3; i++) {
        double target_velocity = (later->frame_position[i] - earlier->frame_position[i]) / time;
        force[i] =
            g.stiffness * (target->frame_position[i] - p[i]) + g.damping * (v[i] - target_velocity);
    }
    add_capped(frame, force, 0);

    double to[4];
    unit_quaternion(target->frame_quaternion, to);
    double from[4];
    const dReal* q = dBodyGetQuaternion(frame);
    for (int32_t i = 0; i < 4; i++) from[i] = q[i];
    float spin[3];
    angular_velocity_between(spin, from, to);
    const dReal* omega = dBodyGetAngularVel(frame);
    double torque[3];
    // The spin is the rate that covers the turn in one tick, so times the tick length it is the
    // angle still missing. Damping acts on the frame's whole spin here, not on a difference from
    // the record.
    for (int32_t i = 0; i < 3; i++)
        torque[i] = g.stiffness * (bike_tick_length * spin[i]) + g.damping * omega[i];
    add_capped(frame, torque, 1);
}

// Forward (-1) and back (+1) as the record's rider sits relative to its seat.
float recorded_lean(const Bike* bike, const DecodedRiderState* target) {
    const BikeDefinition* d = &bike->definition;
    double q[4];
    unit_quaternion(target->frame_quaternion, q);
    float m[9];
    quat_wxyz_to_matrix(m, q[0], q[1], q[2], q[3]);
    const double* o = target->rider_offset;
    // The offset is along world axes; projecting it on the second and third matrix columns gives
    // its up and back parts in the frame. With sit 0, a rider 0.2 below and 0.3 behind the seat
    // gives 0.1 + 0.3 = 0.4.
    double up = o[0] * m[1] + o[1] * m[4] + o[2] * m[7];
    double back = o[0] * m[2] + o[1] * m[5] + o[2] * m[8];
    double seat_y = (double)d->rider_position[1] - d->frame_position[1];
    double seat_z = (double)d->rider_position[2] - d->frame_position[2];
    double lean = (seat_y - up) * (0.5 + 0.5 * bike->sit) - (seat_z - back);
    return bike_clamp((float)lean, -1, 1);
}

void follow_drive_byte(Bike* bike, uint8_t drive) {
    if (drive_shows_crash(drive)) {
        // Only the first crashed tick places the feet; after that they are loose and must not be
        // reset.
        if (bike->crash_timer == 0) bike_place_feet_for_crash(bike);
        dJointAttach(bike->joints[BIKE_RIDER_JOINT], 0, 0);
        bike->throttle = 0;
        bike->crash_timer = packed_crash_timer((uint32_t)drive >> 4);
        bike->sit = 0;
        return;
    }
    // A nonzero timer means the rider's joint is still detached, so this test must come before the
    // timer is cleared.
    if (bike->crash_timer != 0) bike_reattach_rider(bike);
    bike->crash_timer = 0;
    bike->gear = packed_gear(bike, drive & 7);
    bike->throttle = (float)(drive >> 4) / 15.0f;
    bike->sit = (drive & DRIVE_DAB_BIT) ? 1.0f : 0.0f;
}

} // namespace

void bike_drive_toward_state(Bike* bike, const PackedRiderState* target,
                             const PackedRiderState* earlier, const PackedRiderState* later,
                             int32_t ticks_between) {
    DecodedRiderState shown, before, after;
    packed_state_decode(bike, target, PACKED_STATE_VERSION, &shown);
    packed_state_decode(bike, earlier, PACKED_STATE_VERSION, &before);
    packed_state_decode(bike, later, PACKED_STATE_VERSION, &after);
    pull_frame(bike, &shown, &before, &after, ticks_between < 1 ? 1 : ticks_between);

    dJointID steering = bike->joints[BIKE_STEERING];
    // Subtracting the hinge rate damps the steering. At rest and 0.4 rad short of the record,
    // steer becomes 0.1.
    double error =
        shown.steering_angle - dJointGetHingeAngle(steering) - dJointGetHingeAngleRate(steering);
    bike->steer = bike_clamp((float)(0.25 * error), -1, 1);

    // This goes before the lean, which depends on the crash timer and sit set here.
    follow_drive_byte(bike, shown.drive);
    bike->lean = bike_is_crashed(bike) ? 0.0f : recorded_lean(bike, &shown);
    bike->crank_speed = shown.crank_speed;
}
