// The geometric queries every terrain reader shares: height under a point, the ground frame of
// an object, the vertex normal and the normal of the triangle under a point. All read only.
#include <math.h>

#include "terrain/terrain_internal.h"

// The triangle under a point: corners (a, r0), (b, r0), (a, r1) and the weights along them.
struct GroundTriangle {
    int32_t a, b, r0, r1;
    float u, v;
};

static float clamp_cells(float f) {
    if (!(f >= -1.0e7f)) return -1.0e7f;
    return f > 1.0e7f ? 1.0e7f : f;
}

static GroundTriangle locate_triangle(const Heightfield* hf, float x, float z) {
    float r = 1.0f / hf->grid_spacing;
    // Far-off (or NaN) points only need the border heights; keep the cell index in range.
    float fx = clamp_cells(x * r);
    float fz = clamp_cells(z * r);
    float fi = floorf(fx);
    float fj = floorf(fz);
    GroundTriangle t;
    int32_t i = (int32_t)fi;
    int32_t j = (int32_t)fj;
    // Cells of equal parity are cut from (i, j) to (i+1, j+1), the others the other way.
    if ((i ^ j) & 1) {
        t.a = i;
        t.b = i + 1;
        t.u = fx - fi;
    } else {
        t.a = i + 1;
        t.b = i;
        t.u = 1.0f - (fx - fi);
    }
    t.v = fz - fj;
    t.r0 = j;
    t.r1 = j + 1;
    if (t.u + t.v > 1.0f) {
        t.u = 1.0f - t.u;
        t.v = 1.0f - t.v;
        int32_t k = t.a;
        t.a = t.b;
        t.b = k;
        k = t.r0;
        t.r0 = t.r1;
        t.r1 = k;
    }
    return t;
}

float terrain_height_at(const Heightfield* hf, float x, float z) {
    GroundTriangle t = locate_triangle(hf, x, z);
    // Interpolated in double so that a grid vertex (u = 1) gives its sample bit for bit.
    double h0 = terrain_sample(hf, t.a, t.r0);
    double h1 = terrain_sample(hf, t.b, t.r0);
    double h2 = terrain_sample(hf, t.a, t.r1);
    return (float)(h0 + (double)t.u * (h1 - h0) + (double)t.v * (h2 - h0));
}

static void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

static void normalise(float v[3]) {
    float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void terrain_ground_frame(float m[9], float x, float z, float heading) {
    if (heading >= 3.25f) {
        for (int k = 0; k < 9; k++) m[k] = (k % 4 == 0) ? 1.0f : 0.0f;
        return;
    }
    float a[3] = {cosf(heading), 0.0f, -sinf(heading)};
    float up[3] = {0.0f, 1.0f, 0.0f};
    if (heading > -6.283185307179586f) {
        const Heightfield* hf = current_terrain;
        float x1 = x + 1.0f;
        float z1 = z + 1.0f;
        float h0 = terrain_height_at(hf, x, z);
        float h1 = terrain_height_at(hf, x1, z);
        float h2 = terrain_height_at(hf, x, z1);
        // The slope is sampled one foot away, whatever the grid spacing.
        float dx = x1 - x;
        float dz = z1 - z;
        up[0] = -(h1 - h0) * dz;
        up[1] = dx * dz;
        up[2] = -(h2 - h0) * dx;
        normalise(up);
    }
    float b[3];
    cross(a, up, b);
    normalise(b);
    cross(up, b, a);
    normalise(up);
    for (int r = 0; r < 3; r++) {
        m[r * 3 + 0] = a[r];
        m[r * 3 + 1] = up[r];
        m[r * 3 + 2] = b[r];
    }
}

void terrain_vertex_normal(const Heightfield* hf, int32_t i, int32_t j, float n[3]) {
    static const int32_t ring[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                       {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
    float s = hf->grid_spacing;
    float centre = terrain_sample(hf, i, j);
    float q[8][3];
    for (int k = 0; k < 8; k++) {
        // Heights come from the clamped grid; positions stay where the neighbour would be.
        int32_t di = ring[k][0];
        int32_t dj = ring[k][1];
        q[k][0] = (float)(i + di) * s - (float)i * s;
        q[k][1] = terrain_sample(hf, i + di, j + dj) - centre;
        q[k][2] = (float)(j + dj) * s - (float)j * s;
    }
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 8; k++) {
        float c[3];
        cross(q[(k + 1) & 7], q[k], c);
        normalise(c);
        sum[0] += c[0];
        sum[1] += c[1];
        sum[2] += c[2];
    }
    normalise(sum);
    n[0] = sum[0];
    n[1] = sum[1];
    n[2] = sum[2];
}

void terrain_normal_at(const Heightfield* hf, float x, float z, float n[3]) {
    GroundTriangle t = locate_triangle(hf, x, z);
    float s = hf->grid_spacing;
    float p0[3] = {(float)t.a * s, terrain_sample(hf, t.a, t.r0), (float)t.r0 * s};
    float e1[3] = {(float)t.b * s - p0[0], terrain_sample(hf, t.b, t.r0) - p0[1],
                   (float)t.r0 * s - p0[2]};
    float e2[3] = {(float)t.a * s - p0[0], terrain_sample(hf, t.a, t.r1) - p0[1],
                   (float)t.r1 * s - p0[2]};
    cross(e1, e2, n);
    if (n[1] < 0.0f) {
        n[0] = -n[0];
        n[1] = -n[1];
        n[2] = -n[2];
    }
}
