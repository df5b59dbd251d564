// The generated default shapes: they load, fit the built-in bike in its design pose, keep the
// forks, swingarm and rider off flat ground when the bike settles, and keep the rider clear of
// the frame and fork.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "bike/bike.h"
#include "bike/bike_internal.h"

namespace {

// The generated data is found the way the game finds it: "@" names through root 1, here the
// build's game folder. Set before anything of the file layer runs in this program.
class GameFolderAsHome : public ::testing::Environment {
  public:
    void SetUp() override {
        // With the variable unset or empty, VT_HOME is left alone and the fixture below skips its
        // tests. The test framework runs this once before the first test and deletes the object
        // itself.
        const char* game = getenv("VT_GAME_DIR");
        if (game && game[0]) setenv("VT_HOME", game, 1);
    }
};
::testing::Environment* const game_folder_as_home =
    ::testing::AddGlobalTestEnvironment(new GameFolderAsHome);

class DefaultShapes : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* game = getenv("VT_GAME_DIR");
        // Skipping in SetUp keeps the test body from running, so a build without generated data
        // reports skips, not failures. TearDown still runs and must cope with nothing loaded.
        if (!game || !game[0]) GTEST_SKIP() << "VT_GAME_DIR not set";
        folder = game;
        // The frame file stands for the whole set: if it is there, a different missing shape
        // counts as a failure.
        FILE* probe = fopen(path("@generic_frame.shp").c_str(), "rb");
        if (!probe) GTEST_SKIP() << "no generated shapes in " << folder;
        fclose(probe);
        definition = find_bike_definition("450uxf(2017)");
        ASSERT_NE(definition, nullptr);
    }
    void TearDown() override { shape_free_all(); }

    // The loose file behind an "@" name in the game folder.
    std::string path(const char* name) { return folder + "/" + (name + 1); }
    // The cache owns the result, so callers must not free it. A failure is recorded but null is
    // still returned, so a test has to check before using it.
    CollisionShape* load(const char* name) {
        CollisionShape* shape = shape_load(name);
        EXPECT_NE(shape, nullptr) << name;
        return shape;
    }

    std::string folder;
    const BikeDefinition* definition = nullptr;
};

struct PlacedSphere {
    Vec3 centre;
    float radius;
};

// Every sphere of a shape at body position + rotation about x by angle about pivot.
std::vector<PlacedSphere> place(const CollisionShape* shape, Vec3 body, Vec3 shift,
                                Vec3 pivot = v3(0, 0, 0), double angle = 0) {
    std::vector<PlacedSphere> out;
    for (int32_t i = 0; i < shape->sphere_count; i++) {
        const ShapeSphere& s = shape->spheres[i];
        // Sphere centres are relative to their body. Adding the body position gives the design
        // pose, and subtracting the pivot makes it the origin of the turn.
        Vec3 p = v3_sub(v3_add(body, v3_from(s.centre)), pivot);
        double c = cos(angle), sn = sin(angle);
        // A positive angle turns +z toward +y: the point (0, 0, 1) goes to y = sin(angle), z =
        // cos(angle). This matches angles taken with atan2(y, z).
        Vec3 turned = v3(p.x, (float)(p.y * c + p.z * sn), (float)(p.z * c - p.y * sn));
        // The shift comes after the turn, so the pivot is given in unshifted design coordinates.
        out.push_back({v3_add(v3_add(turned, pivot), shift), s.radius});
    }
    return out;
}

float lowest_point(const std::vector<PlacedSphere>& spheres) {
    // With no spheres this start value is returned and passes any clearance check, which is why
    // the shapes are separately required to hold some.
    float lowest = 1e9f;
    for (const PlacedSphere& s : spheres) lowest = fminf(lowest, s.centre.y - s.radius);
    return lowest;
}

float smallest_gap(const std::vector<PlacedSphere>& a, const std::vector<PlacedSphere>& b) {
    float gap = 1e9f;
    for (const PlacedSphere& s : a)
        for (const PlacedSphere& t : b)
            gap = fminf(gap, v3_length(v3_sub(s.centre, t.centre)) - s.radius - t.radius);
    return gap;
}

} // namespace

TEST_F(DefaultShapes, EveryShapeLoads) {
    const char* names[] = {definition->frame_shape_name,       definition->fork_upper_shape_name,
                           definition->fork_lower_shape_name,  definition->swingarm_shape_name,
                           definition->front_wheel_shape_name, definition->rear_wheel_shape_name,
                           definition->rider_shape_name,       "@startgate.shp"};
    for (const char* name : names) {
        CollisionShape* shape = load(name);
        ASSERT_NE(shape, nullptr);
        // A file with a count of zero loads without error, so a non-null shape alone does not
        // prove there is anything to collide with.
        EXPECT_GT(shape->sphere_count, 0) << name;
        for (int32_t i = 0; i < shape->sphere_count; i++) {
            EXPECT_GT(shape->spheres[i].radius, 0) << name;
            EXPECT_GT(shape->spheres[i].friction, 0) << name;
            EXPECT_GT(shape->spheres[i].spring, 0) << name;
            EXPECT_GT(shape->spheres[i].damping, 0) << name;
        }
    }
}

TEST_F(DefaultShapes, WheelsAreTheirTori) {
    const WheelSpec* wheels[2] = {&definition->front_wheel, &definition->rear_wheel};
    const char* names[2] = {definition->front_wheel_shape_name, definition->rear_wheel_shape_name};
    for (int w = 0; w < 2; w++) {
        CollisionShape* shape = load(names[w]);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->sphere_count, 16);
        for (int32_t i = 0; i < shape->sphere_count; i++) {
            const ShapeSphere& s = shape->spheres[i];
            EXPECT_EQ(s.centre[0], 0) << names[w];
            // With x at zero the ring lies in the y-z plane, and this is the centre's distance
            // from the axle.
            EXPECT_NEAR(hypotf(s.centre[1], s.centre[2]), wheels[w]->ring_radius, 1e-4f);
            EXPECT_NEAR(s.radius, wheels[w]->tube_radius, 1e-4f) << names[w];
        }
        // The centres share one distance from the origin, so the bound is that distance plus the
        // tube radius.
        EXPECT_NEAR(shape->bound_radius, wheels[w]->ring_radius + wheels[w]->tube_radius, 1e-3f);
    }
}

TEST_F(DefaultShapes, RiderHoldsHeadAndHips) {
    CollisionShape* rider = load(definition->rider_shape_name);
    ASSERT_NE(rider, nullptr);
    // These points are compared with the sphere centres as they stand, so both must be in the
    // rider body's own coordinates.
    const float* points[3] = {definition->head_point, definition->hip_points[0],
                              definition->hip_points[1]};
    for (const float* point : points) {
        bool inside = false;
        // One sphere around the point is enough; a point exactly on a surface does not count as
        // inside.
        for (int32_t i = 0; i < rider->sphere_count; i++)
            inside |= v3_length(v3_sub(v3_from(point), v3_from(rider->spheres[i].centre))) <
                      rider->spheres[i].radius;
        EXPECT_TRUE(inside) << point[0] << " " << point[1] << " " << point[2];
    }
}

TEST_F(DefaultShapes, SettledBikeKeepsPartsOffTheGround) {
    CollisionShape* fork_upper = load(definition->fork_upper_shape_name);
    CollisionShape* fork_lower = load(definition->fork_lower_shape_name);
    CollisionShape* swingarm = load(definition->swingarm_shape_name);
    CollisionShape* rider = load(definition->rider_shape_name);
    CollisionShape* frame = load(definition->frame_shape_name);
    ASSERT_TRUE(fork_upper && fork_lower && swingarm && rider && frame);
    // Settled under the rider, deeper than any static sag: the frame, fork upper and rider half
    // the fork travel lower, the swingarm turned about its lowered pivot so that the rear axle
    // stays on the ground, the fork lower and the wheels where they were.
    const float sag = 0.5f * definition->fork_travel;
    Vec3 down = v3(0, -sag, 0);
    Vec3 pivot = v3_from(definition->swingarm_pivot);
    Vec3 axle = v3_from(definition->rear_wheel.axle_position);
    Vec3 arm = v3_sub(axle, pivot);
    // Height of the axle relative to the lowered pivot, which equals arm.y + sag because the axle
    // itself keeps its height.
    float settled_y = axle.y - (pivot.y - sag);
    // The arm cannot change length, so its z reach follows from Pythagoras. The positive root
    // places the axle on the +z side of the pivot.
    float settled_z = sqrtf(v3_length_squared(arm) - settled_y * settled_y);
    // With arm.y = -0.5, arm.z = 2 and a sag of 0.5, settled_y is 0 and settled_z about 2.06, so
    // the arm turns by about 0.245 rad.
    double angle = atan2(settled_y, settled_z) - atan2(arm.y, arm.z);
    const float clearance = 0.25f;
    EXPECT_GT(lowest_point(place(fork_upper, v3_from(definition->fork_upper_position), down)),
              clearance);
    EXPECT_GT(lowest_point(place(rider, v3_from(definition->rider_position), down)), clearance);
    EXPECT_GT(lowest_point(place(frame, v3_from(definition->frame_position), down)), clearance);
    EXPECT_GT(
        lowest_point(place(fork_lower, v3_from(definition->fork_lower_position), v3(0, 0, 0))),
        clearance);
    // The turn about the design pivot followed by the drop brings the axle back to its original
    // height.
    EXPECT_GT(
        lowest_point(place(swingarm, v3_from(definition->swingarm_position), down, pivot, angle)),
        clearance);
    // And in the design pose itself.
    EXPECT_GT(lowest_point(place(swingarm, v3_from(definition->swingarm_position), v3(0, 0, 0))),
              clearance);
}

TEST_F(DefaultShapes, RiderClearsFrameAndFork) {
    CollisionShape* rider = load(definition->rider_shape_name);
    CollisionShape* frame = load(definition->frame_shape_name);
    CollisionShape* fork_upper = load(definition->fork_upper_shape_name);
    CollisionShape* fork_lower = load(definition->fork_lower_shape_name);
    // Placing a shape reads through its pointer, so a failed load has to end the test here.
    ASSERT_TRUE(rider && frame && fork_upper && fork_lower);
    Vec3 none = v3(0, 0, 0);
    // All parts stay in the design pose, so the gaps are those of the undeflected bike; sag is not
    // covered here.
    std::vector<PlacedSphere> body = place(rider, v3_from(definition->rider_position), none);
    EXPECT_GT(smallest_gap(body, place(frame, v3_from(definition->frame_position), none)), 0.05f);
    EXPECT_GT(smallest_gap(body, place(fork_upper, v3_from(definition->fork_upper_position), none)),
              0.05f);
    EXPECT_GT(smallest_gap(body, place(fork_lower, v3_from(definition->fork_lower_position), none)),
              0.05f);
}
