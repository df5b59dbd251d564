// The rider's limb solver and neck model: pure geometry, no window.
#include <gtest/gtest.h>

#include <math.h>

#include "render/render_internal.h"

namespace {

float distance(const float a[3], const float b[3]) {
    float d[3];
    vec3_sub(d, a, b);
    return vec3_length(d);
}

bool finite3(const float v[3]) {
    return isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]);
}

struct LimbCase {
    const char* name;
    float target[3];
    float a, b;
    float reach; // the root-to-end distance the joint is solved for
};

// Root at the origin, pole ahead (+z): reachable, over-reached (0.95 (a + b)), and targets
// closer than the bones can fold (|a - b|), down to the root itself.
const LimbCase limb_cases[] = {
    {"reachable", {0.0f, -2.0f, 0.0f}, 1.5f, 1.25f, 2.0f},
    {"over_reach", {0.0f, -10.0f, 0.0f}, 1.5f, 1.25f, 0.95f * 2.75f},
    {"inside_fold", {0.0f, -0.1f, 0.0f}, 1.5f, 1.0f, 0.5f},
    {"at_root", {0.0f, 0.0f, 0.0f}, 1.5f, 1.0f, 0.5f},
};

TEST(TwoBoneSolver, JointKeepsBothBoneLengthsAlongTheClampedReach) {
    const float root[3] = {0.0f, 0.0f, 0.0f};
    const float pole[3] = {0.0f, -1.0f, 3.0f};
    for (const LimbCase& c : limb_cases) {
        SCOPED_TRACE(c.name);
        float joint[3];
        solve_two_bone_ik(joint, root, c.a, c.target, c.b, pole);
        ASSERT_TRUE(finite3(joint));
        EXPECT_NEAR(distance(joint, root), c.a, 1e-4f);
        // The limb's end lies at the clamped reach along the target direction.
        float dir[3] = {0.0f, -1.0f, 0.0f};
        if (vec3_length(c.target) > 0.0f)
            vec3_normalise(dir, c.target);
        else
            vec3_normalise(dir, pole); // on the root: toward the pole
        float end[3];
        vec3_scale(end, dir, c.reach);
        EXPECT_NEAR(distance(joint, end), c.b, 1e-4f);
    }
}

TEST(TwoBoneSolver, BendsTowardThePoleSide) {
    const float root[3] = {1.0f, 2.0f, 3.0f};
    const float target[3] = {1.0f, 0.0f, 3.0f};
    for (float side : {1.0f, -1.0f}) {
        const float pole[3] = {1.0f + side * 5.0f, 1.0f, 3.0f};
        float joint[3];
        solve_two_bone_ik(joint, root, 1.5f, target, 1.5f, pole);
        EXPECT_GT((joint[0] - 1.0f) * side, 1.0f) << side;
        EXPECT_NEAR(joint[2], 3.0f, 1e-5f);
    }
}

TEST(TwoBoneSolver, PoleOnTheLimbLineStillGivesABentLimb) {
    const float root[3] = {0.0f, 0.0f, 0.0f};
    const float target[3] = {0.0f, -2.0f, 0.0f};
    const float pole[3] = {0.0f, -5.0f, 0.0f};
    float joint[3];
    solve_two_bone_ik(joint, root, 1.5f, target, 1.5f, pole);
    ASSERT_TRUE(finite3(joint));
    EXPECT_NEAR(distance(joint, root), 1.5f, 1e-4f);
    EXPECT_NEAR(distance(joint, target), 1.5f, 1e-4f);
}

TEST(TwoBoneSolver, OutMayShareThePolesStorage) {
    const float root[3] = {0.0f, 0.0f, 0.0f};
    const float target[3] = {0.0f, -2.0f, 0.0f};
    float pole_and_joint[3] = {0.0f, -1.0f, 4.0f};
    float expected[3];
    solve_two_bone_ik(expected, root, 1.25f, target, 1.5f, pole_and_joint);
    solve_two_bone_ik(pole_and_joint, root, 1.25f, target, 1.5f, pole_and_joint);
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(pole_and_joint[k], expected[k]);
}

void expect_orthonormal(const float m[9]) {
    float c[3][3];
    for (int k = 0; k < 3; k++) mat3_column(c[k], m, k);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(vec3_length(c[i]), 1.0f, 1e-5f);
        for (int j = i + 1; j < 3; j++) EXPECT_NEAR(vec3_dot(c[i], c[j]), 0.0f, 1e-5f);
    }
    float x[3];
    vec3_cross(x, c[0], c[1]);
    EXPECT_NEAR(vec3_dot(x, c[2]), 1.0f, 1e-5f); // right-handed
}

// A rotation about the world's vertical axis, row-major.
void yaw_matrix(float m[9], float a) {
    const float r[9] = {cosf(a), 0, sinf(a), 0, 1, 0, -sinf(a), 0, cosf(a)};
    for (int i = 0; i < 9; i++) m[i] = r[i];
}

void multiply(float out[9], const float a[9], const float b[9]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            float s = 0.0f;
            for (int k = 0; k < 3; k++) s += a[i * 3 + k] * b[k * 3 + j];
            out[i * 3 + j] = s;
        }
}

TEST(HeadBasis, StandingRiderLooksAheadAndLevelWithinTheNeck) {
    const float upright[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float still[3] = {0, 0, 0};
    float basis[9];
    compute_head_basis(upright, still, basis);
    expect_orthonormal(basis);
    // Everything happens in the rider's y-z plane: the side axis is the body's x axis.
    EXPECT_NEAR(fabsf(basis[0]), 1.0f, 1e-5f);
    EXPECT_NEAR(basis[3], 0.0f, 1e-5f);
    EXPECT_NEAR(basis[6], 0.0f, 1e-5f);
}

TEST(HeadBasis, TurnsWithTheRiderAboutTheVertical) {
    const float body[9] = {0.96f, -0.28f, 0.0f, 0.28f, 0.96f, 0.0f, 0.0f, 0.0f, 1.0f};
    const float velocity[3] = {3.0f, 0.5f, -20.0f};
    float basis[9], turn[9], turned_body[9], turned_basis[9], expected[9];
    compute_head_basis(body, velocity, basis);
    expect_orthonormal(basis);
    yaw_matrix(turn, 0.7f);
    multiply(turned_body, turn, body);
    float turned_velocity[3];
    for (int i = 0; i < 3; i++)
        turned_velocity[i] = turn[i * 3] * velocity[0] + turn[i * 3 + 1] * velocity[1] +
                             turn[i * 3 + 2] * velocity[2];
    compute_head_basis(turned_body, turned_velocity, turned_basis);
    multiply(expected, turn, basis);
    for (int i = 0; i < 9; i++) EXPECT_NEAR(turned_basis[i], expected[i], 1e-4f) << i;
}

TEST(HeadBasis, NoDirectionAtAllStaysFinite) {
    // Lying on its back with the body's z axis straight up and no motion: no heading.
    const float lying[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    const float still[3] = {0, 0, 0};
    float basis[9];
    compute_head_basis(lying, still, basis);
    for (float v : basis) EXPECT_TRUE(isfinite(v));
}

} // namespace
