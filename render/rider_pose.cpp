// The rider's nine-bone skeleton for one frame, solved afresh from the simulation: the hands on
// the grips, the feet on their targets, the torso from hips to shoulders and the helmet aimed
// by the neck. Bones are given as a world origin and the images of the model's x, y, z axes.
#include "bike/bike.h"
#include "render/render_internal.h"

enum { BONE_LEFT_FOREARM, BONE_RIGHT_FOREARM, BONE_LEFT_UPPER_ARM, BONE_RIGHT_UPPER_ARM };
enum { BONE_LEFT_SHIN = 4, BONE_RIGHT_SHIN, BONE_LEFT_THIGH, BONE_RIGHT_THIGH, BONE_TORSO };

static void set_bone(float origins[RIDER_BONES][3], float rotations[RIDER_BONES][9], int bone,
                     const float origin[3], const float x[3], const float y[3], const float z[3]) {
    vec3_copy(origins[bone], origin);
    vec3_copy(rotations[bone], x);
    vec3_copy(rotations[bone] + 3, y);
    vec3_copy(rotations[bone] + 6, z);
}

// An upper arm at the shoulder along x (from a toward b), its z square to the arm and the
// torso's line u.
static void set_upper_arm(float origins[RIDER_BONES][3], float rotations[RIDER_BONES][9], int bone,
                          const float shoulder[3], const float a[3], const float b[3],
                          const float u[3]) {
    float x[3], y[3], z[3], t[3];
    vec3_sub(t, a, b);
    vec3_normalise(x, t);
    vec3_cross(t, x, u);
    vec3_normalise(z, t);
    vec3_cross(y, z, x);
    set_bone(origins, rotations, bone, shoulder, x, y, z);
}

static void rider_point(const BodyFrame* rider, float x, float y, float z, float out[3]) {
    const float local[3] = {x, y, z};
    frame_point(rider, local, out);
}

void pose_rider_arms(const Bike* bike, const BodyFrame* rider, float origins[RIDER_BONES][3],
                     float rotations[RIDER_BONES][9]) {
    const BikeDefinition* d = &bike->definition;
    const float* sl = d->shoulder_points[0];
    const float* sr = d->shoulder_points[1];
    const float* hl = d->hip_points[0];
    BodyFrame fork;
    read_body_frame(bike->bodies[BIKE_FORK_UPPER], &fork);
    float u_local[3] = {0.0f, sl[1] - hl[1], sl[2] - hl[2]}, u[3];
    frame_vector(rider, u_local, u);
    float s_l[3], s_r[3], g_l[3], g_r[3], ds[3], dg[3];
    frame_point(rider, sl, s_l);
    frame_point(rider, sr, s_r);
    frame_point(&fork, d->grip_points[0], g_l);
    frame_point(&fork, d->grip_points[1], g_r);
    vec3_sub(ds, s_r, s_l);
    vec3_sub(dg, g_r, g_l);

    // Elbow poles below, behind and outside the shoulders; the throttle hand's elbow drops a
    // little as it twists, and a shoulder dropped by leaning lifts the other elbow.
    float pole[3], e_l[3], e_r[3];
    rider_point(rider, sl[0] - 0.5f, sl[1] - (1.0f + 1.5f * fmaxf(ds[1], 0.0f)), sl[2] + 2.0f,
                pole);
    vec3_sub(pole, pole, dg);
    solve_two_bone_ik(e_l, s_l, d->upper_arm_length, g_l, d->forearm_length, pole);
    rider_point(rider, sr[0] + 0.5f,
                sr[1] - (0.9f + 0.125f * bike->throttle + 1.5f * fmaxf(-ds[1], 0.0f)), sr[2] + 2.0f,
                pole);
    vec3_add(pole, pole, dg);
    solve_two_bone_ik(e_r, s_r, d->upper_arm_length, g_r, d->forearm_length, pole);

    set_upper_arm(origins, rotations, BONE_LEFT_UPPER_ARM, s_l, s_l, e_l, u);
    set_upper_arm(origins, rotations, BONE_RIGHT_UPPER_ARM, s_r, e_r, s_r, u);
    float x[3], y[3], z[3], t[3];
    vec3_sub(t, e_l, g_l);
    vec3_normalise(x, t);
    float across[3];
    vec3_sub(across, g_l, g_r);
    vec3_cross(t, across, x);
    vec3_normalise(y, t);
    vec3_cross(z, x, y);
    set_bone(origins, rotations, BONE_LEFT_FOREARM, e_l, x, y, z);

    vec3_sub(t, g_r, e_r);
    vec3_normalise(x, t);
    vec3_cross(t, dg, x);
    vec3_normalise(z, t);
    vec3_cross(y, x, z);
    set_bone(origins, rotations, BONE_RIGHT_FOREARM, e_r, x, y, z);
}

// A thigh from hip h to knee k and the shin from k to foot f; dh runs from the left hip to the
// right one, w blends the shin's twist toward the leg's own plane as the foot goes down.
static void pose_leg(float origins[RIDER_BONES][3], float rotations[RIDER_BONES][9], int thigh,
                     int shin, const float h[3], const float k[3], const float f[3],
                     const float dh[3], float w) {
    float x[3], y[3], z[3], t[3];
    vec3_sub(t, h, k);
    vec3_normalise(y, t);
    vec3_cross(t, dh, y);
    vec3_normalise(z, t);
    vec3_cross(x, y, z);
    set_bone(origins, rotations, thigh, h, x, y, z);

    vec3_sub(t, k, f);
    vec3_normalise(y, t);
    float a[3], b[3], n[3], v[3];
    vec3_sub(a, h, k);
    vec3_sub(b, f, k);
    vec3_cross(n, a, b);
    if (vec3_dot(n, n) >= 0.001f) {
        float nd[3];
        vec3_sub(nd, n, dh);
        vec3_add_scaled(v, dh, nd, w);
    } else {
        vec3_copy(v, dh);
    }
    vec3_cross(t, v, y);
    vec3_normalise(z, t);
    vec3_cross(x, y, z);
    set_bone(origins, rotations, shin, k, x, y, z);
}

void pose_rider_legs(const Bike* bike, const BodyFrame* rider, float origins[RIDER_BONES][3],
                     float rotations[RIDER_BONES][9]) {
    const BikeDefinition* d = &bike->definition;
    const float* hl = d->hip_points[0];
    const float* hr = d->hip_points[1];
    float h_l[3], h_r[3], dh[3], f_l[3], f_r[3], w_l = 0.0f, w_r = 0.0f;
    frame_point(rider, hl, h_l);
    frame_point(rider, hr, h_r);
    vec3_sub(dh, h_r, h_l);
    compute_rider_foot_targets(bike, f_l, &w_l, f_r, &w_r);
    // Knees bend forward and a little outward.
    float pole[3], k_l[3], k_r[3];
    rider_point(rider, hl[0] - 0.5f, hl[1], hl[2] - 2.0f, pole);
    solve_two_bone_ik(k_l, h_l, d->thigh_length, f_l, d->shin_length, pole);
    rider_point(rider, hr[0] + 0.5f, hr[1], hr[2] - 2.0f, pole);
    solve_two_bone_ik(k_r, h_r, d->thigh_length, f_r, d->shin_length, pole);
    pose_leg(origins, rotations, BONE_LEFT_THIGH, BONE_LEFT_SHIN, h_l, k_l, f_l, dh, w_l);
    pose_leg(origins, rotations, BONE_RIGHT_THIGH, BONE_RIGHT_SHIN, h_r, k_r, f_r, dh, w_r);
}

void pose_rider_torso(const Bike* bike, const BodyFrame* rider, float origins[RIDER_BONES][3],
                      float rotations[RIDER_BONES][9]) {
    const BikeDefinition* d = &bike->definition;
    float origin[3], shoulders[3], x[3], y[3], z[3], t[3];
    rider_point(rider, 0.0f, d->hip_points[0][1], d->hip_points[0][2], origin);
    rider_point(rider, 0.0f, d->shoulder_points[0][1], d->shoulder_points[0][2], shoulders);
    mat3_column(x, rider->rotation, 0);
    vec3_sub(t, shoulders, origin);
    vec3_normalise(y, t);
    vec3_cross(z, x, y);
    set_bone(origins, rotations, BONE_TORSO, origin, x, y, z);
}

void pose_rider_head(const Bike* bike, const BodyFrame* rider, float position[3], float basis[9]) {
    frame_point(rider, bike->definition.head_point, position);
    const dReal* v = dBodyGetLinearVel(bike->bodies[BIKE_RIDER]);
    const float velocity[3] = {(float)v[0], (float)v[1], (float)v[2]};
    compute_head_basis(rider->rotation, velocity, basis);
}

void compute_rider_upper_body_pose(const Bike* bike, float origins[RIDER_BONES][3],
                                   float rotations[RIDER_BONES][9]) {
    BodyFrame rider;
    read_body_frame(bike->bodies[BIKE_RIDER], &rider);
    pose_rider_arms(bike, &rider, origins, rotations);
}

void compute_rider_lower_body_pose(const Bike* bike, float origins[RIDER_BONES][3],
                                   float rotations[RIDER_BONES][9]) {
    BodyFrame rider;
    read_body_frame(bike->bodies[BIKE_RIDER], &rider);
    pose_rider_legs(bike, &rider, origins, rotations);
}

void compute_rider_head_pose(const Bike* bike, float position[3], float basis[9]) {
    BodyFrame rider;
    read_body_frame(bike->bodies[BIKE_RIDER], &rider);
    pose_rider_head(bike, &rider, position, basis);
}
