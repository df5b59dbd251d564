// The two pieces of the rider's skeleton that are pure geometry: the two-bone limb solver that
// puts elbows and knees between the joints and their targets, and the small neck model that
// aims the helmet where the rider is heading.
#include "render/render_internal.h"

// Any unit vector square to n: n crossed with the world axis least along it.
static void perpendicular_to(float out[3], const float n[3]) {
    float ax = fabsf(n[0]), ay = fabsf(n[1]), az = fabsf(n[2]);
    float axis[3] = {0.0f, 0.0f, 0.0f};
    if (ax <= ay && ax <= az)
        axis[0] = 1.0f;
    else if (ay <= az)
        axis[1] = 1.0f;
    else
        axis[2] = 1.0f;
    float c[3];
    vec3_cross(c, n, axis);
    vec3_normalise(out, c);
}

void solve_two_bone_ik(float joint[3], const float root[3], float a, const float target[3], float b,
                       const float pole[3]) {
    float to_pole[3];
    vec3_sub(to_pole, pole, root);
    float d[3];
    vec3_sub(d, target, root);
    float length = vec3_length(d);
    float n[3];
    if (length > 0.0f)
        vec3_scale(n, d, 1.0f / length);
    else if (vec3_length(to_pole) > 0.0f)
        vec3_normalise(n, to_pole); // target on the root: reach toward the pole
    else
        vec3_set(n, 0.0f, -1.0f, 0.0f);
    // The limb never straightens fully, and never folds closer than its bones allow: a target
    // inside |a - b| would make the bend's height imaginary, a reach of 0 divide by zero.
    float reach = length;
    if (reach > 0.95f * (a + b)) reach = 0.95f * (a + b);
    float shortest = fabsf(a - b);
    float floor_reach = 1e-4f * (a + b);
    if (shortest < floor_reach) shortest = floor_reach;
    if (reach < shortest) reach = shortest;
    if (!(reach > 0.0f)) {
        vec3_copy(joint, root); // no limb at all
        return;
    }
    float x = (reach * reach + a * a - b * b) / (2.0f * reach);
    float h2 = a * a - x * x;
    float h = h2 > 0.0f ? sqrtf(h2) : 0.0f;
    float m[3];
    vec3_add_scaled(m, to_pole, n, -vec3_dot(n, to_pole));
    if (vec3_length(m) > 1e-6f * (vec3_length(to_pole) + 1.0f))
        vec3_normalise(m, m);
    else
        perpendicular_to(m, n); // pole on the limb's line: any side will do
    float out[3];
    vec3_add_scaled(out, root, n, x);
    vec3_add_scaled(out, out, m, h);
    vec3_copy(joint, out);
}

void compute_head_basis(const float body_rotation[9], const float velocity[3], float basis[9]) {
    float y[3], z[3], v[3];
    mat3_column(y, body_rotation, 1);
    mat3_column(z, body_rotation, 2);
    vec3_copy(v, velocity);
    // Riding forward (against z) the look leads along the way; backward motion is not looked at.
    float g = vec3_dot(v, z);
    if (g >= 0.0f) vec3_add_scaled(v, v, z, -g);
    float d[3];
    vec3_sub(d, z, v);
    float dl2 = vec3_dot(d, d);
    if (dl2 < 1024.0f) {
        float k = sqrtf(dl2) / 32.0f;
        d[0] = z[0] + (d[0] - z[0]) * k;
        d[2] = z[2] + (d[2] - z[2]) * k;
    }
    float h = sqrtf(d[0] * d[0] + d[2] * d[2]);
    float e = (60.0f - h) * h * 0.0058333334f;
    if (e < 0.0f) e = 0.0f;
    e += 0.25f * h;
    float look[3] = {d[0], e, d[2]};
    vec3_normalise(look, look);

    // The neck's rest directions: up and forward of the head, both unit (1 / sqrt(3.25)).
    float up_rest[3], forward_rest[3];
    for (int i = 0; i < 3; i++) {
        up_rest[i] = (1.5f * y[i] - z[i]) * 0.5547002f;
        forward_rest[i] = (1.5f * y[i] + z[i]) * 0.5547002f;
    }
    float w[3] = {0.0f, 1.0f, 0.0f}, dw[3];
    vec3_sub(dw, w, up_rest);
    float dwl = vec3_length(dw);
    if (dwl > 0.5f) vec3_add_scaled(w, up_rest, dw, 0.5f / dwl);

    // Nodding is stiffer than turning: the nod component is tripled, limited, then undone.
    float p[3];
    vec3_add_scaled(p, look, up_rest, 2.0f * vec3_dot(look, up_rest));
    float dp[3];
    vec3_sub(dp, p, forward_rest);
    float dpl = vec3_length(dp);
    if (dpl > 0.75f) vec3_add_scaled(p, forward_rest, dp, 0.75f / dpl);
    vec3_add_scaled(p, p, up_rest, -(2.0f / 3.0f) * vec3_dot(p, up_rest));

    float wp[3], side[3], up[3], forward[3], t[3];
    vec3_cross(wp, w, p);
    vec3_normalise(side, wp);
    vec3_cross(t, p, wp);
    vec3_normalise(up, t);
    vec3_normalise(forward, p);
    mat3_set_column(basis, 0, side);
    mat3_set_column(basis, 1, up);
    mat3_set_column(basis, 2, forward);
}
