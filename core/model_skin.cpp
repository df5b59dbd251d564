// The per-vertex work of the CPU path, used when the shader programs are off: skinning with up
// to four bone influences a vertex, and the environment-map coordinates of reflective parts.
// The shader programs compute the same on the GPU.
#include <math.h>

#include "core/core_internal.h"

// M d with the rotation given column by column.
static void rotate(const float* m, const float* d, float out[3]) {
    out[0] = m[0] * d[0] + m[3] * d[1] + m[6] * d[2];
    out[1] = m[1] * d[0] + m[4] * d[1] + m[7] * d[2];
    out[2] = m[2] * d[0] + m[5] * d[1] + m[8] * d[2];
}

static void normalise(float v[3]) {
    float l = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f)
        for (int k = 0; k < 3; k++) v[k] /= l;
}

void model_skin_part(Model* part, const float* bone_centres, const float* bone_translations,
                     const float* bone_rotations, int32_t bone_count) {
    if (shaders_in_use || part->bone_count != bone_count || part->vertex_count <= 0) return;
    int32_t v = part->vertex_count;
    for (int32_t i = 0; i < v; i++) {
        const float* rest_p = part->positions + (v + i) * 3;
        const float* rest_n = part->normals + (v + i) * 3;
        const float* rest_t = part->tangents + (v + i) * 3;
        float p[3] = {0, 0, 0}, n[3] = {0, 0, 0}, t[3] = {0, 0, 0};
        for (int k = 0; k < 4; k++) {
            float w = part->bone_weights[i * 4 + k];
            if (!(w > 0.0f)) continue;
            int32_t b = part->bone_indices[i * 4 + k];
            const float* c = bone_centres + b * 3;
            const float* tr = bone_translations + b * 3;
            const float* m = bone_rotations + b * 9;
            float d[3] = {rest_p[0] - c[0], rest_p[1] - c[1], rest_p[2] - c[2]};
            float r[3];
            rotate(m, d, r);
            for (int a = 0; a < 3; a++) p[a] += w * (r[a] + tr[a]);
            rotate(m, rest_n, r);
            for (int a = 0; a < 3; a++) n[a] += w * r[a];
            rotate(m, rest_t, r);
            for (int a = 0; a < 3; a++) t[a] += w * r[a];
        }
        normalise(n);
        normalise(t);
        for (int a = 0; a < 3; a++) {
            part->positions[i * 3 + a] = p[a];
            part->normals[i * 3 + a] = n[a];
            part->tangents[i * 3 + a] = t[a];
        }
    }
}

void model_compute_reflection_uvs(Model* part, const float eye[3], const float position[3],
                                  const float rotation[9]) {
    const float* R = rotation; // row-major: world = R * model + position
    float d[3] = {position[0] - eye[0], position[1] - eye[1], position[2] - eye[2]};
    // o = R^T d: the eye-to-model offset in model space.
    float o[3] = {R[0] * d[0] + R[3] * d[1] + R[6] * d[2], R[1] * d[0] + R[4] * d[1] + R[7] * d[2],
                  R[2] * d[0] + R[5] * d[1] + R[8] * d[2]};
    for (int32_t i = 0; i < part->vertex_count; i++) {
        const float* p = part->positions + i * 3;
        const float* n = part->normals + i * 3;
        float w[3] = {o[0] + p[0], o[1] + p[1], o[2] + p[2]};
        float wn = w[0] * n[0] + w[1] * n[1] + w[2] * n[2];
        float r[3] = {w[0] - 2 * wn * n[0], w[1] - 2 * wn * n[1], w[2] - 2 * wn * n[2]};
        float q[3] = {R[0] * r[0] + R[1] * r[1] + R[2] * r[2],
                      R[3] * r[0] + R[4] * r[1] + R[5] * r[2],
                      R[6] * r[0] + R[7] * r[1] + R[8] * r[2]};
        normalise(q);
        float y = q[1] > 1.0f ? 1.0f : (q[1] < -1.0f ? -1.0f : q[1]);
        float phi = acosf(y) * 0.15915494309189535f;
        float horizontal = sqrtf(q[0] * q[0] + q[2] * q[2]);
        float* uv = part->uvs + i * 2;
        // Straight up or down the direction has no azimuth: the map's centre or rim point.
        uv[0] = 0.5f + (horizontal > 0.0f ? phi * q[0] / horizontal : 0.0f);
        uv[1] = 0.5f + (horizontal > 0.0f ? phi * q[2] / horizontal : 0.0f);
    }
}
