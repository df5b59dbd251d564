// The older 26-byte rider state of version-4 demo files: the frame and its joints as in the
// 39-byte layout, then the rider's place on a slide fixed to the frame instead of its own pose.
#include "bike/bike_internal.h"

namespace {

enum {
    V4_RIDER_SLIDE = 20,
    V4_FRONT_AXLE = 21,
    V4_REAR_AXLE = 22,
    V4_DRIVE = 23,
    V4_ENGINE_SPEED = 24,
};

} // namespace

void packed_state_decode_v4(const Bike* bike, const uint8_t* bytes, DecodedRiderState* out) {
    const BikeDefinition* d = &bike->definition;
    out->has_rider_pose = 0;
    for (int32_t i = 0; i < 3; i++) out->rider_offset[i] = 0;
    out->rider_quaternion[0] = 1;
    for (int32_t i = 1; i < 4; i++) out->rider_quaternion[i] = 0;
    double low = d->rider_slide_min, high = d->rider_slide_max;
    out->rider_slide = low + (high - low) * (bytes[V4_RIDER_SLIDE] / 255.0);
    out->front_axle_angle = packed_axle_angle(bytes[V4_FRONT_AXLE]);
    out->rear_axle_angle = packed_axle_angle(bytes[V4_REAR_AXLE]);
    out->drive = bytes[V4_DRIVE];
    out->crank_speed = packed_crank_speed(packed_read_field(bytes, V4_ENGINE_SPEED, 2));
}
