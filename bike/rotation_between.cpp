// The angular velocity that turns one orientation into another within a physics tick: what a
// played-back body is given between two records, and the torque target of a driven one.
#include <math.h>

#include "bike/bike_internal.h"

void quat_wxyz_to_matrix(float m[9], double w, double x, double y, double z) {
    float qw = (float)w, qx = (float)x, qy = (float)y, qz = (float)z;
    m[0] = 1 - 2 * (qy * qy + qz * qz);
    m[1] = 2 * (qx * qy - qw * qz);
    m[2] = 2 * (qx * qz + qw * qy);
    m[3] = 2 * (qx * qy + qw * qz);
    m[4] = 1 - 2 * (qx * qx + qz * qz);
    m[5] = 2 * (qy * qz - qw * qx);
    m[6] = 2 * (qx * qz - qw * qy);
    m[7] = 2 * (qy * qz + qw * qx);
    m[8] = 1 - 2 * (qx * qx + qy * qy);
}

Vec3 axis_angle_between(Vec3 axis, Vec3 v, Vec3 d) {
    float along = v3_dot(v, axis) / v3_dot(axis, axis);
    Vec3 v_p = v3_sub(v, v3_scale(axis, along));
    Vec3 n = v3_normalise(axis);
    if (v3_dot(v3_cross(axis, v_p), d) < 0) n = v3_scale(n, -1);
    float c = v3_dot(v3_normalise(v_p), v3_normalise(v3_add(v_p, d)));
    if (c < -1) c = -1;
    if (c > 1) c = 1;
    return v3_scale(n, acosf(c));
}

static Vec3 column(const float m[9], int32_t i) {
    return v3(m[i], m[3 + i], m[6 + i]);
}

void angular_velocity_between(float out[3], const double a[4], const double b[4]) {
    float ma[9], mb[9];
    quat_wxyz_to_matrix(ma, a[0], a[1], a[2], a[3]);
    quat_wxyz_to_matrix(mb, b[0], b[1], b[2], b[3]);
    Vec3 from[3], change[3];
    for (int32_t i = 0; i < 3; i++) {
        from[i] = column(ma, i);
        change[i] = v3_sub(column(mb, i), from[i]);
    }
    // Every column moves at right angles to the rotation axis, so the cross product of two
    // column changes lies along it; the longest of the three is the best conditioned.
    Vec3 candidates[3] = {v3_cross(change[0], change[1]), v3_cross(change[1], change[2]),
                          v3_cross(change[2], change[0])};
    int32_t best = 0;
    float best_length = v3_length_squared(candidates[0]);
    for (int32_t i = 1; i < 3; i++) {
        float length = v3_length_squared(candidates[i]);
        if (length > best_length) {
            best = i;
            best_length = length;
        }
    }
    if (best_length == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    Vec3 turn = axis_angle_between(candidates[best], from[best], change[best]);
    v3_store(out, v3_scale(turn, (float)(1.0 / bike_tick_length)));
}
