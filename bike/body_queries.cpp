// Small body routines the bike and the AI share: the lean of a body and the horizontal
// drag toward a velocity.
#include <math.h>

#include "bike/bike_internal.h"

// A body-relative direction in world coordinates, in single precision.
static Vec3 body_direction(dBodyID body, double x, double y, double z) {
    dVector3 point;
    dBodyGetRelPointPos(body, x, y, z, point);
    const dReal* origin = dBodyGetPosition(body);
    return v3((float)point[0] - (float)origin[0], (float)point[1] - (float)origin[1],
              (float)point[2] - (float)origin[2]);
}

float body_lean_angle(dBodyID body) {
    Vec3 up = body_direction(body, 0, 1, 0);
    Vec3 forward = body_direction(body, 0, 0, -1);
    float length = sqrtf(forward.x * forward.x + forward.z * forward.z);
    // Pointing straight up or down the body has no heading to lean across.
    if (!(length > 0)) return 0;
    Vec3 heading = v3(forward.x / length, 0, forward.z / length);
    Vec3 right = v3(-heading.z, 0, heading.x);
    float c = v3_dot(up, right);
    if (c < -1) c = -1;
    if (c > 1) c = 1;
    return (float)(acos((double)c) - M_PI / 2);
}

void body_drag_toward_velocity(dBodyID body, float k, const float target[3]) {
    Vec3 velocity = v3_from_dreal(dBodyGetLinearVel(body));
    Vec3 d = v3_sub(velocity, v3_from(target));
    float squared = v3_length_squared(d);
    if (squared < 0.0625f) return;
    float length = sqrtf(squared);
    float s = (length - 0.25f) * 0.8f;
    if (s < 0) s = 0;
    if (s > 1) s = 1;
    float scale = -k * s / length;
    dBodyAddForce(body, d.x * scale, 0, d.z * scale);
}
