// The camera rotations every view is built from: yaw and pitch, a quaternion, a look from one
// point at another; and the depth-buffer value turned back into a distance.
#include <math.h>

#include "render/render_internal.h"

void build_camera_matrix(float matrix[9], float pitch, float yaw) {
    float sy = sinf(yaw), cy = cosf(yaw), sp = sinf(pitch), cp = cosf(pitch);
    float right[3] = {-cy, 0.0f, sy};
    float back[3] = {-(sy * cp), -sp, -(cy * cp)};
    float up[3];
    vec3_cross(up, back, right);
    mat3_set_column(matrix, 0, right);
    mat3_set_column(matrix, 1, up);
    mat3_set_column(matrix, 2, back);
}

void quat_to_matrix(float m[9], float w, float x, float y, float z) {
    m[0] = 1 - 2 * y * y - 2 * z * z;
    m[1] = 2 * x * y - 2 * w * z;
    m[2] = 2 * x * z + 2 * w * y;
    m[3] = 2 * x * y + 2 * w * z;
    m[4] = 1 - 2 * x * x - 2 * z * z;
    m[5] = 2 * y * z - 2 * w * x;
    m[6] = 2 * x * z - 2 * w * y;
    m[7] = 2 * y * z + 2 * w * x;
    m[8] = 1 - 2 * x * x - 2 * y * y;
}

void build_look_at_matrix(float matrix[9], const float eye[3], const float target[3]) {
    float back[3], right[3], up[3];
    const float world_up[3] = {0.0f, 1.0f, 0.0f};
    vec3_sub(back, eye, target);
    if (vec3_length(back) > 0.0f)
        vec3_normalise(back, back);
    else
        vec3_set(back, 0.0f, 0.0f, 1.0f);
    vec3_cross(right, world_up, back);
    // Looking straight up or down leaves no horizon to keep level: any right axis will do.
    if (vec3_length(right) > 1e-6f)
        vec3_normalise(right, right);
    else
        vec3_set(right, 1.0f, 0.0f, 0.0f);
    vec3_cross(up, back, right);
    mat3_set_column(matrix, 0, right);
    mat3_set_column(matrix, 1, up);
    mat3_set_column(matrix, 2, back);
}

float depth_to_linear(float d) {
    float n = lighting.near_plane, f = lighting.far_plane;
    return ((n * (-f) / ((f - n) * d - f)) - n) / (f - n);
}
