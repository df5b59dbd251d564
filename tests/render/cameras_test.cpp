// Camera rotations, keyframe playback, the TV cameras' aiming and the averaged ground height.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "race/race.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

namespace {

const float dt = 1.0f / 128.0f;

TEST(CameraMatrix, YawZeroLooksAlongZAndPositivePitchLooksUp) {
    float m[9];
    build_camera_matrix(m, 0.0f, 0.0f);
    EXPECT_NEAR(-m[2], 0.0f, 1e-6f);
    EXPECT_NEAR(-m[8], 1.0f, 1e-6f); // view = minus the third column
    build_camera_matrix(m, 0.5f, 0.0f);
    EXPECT_NEAR(-m[5], sinf(0.5f), 1e-6f);
    build_camera_matrix(m, 0.0f, 1.5707964f);
    EXPECT_NEAR(-m[2], 1.0f, 1e-6f); // yaw grows toward +x
    EXPECT_NEAR(m[4], 1.0f, 1e-6f);  // up stays up
}

TEST(CameraMatrix, KeyframeQuaternionGivesTheSameRotation) {
    const float angles[][2] = {{0.0f, 0.0f}, {0.3f, 1.0f}, {-0.7f, -2.5f}, {1.2f, 3.0f}};
    for (const auto& a : angles) {
        float pitch = a[0], yaw = a[1];
        const float origin[3] = {0, 0, 0};
        add_camera_keyframe(origin, yaw, pitch, 90.0f, 0);
        const CameraKeyframe* k =
            (const CameraKeyframe*)camera_keyframes.data + camera_keyframes.count - 1;
        float from_key[9], direct[9];
        keyframe_rotation(k->quaternion, from_key);
        build_camera_matrix(direct, pitch, yaw);
        for (int i = 0; i < 9; i++) EXPECT_NEAR(from_key[i], direct[i], 1e-5f) << pitch << " " << i;
    }
    array_free(&camera_keyframes);
}

struct KeyframeTest : ::testing::Test {
    void TearDown() override { array_free(&camera_keyframes); }
    void add(float x, int32_t tick, float fov = 90.0f) {
        const float p[3] = {x, 0.0f, 0.0f};
        add_camera_keyframe(p, 0.0f, 0.0f, fov, tick);
    }
    float x_at(int32_t tick, float* fov = nullptr) {
        float p[3], q[4], f;
        sample_camera_keyframes((const CameraKeyframe*)camera_keyframes.data,
                                camera_keyframes.count, tick, p, q, &f);
        if (fov) *fov = f;
        return p[0];
    }
};

TEST_F(KeyframeTest, KeptInTickOrderWithEqualTicksInInsertionOrder) {
    add(1, 100);
    add(2, 50);
    add(3, 100);
    add(4, 0);
    const CameraKeyframe* k = (const CameraKeyframe*)camera_keyframes.data;
    const float order[] = {4, 2, 1, 3};
    for (int i = 0; i < 4; i++) EXPECT_EQ(k[i].position[0], order[i]);
}

TEST_F(KeyframeTest, OneKeyframeHoldsForEveryTick) {
    add(7, 100);
    for (int32_t t : {-50, 0, 100, 5000}) EXPECT_EQ(x_at(t), 7.0f);
}

TEST_F(KeyframeTest, SegmentRunsFromAKeyframesOwnTickToTheNext) {
    add(0, 0, 60.0f);
    add(8, 128, 100.0f);
    float fov;
    EXPECT_EQ(x_at(0, &fov), 0.0f);
    EXPECT_EQ(fov, 60.0f);
    // Two keys only: no outer tangents, an eased step through the middle.
    EXPECT_NEAR(x_at(64, &fov), 4.0f, 1e-5f);
    EXPECT_NEAR(fov, 80.0f, 1e-5f);
    EXPECT_NEAR(x_at(32), 8.0f * (3.0f / 16.0f - 2.0f / 64.0f), 1e-5f);
    EXPECT_EQ(x_at(128), 8.0f); // past the last key: the last key
}

TEST_F(KeyframeTest, EvenlySpacedKeysGiveTheUniformSpline) {
    // On a straight line at constant speed the spline reproduces the line.
    for (int i = 0; i < 5; i++) add(3.0f * (float)i, 100 * i);
    for (int32_t t = 100; t <= 300; t += 25) EXPECT_NEAR(x_at(t), 0.03f * (float)t, 1e-4f) << t;
}

TEST_F(KeyframeTest, KeyframesOnOneTickGiveTheFollowingSegmentNoEarlierTangent) {
    add(0, 0);
    add(5, 100);
    add(10, 100);
    add(20, 200);
    // At 100 the segment 10 -> 20 starts (the first key with a larger tick is the fourth);
    // its start tangent would divide by a zero spacing and is taken as none.
    EXPECT_EQ(x_at(100), 10.0f);
    float mid = x_at(150);
    EXPECT_TRUE(isfinite(mid));
    // Nor has the last key a later neighbour: an eased step through the middle.
    EXPECT_NEAR(mid, 15.0f, 1e-4f);
}

struct AimTest : ::testing::Test {
    TrackCamera camera;
    ControlVector controls = {};
    void SetUp() override {
        camera = {0, 0, 0, 0, 0, 0, 0, 90, 0};
        tv_auto_camera = 1;
    }
    void TearDown() override { tv_auto_camera = 0; }
};

TEST_F(AimTest, SnapPointsAtTheTargetAtOnce) {
    camera.auto_fov_size = 4.0f;
    const float target[3] = {30.0f, 10.0f, 40.0f};
    const float velocity[3] = {0, 0, 0};
    aim_track_camera(&camera, &controls, target, velocity, 1);
    EXPECT_NEAR(camera.yaw, atan2f(30.0f, 40.0f), 1e-6f);
    EXPECT_NEAR(camera.pitch, atan2f(10.0f, 50.0f), 1e-6f);
    EXPECT_EQ(camera.yaw_rate, 0.0f); // a still target asks for no turn
    float r = sqrtf(30 * 30 + 10 * 10 + 40 * 40);
    EXPECT_NEAR(camera.fov, atan2f(4.0f, r) * 114.59155902616465f, 1e-4f);
}

TEST_F(AimTest, LargeErrorAsksForAQuarterTurnPerSecondReachedWithLimitedAcceleration) {
    // Target 3 rad to the left of where the camera looks.
    const float target[3] = {100.0f * sinf(3.0f), 0.0f, 100.0f * cosf(3.0f)};
    const float still[3] = {0, 0, 0};
    float before = camera.yaw_rate;
    aim_track_camera(&camera, &controls, target, still, 0);
    EXPECT_NEAR(camera.yaw_rate - before, 3.1415927f * dt, 1e-6f);
    // pi/2 takes 64 ticks of pi rad/s^2; the error is still above pi/2 then.
    for (int i = 1; i < 63; i++) aim_track_camera(&camera, &controls, target, still, 0);
    EXPECT_LT(camera.yaw_rate, 1.5707964f);
    for (int i = 0; i < 8; i++) aim_track_camera(&camera, &controls, target, still, 0);
    EXPECT_NEAR(camera.yaw_rate, 1.5707964f, 1e-5f);
}

TEST_F(AimTest, TargetStraightAboveHasYawZero) {
    camera.yaw = 1.0f;
    const float target[3] = {0.0f, 50.0f, 0.0f};
    const float still[3] = {0, 0, 0};
    aim_track_camera(&camera, &controls, target, still, 1);
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_NEAR(camera.pitch, 1.5707964f, 1e-6f);
}

TEST_F(AimTest, ManualRatesComeFromSteerAndShift) {
    tv_auto_camera = 0;
    controls.steer = 1.0f;
    controls.shift = -1.0f;
    const float target[3] = {0, 0, 10};
    const float still[3] = {0, 0, 0};
    aim_track_camera(&camera, &controls, target, still, 1);
    EXPECT_NEAR(camera.yaw_rate, 1.1780972f, 1e-6f);
    EXPECT_NEAR(camera.pitch_rate, -0.7853982f, 1e-6f);
    EXPECT_NEAR(camera.yaw, 1.1780972f * dt, 1e-7f);
}

TEST_F(AimTest, AutoFovEasesTowardTheTarget) {
    camera.auto_fov_size = 4.0f;
    const float target[3] = {0, 0, 100};
    const float still[3] = {0, 0, 0};
    float want = atan2f(4.0f, 100.0f) * 114.59155902616465f;
    aim_track_camera(&camera, &controls, target, still, 0);
    float d = 90.0f - want;
    EXPECT_NEAR(camera.fov, want + d - (2 * d + 1) * dt, 1e-3f);
}

// A heightfield of g x g samples with the given height function.
struct Field {
    Heightfield* hf;
    explicit Field(int32_t g, float spacing, float (*h)(int32_t, int32_t)) {
        hf = (Heightfield*)calloc(1, sizeof(Heightfield));
        hf->grid_size = g;
        hf->grid_spacing = spacing;
        hf->heights = (float*)calloc((size_t)(g * g), sizeof(float));
        for (int32_t j = 0; j < g; j++)
            for (int32_t i = 0; i < g; i++) hf->heights[j * g + i] = h(i, j);
    }
    ~Field() {
        free(hf->heights);
        free(hf);
    }
};

TEST(AverageGroundHeight, FlatGroundIsItsHeight) {
    Field f(9, 2.0f, [](int32_t, int32_t) { return 7.5f; });
    EXPECT_FLOAT_EQ(average_ground_height(f.hf, 8.0f, 8.0f, 3.0f), 7.5f);
    EXPECT_FLOAT_EQ(average_ground_height(f.hf, -50.0f, 3.0f, 10.0f), 7.5f);
}

TEST(AverageGroundHeight, WeighsTheDiscWithASoftEdgeAndReadsEdgesAgainOutside) {
    Field f(9, 1.0f, [](int32_t i, int32_t) { return (float)i; });
    // Symmetric about x = 4: a ramp averages to its middle.
    EXPECT_NEAR(average_ground_height(f.hf, 4.0f, 4.0f, 2.5f), 4.0f, 1e-5f);
    // Near x = 0 the points beyond the edge read height 0 again: the mean drops below x.
    float at_edge = average_ground_height(f.hf, 0.5f, 4.0f, 2.0f);
    float sum = 0, weights = 0;
    for (int j = 1; j <= 7; j++)
        for (int i = -2; i <= 3; i++) {
            float dx = (float)i - 0.5f, dz = (float)j - 4.0f, d2 = dx * dx + dz * dz;
            float w = d2 < 4.0f ? 1.0f : d2 < 9.0f ? 3.0f - sqrtf(d2) : 0.0f;
            sum += w * (float)(i < 0 ? 0 : i);
            weights += w;
        }
    EXPECT_NEAR(at_edge, sum / weights, 1e-5f);
}

TEST(DepthToLinear, NearIsZeroFarIsOne) {
    Lighting saved = lighting;
    lighting.near_plane = 0.25f;
    lighting.far_plane = 5000.0f;
    EXPECT_NEAR(depth_to_linear(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth_to_linear(1.0f), 1.0f, 1e-5f);
    // A point at 1000 ft of a perspective depth buffer.
    float n = 0.25f, fa = 5000.0f, z = 1000.0f;
    float d = (fa / (fa - n)) * (1.0f - n / z);
    EXPECT_NEAR(depth_to_linear(d), (z - n) / (fa - n), 1e-4f);
    lighting = saved;
}

} // namespace
