// The third-person camera's direction and eye, the orbit view's and the free camera's controls.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "app/app_internal.h"
#include "race/race.h"
#include "render/render.h"
#include "terrain/terrain.h"
#include "test_settings.h"

namespace {

// The result is not unit length. It is heading * (1 - s) + velocity * s, with s rising from 0 at
// 10 ft/s to 1 at 30. The row at 20 ft/s gives x = 0.5 * 20 = 10 and z = 0.5 * -1 = -0.5. A rigid
// camera ignores the velocity even at 40 ft/s.
TEST(ChaseDirection, SwingsFromHeadingToTravelWithSpeed) {
    const float heading[3] = {0.0f, 0.0f, -1.0f};
    const float previous[3] = {1.0f, 0.0f, 0.0f};
    const struct {
        const char* name;
        float velocity[3];
        int rigid;
        float direction[3];
    } cases[] = {
        // Below 10 ft/s the velocity has no weight.
        {"still", {0, 0, 0}, 0, {0, 0, -1}},
        {"slow", {8, 0, 0}, 0, {0, 0, -1}},
        // At 20 ft/s halfway between heading and travel (s = 0.5).
        {"twenty", {20, 0, 0}, 0, {10, 0, -0.5f}},
        // From 30 ft/s the travel alone, its vertical part dropped.
        {"thirty", {30, -5, 0}, 0, {30, 0, 0}},
        {"rigid", {40, 0, 0}, 1, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        float d[3];
        chase_direction(heading, c.velocity, c.rigid, previous, d);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(d[k], c.direction[k], 1e-5f) << c.name << k;
    }
}

TEST(ChaseDirection, NoHorizontalHeadingKeepsThePreviousDirection) {
    // A bike on its tail (heading straight up) standing still, or travel that cancels the
    // heading exactly: the camera stays where it was.
    const float up[3] = {0.0f, 0.0f, 0.0f};
    const float previous[3] = {0.6f, 0.0f, 0.8f};
    const float still[3] = {0.0f, 3.0f, 0.0f};
    float d[3];
    chase_direction(up, still, 0, previous, d);
    // Exact equality, not a tolerance: the previous direction must come through unchanged, with or
    // without the rigid flag.
    for (int k = 0; k < 3; k++) EXPECT_EQ(d[k], previous[k]);
    chase_direction(up, still, 1, previous, d);
    for (int k = 0; k < 3; k++) EXPECT_EQ(d[k], previous[k]);
    const float heading[3] = {0.0f, 0.0f, -1.0f};
    const float back[3] = {0.0f, 0.0f, 20.0f}; // 20 ft/s backward: s = 0.5 cancels
    chase_direction(heading, back, 0, previous, d);
    // Only a finite direction with some horizontal length is asked for here, not a particular one,
    // since the caller needs something to point the camera along.
    for (int k = 0; k < 3; k++) EXPECT_TRUE(isfinite(d[k]));
    EXPECT_GT(d[0] * d[0] + d[2] * d[2], 0.0f);
}

// Puts a small heightfield of its own in place of the global terrain, because third_person_eye
// takes no terrain argument.
struct SlopeTest : ::testing::Test {
    Heightfield* saved;
    Heightfield* hf;
    void SetUp() override {
        saved = current_terrain;
        hf = (Heightfield*)calloc(1, sizeof(Heightfield));
        // 65 samples 2 ft apart span 0 to 128 ft, so the points used below, z 54 to 74, lie well
        // inside the grid. Row j stands at z = 2j with height 2j, so the ground height equals z.
        hf->grid_size = 65;
        hf->grid_spacing = 2.0f;
        hf->heights = (float*)calloc(65 * 65, sizeof(float));
        // A steep slope rising along +z: one foot per foot.
        for (int j = 0; j < 65; j++)
            for (int i = 0; i < 65; i++) hf->heights[j * 65 + i] = 2.0f * (float)j;
        current_terrain = hf;
    }
    void TearDown() override {
        // The global goes back before the memory is freed, so it is not left pointing at a dead
        // heightfield.
        current_terrain = saved;
        free(hf->heights);
        free(hf);
    }
};

TEST_F(SlopeTest, TheEyeNeverDropsBelowTheAveragedGroundPlusFive) {
    const float target[3] = {64.0f, 64.0f, 64.0f};
    const float uphill[3] = {0.0f, 0.0f, 1.0f};
    float eye[3];
    third_person_eye(target, uphill, 10.0f, 5.0f, eye);
    EXPECT_FLOAT_EQ(eye[2], 74.0f);
    // The target height plus 5 would give 69, but the ground at z 74 stands at about 74, so the
    // averaged ground plus 5 wins.
    EXPECT_NEAR(eye[1], average_ground_height(hf, 64.0f, 74.0f, 10.0f) + 5.0f, 1e-4f);
    EXPECT_GT(eye[1], 69.0f);
    const float downhill[3] = {0.0f, 0.0f, -2.0f}; // not unit: only its direction counts
    third_person_eye(target, downhill, 10.0f, 5.0f, eye);
    // 64 - 10 = 54: had the length of 2 counted, the eye would stand at z 44. The ground there is
    // near 54, so the floor of about 59 stays below 69 and does not act.
    EXPECT_FLOAT_EQ(eye[2], 54.0f);
    EXPECT_FLOAT_EQ(eye[1], 69.0f); // above the target by the height
}

// The orbit settings live in the global camera_control, so it is saved and restored whole. The
// controls start at zero for each test.
struct OrbitTest : ::testing::Test {
    CameraControl saved;
    float controls[CONTROL_COUNT] = {};
    void SetUp() override { saved = camera_control; }
    void TearDown() override { camera_control = saved; }
};

TEST_F(OrbitTest, ThrottleShortensTwoFeetASecondDownToAQuarter) {
    camera_control.orbit_distance = 10.0f;
    controls[CONTROL_THROTTLE] = 1.0f;
    // 128 ticks make a second, at 1/64 ft a tick: 10 - 128/64 = 8.
    for (int i = 0; i < 128; i++) orbit_control(controls);
    EXPECT_FLOAT_EQ(camera_control.orbit_distance, 8.0f);
    // Ten more seconds would take off 20 ft, far more than the 8 left, so the lower limit must
    // stop it.
    for (int i = 0; i < 128 * 10; i++) orbit_control(controls);
    EXPECT_FLOAT_EQ(camera_control.orbit_distance, 0.25f);
    controls[CONTROL_THROTTLE] = 0.0f;
    controls[CONTROL_FRONT_BRAKE] = 1.0f;
    orbit_control(controls);
    EXPECT_FLOAT_EQ(camera_control.orbit_distance, 0.25f + 1.0f / 64.0f);
}

TEST_F(OrbitTest, SteeringTurnsAndWrapsShiftRaises) {
    camera_control.orbit_yaw = 3.14f;
    camera_control.orbit_height = 5.0f;
    controls[CONTROL_STEER] = 1.0f;
    controls[CONTROL_SHIFT] = 1.0f;
    orbit_control(controls);
    // 3.14 lies just below pi. One tick of turning makes 3.1461, past pi, so a full turn comes off
    // and about -3.137 is left.
    EXPECT_NEAR(camera_control.orbit_yaw, 3.14f + 0.006135923f - 6.2831855f, 1e-5f);
    EXPECT_FLOAT_EQ(camera_control.orbit_height, 5.0f + 1.0f / 128.0f);
}

struct TvTest : OrbitTest {
    TrackCamera saved_free;
    TestNumberSetting fov{"fov", 110, 10, 170};
    void SetUp() override {
        OrbitTest::SetUp();
        saved_free = free_camera;
        free_camera = {0, 50, 0, 0, 0, 0, 0, 90, 0};
        tv_auto_camera = 0;
        // Index -1 stands for the free camera, which these tests steer.
        tv_camera_index = -1;
        followed_slot = 0;
    }
    void TearDown() override {
        free_camera = saved_free;
        tv_auto_camera = 0;
        OrbitTest::TearDown();
    }
};

TEST_F(TvTest, SitDabTogglesAutomaticCuttingOnItsRisingEdge) {
    // The toggle compares this tick's sit value with the stored one, so the stored value must
    // start at zero for the first press to count as an edge.
    camera_control.previous_sit = 0.0f;
    controls[CONTROL_SIT] = 1.0f;
    tv_control(controls);
    EXPECT_EQ(tv_auto_camera, 1);
    tv_control(controls); // held: no second toggle
    EXPECT_EQ(tv_auto_camera, 1);
    // A tick with the control released is needed before the next press can be a new edge, which
    // then switches cutting off again.
    controls[CONTROL_SIT] = 0.0f;
    tv_control(controls);
    controls[CONTROL_SIT] = 1.0f;
    tv_control(controls);
    EXPECT_EQ(tv_auto_camera, 0);
}

TEST_F(TvTest, ThrottleFliesTheFreeCameraAlongItsView) {
    camera_control.zoom_speed = 0.0f;
    controls[CONTROL_THROTTLE] = 1.0f;
    tv_control(controls);
    float dt = 1.0f / 128.0f;
    EXPECT_NEAR(camera_control.zoom_speed, 20.0f * dt, 1e-5f); // +80 dt, then -60 dt decay
    // The camera moves by the speed already updated in this tick: 0.15625 ft/s over 1/128 s is
    // about 0.0012 ft.
    EXPECT_NEAR(free_camera.z, 20.0f * dt * dt, 1e-6f);        // yaw 0: along +z
    controls[CONTROL_THROTTLE] = 0.0f;
    // One tick of decay is 60/128 = 0.47 ft/s, more than the 0.156 left, so a decay without a stop
    // at zero would send the camera backward.
    for (int i = 0; i < 10; i++) tv_control(controls);
    EXPECT_EQ(camera_control.zoom_speed, 0.0f); // decays to rest, never past it
    EXPECT_EQ(free_camera.fov, 110.0f);         // the "fov" setting
}

} // namespace
