// The 39-byte packed rider state: the packer that fills it from a bike and the reader that turns
// it back into numbers. Every field is an unsigned fixed-point number over a span, laid down
// byte by byte, little-endian.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

namespace {

// Byte offsets of the 39-byte layout.
enum {
    AT_FRAME_POSITION = 0,
    AT_FRAME_QUATERNION = 9,
    AT_STEERING = 17,
    AT_SWINGARM = 18,
    AT_FORK = 19,
    AT_RIDER_OFFSET = 20,
    AT_RIDER_QUATERNION = 26,
    AT_FRONT_AXLE = 34,
    AT_REAR_AXLE = 35,
    AT_DRIVE = 36,
    AT_ENGINE_SPEED = 37,
};

// The single-precision constants the steering and axle bytes are made with. Their products
// fall just short of 1, so the top of each span packs as 254.
const float quarter_pi = 0.7853982f;
const float two_over_pi = 0.63661975f;
const float half_pi = 1.5707964f;
const float pi_f = 3.1415927f;
const float inverse_two_pi = 0.15915494f;
const float two_pi_f = 6.2831855f;
const float rider_reach = 16.0f; // ft either way along each world axis
const float top_rpm = 32768.0f;

void put_field(uint8_t* bytes, int32_t offset, uint32_t value, int32_t width) {
    for (int32_t i = 0; i < width; i++) bytes[offset + i] = (uint8_t)(value >> (8 * i));
}

// The value in single precision, clamped to [lo, hi] (NaN counts as lo), stored as
// floor((v - lo) / (hi - lo) x (2^bits - 1)). The arithmetic after the rounding to float is
// double, so the steps land where the span says and not one lower or higher.
uint32_t quantise(double value, float lo, float hi, int32_t bits) {
    float v = (float)value;
    if (!(v >= lo)) v = lo;
    if (v > hi) v = hi;
    double span = (double)hi - (double)lo;
    if (!(span > 0)) return 0;
    double steps = (double)((1u << bits) - 1);
    double q = floor(((double)v - (double)lo) / span * steps);
    if (q > steps) q = steps;
    return q > 0 ? (uint32_t)q : 0;
}

// A byte from a clamped angle and two single-precision span constants.
uint32_t quantise_angle(double angle, float half_span, float inverse_span) {
    float a = (float)angle;
    if (!(a >= -half_span)) a = -half_span;
    if (a > half_span) a = half_span;
    double q = floor(((double)a + (double)half_span) * (double)inverse_span * 255.0);
    if (q > 255) q = 255;
    return q > 0 ? (uint32_t)q : 0;
}

void put_quaternion(uint8_t* bytes, int32_t offset, dBodyID body) {
    const dReal* q = dBodyGetQuaternion(body);
    for (int32_t i = 0; i < 4; i++) put_field(bytes, offset + 2 * i, quantise(q[i], -1, 1, 16), 2);
}

uint8_t drive_byte(const Bike* bike) {
    if (bike->crash_timer > 0) {
        int64_t phase = ((int64_t)bike->crash_timer * 15 - 15) / 127;
        if (phase > 15) phase = 15;
        return (uint8_t)(DRIVE_CRASHED | phase << 4);
    }
    int32_t gear = bike->gear < 0 ? 0 : (bike->gear > 6 ? 6 : bike->gear);
    double throttle = (double)bike->throttle * 15.0;
    int32_t t = throttle >= 15 ? 15 : (throttle > 0 ? (int32_t)throttle : 0);
    return (uint8_t)(gear | (bike->dab_blend > 0 ? DRIVE_DAB_BIT : 0) | t << 4);
}

double fraction(uint32_t value, int32_t bits) {
    return (double)value / (double)((1u << bits) - 1);
}

void read_quaternion(const uint8_t* bytes, int32_t offset, double q[4]) {
    for (int32_t i = 0; i < 4; i++)
        q[i] = 2.0 * fraction(packed_read_field(bytes, offset + 2 * i, 2), 16) - 1.0;
}

} // namespace

void bike_pack_state(const Bike* bike, PackedRiderState* out) {
    uint8_t* bytes = out->bytes;
    const BikeDefinition* d = &bike->definition;
    float s = current_terrain->field_size;
    float h = current_terrain->min_height;

    dBodyID frame = bike->bodies[BIKE_FRAME];
    const dReal* p = dBodyGetPosition(frame);
    put_field(bytes, AT_FRAME_POSITION, quantise(p[0], 0, s, 24), 3);
    put_field(bytes, AT_FRAME_POSITION + 3, quantise(p[1], h, h + s, 24), 3);
    put_field(bytes, AT_FRAME_POSITION + 6, quantise(p[2], 0, s, 24), 3);
    put_quaternion(bytes, AT_FRAME_QUATERNION, frame);

    bytes[AT_STEERING] = (uint8_t)quantise_angle(dJointGetHingeAngle(bike->joints[BIKE_STEERING]),
                                                 quarter_pi, two_over_pi);
    // Bit 0 of the swingarm and fork bytes is reserved and written as 0.
    double swingarm = dJointGetHingeAngle(bike->joints[BIKE_SWINGARM_PIVOT]);
    bytes[AT_SWINGARM] = (uint8_t)(quantise(swingarm, -d->swingarm_limit, 0, 8) & ~1u);
    double fork = dJointGetSliderPosition(bike->joints[BIKE_FORK]);
    bytes[AT_FORK] = (uint8_t)(quantise(fork, -d->fork_travel, 0, 8) & ~1u);

    const dReal* r = dBodyGetPosition(bike->bodies[BIKE_RIDER]);
    for (int32_t i = 0; i < 3; i++)
        put_field(bytes, AT_RIDER_OFFSET + 2 * i,
                  quantise(r[i] - p[i], -rider_reach, rider_reach, 16), 2);
    put_quaternion(bytes, AT_RIDER_QUATERNION, bike->bodies[BIKE_RIDER]);

    bytes[AT_FRONT_AXLE] = (uint8_t)quantise_angle(
        dJointGetHingeAngle(bike->joints[BIKE_FRONT_AXLE]), pi_f, inverse_two_pi);
    bytes[AT_REAR_AXLE] = (uint8_t)quantise_angle(dJointGetHingeAngle(bike->joints[BIKE_REAR_AXLE]),
                                                  pi_f, inverse_two_pi);

    bytes[AT_DRIVE] = drive_byte(bike);
    double rpm = (double)bike->crank_speed * bike_rpm_per_rad_s;
    put_field(bytes, AT_ENGINE_SPEED, quantise(rpm, 0, top_rpm, 16), 2);
}

uint32_t packed_read_field(const uint8_t* bytes, int32_t offset, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = width - 1; i >= 0; i--) value = value << 8 | bytes[offset + i];
    return value;
}

double packed_steering_angle(uint32_t byte) {
    return (double)byte / 255.0 * (double)half_pi - (double)quarter_pi;
}

double packed_axle_angle(uint32_t byte) {
    return (double)byte / 255.0 * (double)two_pi_f - (double)pi_f;
}

float packed_crank_speed(uint32_t value) {
    return (float)((double)value / 65535.0 * top_rpm * M_PI / 30.0);
}

// The part both layouts share: bytes 0-19, the frame and its joints.
static void decode_frame(const Bike* bike, const uint8_t* bytes, DecodedRiderState* out) {
    const BikeDefinition* d = &bike->definition;
    double s = current_terrain->field_size;
    double h = current_terrain->min_height;
    out->frame_position[0] = s * fraction(packed_read_field(bytes, AT_FRAME_POSITION, 3), 24);
    out->frame_position[1] =
        h + s * fraction(packed_read_field(bytes, AT_FRAME_POSITION + 3, 3), 24);
    out->frame_position[2] = s * fraction(packed_read_field(bytes, AT_FRAME_POSITION + 6, 3), 24);
    read_quaternion(bytes, AT_FRAME_QUATERNION, out->frame_quaternion);
    out->steering_angle = packed_steering_angle(bytes[AT_STEERING]);
    double limit = d->swingarm_limit, travel = d->fork_travel;
    // Bit 0 of both bytes counts as it stands: records written elsewhere may set it.
    out->swingarm_angle = limit * (bytes[AT_SWINGARM] / 255.0) - limit;
    out->fork_travel = travel * (bytes[AT_FORK] / 255.0) - travel;
}

void packed_state_decode(const Bike* bike, const PackedRiderState* record, int32_t version,
                         DecodedRiderState* out) {
    const uint8_t* bytes = record->bytes;
    decode_frame(bike, bytes, out);
    if (version == 4) {
        packed_state_decode_v4(bike, bytes, out);
        return;
    }
    out->has_rider_pose = 1;
    out->rider_slide = 0;
    for (int32_t i = 0; i < 3; i++) {
        double f = fraction(packed_read_field(bytes, AT_RIDER_OFFSET + 2 * i, 2), 16);
        out->rider_offset[i] = 2.0 * rider_reach * f - rider_reach;
    }
    read_quaternion(bytes, AT_RIDER_QUATERNION, out->rider_quaternion);
    out->front_axle_angle = packed_axle_angle(bytes[AT_FRONT_AXLE]);
    out->rear_axle_angle = packed_axle_angle(bytes[AT_REAR_AXLE]);
    out->drive = bytes[AT_DRIVE];
    out->crank_speed = packed_crank_speed(packed_read_field(bytes, AT_ENGINE_SPEED, 2));
}
