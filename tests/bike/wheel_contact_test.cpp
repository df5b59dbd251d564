// Wheels and shapes on a small fake heightfield: the deepest and first-hit searches, the tile
// curves, the soft contact and its friction direction, rolling resistance, sphere and shape
// contacts with the ground.
#include <gtest/gtest.h>
#include <math.h>

#include "fake_ground.h"
#include "physics_fixture.h"

namespace {

const float ring = 0.8333333f;
const float tube = 0.33333334f;

class WheelGround : public BikePhysicsTest {
  protected:
    void SetUp() override {
        BikePhysicsTest::SetUp();
        ground = fake_ground_make(3, 2); // 17 x 17 heights, 2 ft apart, 8 x 8 tiles
        wheel = WheelContact();
        wheel.body = make_body(8, ring + 0.1f, 8);
        wheel.axle[0] = 1;
        wheel.ring_radius = ring;
        wheel.tube_radius = tube;
    }
    void TearDown() override {
        fake_ground_free(&ground);
        BikePhysicsTest::TearDown();
    }
    void place_wheel(float x, float y, float z) { dBodySetPosition(wheel.body, x, y, z); }
    Vec3 force() { return v3_from_dreal(dBodyGetForce(wheel.body)); }

    FakeGround ground;
    WheelContact wheel;
};

} // namespace

TEST_F(WheelGround, DeepestContactOnFlatGround) {
    float point[3] = {9, 9, 9}, normal[3] = {9, 9, 9}, depth = 9;
    ASSERT_EQ(wheel_terrain_deepest_contact(ground.hf, &wheel, point, normal, &depth), 1);
    EXPECT_NEAR(depth, tube - 0.1f, 1e-5f);
    EXPECT_NEAR(point[0], 8, 1e-5f);
    EXPECT_NEAR(point[1], 0.1f - tube, 1e-5f);
    EXPECT_NEAR(normal[1], 1, 1e-6f);
    // Lifted clear: no contact, outputs untouched.
    float touching = depth;
    place_wheel(8, ring + tube + 0.01f, 8);
    EXPECT_EQ(wheel_terrain_deepest_contact(ground.hf, &wheel, point, normal, &depth), 0);
    EXPECT_EQ(depth, touching);
    // Sunk below the surface: lifted straight up by twice the ring radius.
    place_wheel(8.3f, -3, 8.7f);
    ASSERT_EQ(wheel_terrain_deepest_contact(ground.hf, &wheel, point, normal, &depth), 1);
    EXPECT_FLOAT_EQ(depth, 2 * ring);
    EXPECT_EQ(normal[1], 1);
}

TEST_F(WheelGround, EqualDepthsKeepTheTriangleVisitedFirst) {
    // Cell (2, 2) is cut from (2, 2) to (3, 3); raising (3, 2) tilts only its second triangle.
    // A wheel sunk deep under the cut lies in both triangles' vertical prisms: both answer 2R,
    // and the first triangle (flat, so its lowest ring point is straight down) is kept.
    *fake_height(&ground, 3, 2) = 1;
    place_wheel(5, -10, 5);
    float point[3], normal[3], depth;
    ASSERT_EQ(wheel_terrain_deepest_contact(ground.hf, &wheel, point, normal, &depth), 1);
    EXPECT_FLOAT_EQ(depth, 2 * ring);
    EXPECT_NEAR(point[0], 5, 1e-6f);
    EXPECT_NEAR(point[1], -10 - ring, 1e-5f);
    EXPECT_NEAR(point[2], 5, 1e-6f);
}

TEST_F(WheelGround, RoughGroundGivesUnitUpwardNormals) {
    // Rough ground up to 1.5 ft high; wheels leaning and turned every way. The deepest contact
    // always has a unit normal that does not point down, and the first hit, which skips the
    // edge and vertex test, is never deeper than it.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / 16777216.0f;
    };
    for (int z = 0; z < ground.hf->grid_size; z++)
        for (int x = 0; x < ground.hf->grid_size; x++) *fake_height(&ground, x, z) = 1.5f * next();
    int contacts = 0;
    for (int trial = 0; trial < 300; trial++) {
        place_wheel(4 + 24 * next(), 0.5f + 2.5f * next(), 4 + 24 * next());
        dMatrix3 turn;
        dRFromEulerAngles(turn, 2 * next() - 1, 6.28 * next(), 2 * next() - 1);
        dBodySetRotation(wheel.body, turn);
        float point[3], normal[3], depth = 0;
        if (!wheel_terrain_deepest_contact(ground.hf, &wheel, point, normal, &depth)) continue;
        contacts++;
        EXPECT_GT(depth, 0);
        EXPECT_NEAR(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1,
                    1e-5f);
        EXPECT_GE(normal[1], 0);
        float hit_point[3], hit_normal[3], hit_depth = 0;
        if (wheel_terrain_first_contact(ground.hf, &wheel, hit_point, hit_normal, &hit_depth)) {
            EXPECT_LE(hit_depth, depth);
            EXPECT_GE(hit_normal[1], 0);
        }
    }
    EXPECT_GT(contacts, 100);
}

TEST_F(WheelGround, FirstContactMatchesTheFaceContact) {
    float point[3], normal[3], depth = 0;
    ASSERT_EQ(wheel_terrain_first_contact(ground.hf, &wheel, point, normal, &depth), 1);
    EXPECT_NEAR(depth, tube - 0.1f, 1e-5f);
    EXPECT_NEAR(point[1], 0.1f - tube, 1e-5f);
    place_wheel(8, 5, 8);
    EXPECT_EQ(wheel_terrain_first_contact(ground.hf, &wheel, point, normal, &depth), 0);
}

TEST(WheelSearchOrder, MiddleOutward) {
    const int expected5[] = {2, 3, 1, 4, 0};
    for (int k = 0; k < 5; k++) EXPECT_EQ(middle_out_index(0, 5, k), expected5[k]);
    const int expected4[] = {11, 12, 10, 13};
    for (int k = 0; k < 4; k++) EXPECT_EQ(middle_out_index(10, 4, k), expected4[k]);
    EXPECT_EQ(middle_out_index(-3, 1, 0), -3);
}

TEST_F(WheelGround, FrictionCurves) {
    Heightfield* hf = ground.hf;
    // Tile 0 keeps the default single point: 1.0 at every speed.
    for (float v : {0.0f, 0.5f, 1.0f, 40.0f}) EXPECT_EQ(wheel_tile_friction(hf, 0, v * v), 1);
    // Tile 1: 0.5 up to 2 ft/s, 1.5 from 4 ft/s, between them linear in the squared speed.
    hf->friction_value[1][0] = 0.5f;
    hf->friction_speed[1][0] = 2;
    hf->friction_value[1][1] = 1.5f;
    hf->friction_speed[1][1] = 4;
    hf->friction_speed[1][2] = 0;
    EXPECT_EQ(wheel_tile_friction(hf, 1, 1), 0.5f);
    EXPECT_EQ(wheel_tile_friction(hf, 1, 4), 0.5f);
    EXPECT_FLOAT_EQ(wheel_tile_friction(hf, 1, 9), 0.5f + 5.0f / 12.0f);
    EXPECT_EQ(wheel_tile_friction(hf, 1, 16), 1.5f);
    EXPECT_EQ(wheel_tile_friction(hf, 1, 1e6f), 1.5f);
    // All eight points used: past the last key the last value holds.
    for (int i = 0; i < TERRAIN_CURVE_POINTS; i++) {
        hf->friction_value[2][i] = (float)i;
        hf->friction_speed[2][i] = (float)(i + 1);
    }
    EXPECT_EQ(wheel_tile_friction(hf, 2, 100), 7);
    EXPECT_FLOAT_EQ(wheel_tile_friction(hf, 2, 6.25f), 1.5f * 0 + (6.25f - 4) / (9 - 4) + 1);
}

TEST_F(WheelGround, RollingResistanceCurve) {
    Heightfield* hf = ground.hf;
    float drag[2];
    wheel_tile_rolling_resistance(hf, 0, 0.5f, drag);
    EXPECT_EQ(drag[0], 5);
    EXPECT_EQ(drag[1], 15);
    hf->roll_resist_value[3][0][0] = 2;
    hf->roll_resist_value[3][0][1] = 4;
    hf->roll_resist_speed[3][0] = 10;
    hf->roll_resist_value[3][1][0] = 12;
    hf->roll_resist_value[3][1][1] = 24;
    hf->roll_resist_speed[3][1] = 20;
    wheel_tile_rolling_resistance(hf, 3, 15, drag); // linear in the speed itself
    EXPECT_FLOAT_EQ(drag[0], 7);
    EXPECT_FLOAT_EQ(drag[1], 14);
}

TEST(WheelSoftness, StiffnessGrowsToItsMaximumAtTheTubeRadius) {
    float sigma, kp, kd;
    wheel_contact_stiffness(0, tube, &sigma, &kp, &kd);
    EXPECT_EQ(kp, 1000);
    EXPECT_EQ(kd, 200);
    wheel_contact_stiffness(tube / 2, tube, &sigma, &kp, &kd);
    EXPECT_FLOAT_EQ(sigma, 0.5f);
    EXPECT_FLOAT_EQ(kp, 1000 + 24000 * 0.125f);
    EXPECT_FLOAT_EQ(kd, 200 + 2300 * 0.125f);
    for (float depth : {tube, 2 * tube, 10.0f}) {
        wheel_contact_stiffness(depth, tube, &sigma, &kp, &kd);
        EXPECT_EQ(sigma, 1);
        EXPECT_EQ(kp, 25000);
        EXPECT_EQ(kd, 2500);
    }
    float erp, cfm;
    contact_softness(25000, 2500, &erp, &cfm);
    EXPECT_FLOAT_EQ(cfm, 1.0f / (25000.0f / 128 + 2500));
    EXPECT_FLOAT_EQ(erp, 25000.0f / 128 * cfm);
    contact_softness(2500, 250, &erp, &cfm);
    EXPECT_FLOAT_EQ(cfm, 1.0f / (2500.0f / 128 + 250));
}

TEST(WheelSoftness, FrictionDirection) {
    Vec3 up = v3(0, 1, 0), axle = v3(1, 0, 0), d;
    ASSERT_EQ(wheel_friction_direction(up, v3(0, 0, 3), axle, &d), 1);
    EXPECT_NEAR(d.x, 1, 1e-6f); // across the sliding
    ASSERT_EQ(wheel_friction_direction(up, v3(0, 0, 0.01f), axle, &d), 1);
    EXPECT_NEAR(d.z, -1, 1e-6f); // barely sliding: the rolling direction
    EXPECT_EQ(wheel_friction_direction(up, v3(0, 0, 0), up, &d), 0);
}

TEST(ContactModes, BitsAsAsked) {
    EXPECT_EQ(CONTACT_MODE_SOFT, 0x18);
    EXPECT_EQ(CONTACT_MODE_FRICTION, 0x3018);
    EXPECT_EQ(CONTACT_MODE_FRICTION_FDIR1, 0x301A);
}

TEST_F(WheelGround, GroundContactMakesOneJointAndDragsTheWheel) {
    wheel.depth = 5;
    place_wheel(8, 5, 8);
    EXPECT_EQ(wheel_ground_contact(ground.hf, &wheel, 1), 0);
    EXPECT_EQ(wheel.depth, 0);
    EXPECT_EQ(dBodyGetNumJoints(wheel.body), 0);

    place_wheel(8, ring + 0.1f, 8);
    dBodySetLinearVel(wheel.body, 0, 0, -10); // rolling forward at 10 ft/s
    dBodySetAngularVel(wheel.body, -10 / (ring + tube), 0, 0);
    ASSERT_EQ(wheel_ground_contact(ground.hf, &wheel, 1), 1);
    ASSERT_EQ(dBodyGetNumJoints(wheel.body), 1);
    dJointID joint = dBodyGetJoint(wheel.body, 0);
    EXPECT_EQ(dJointGetFeedback(joint), &wheel.feedback);
    EXPECT_EQ(dJointGetBody(joint, 1), (dBodyID)0);
    EXPECT_NEAR(wheel.depth, tube - 0.1f, 1e-5f);
    // The contact point lies ring + tube below the centre: rolling, its material stands still.
    EXPECT_NEAR(wheel.point_velocity[2], 0, 1e-4f);
    EXPECT_NEAR(wheel.point_velocity[1], 0, 1e-4f);
    // Rolling resistance on tile 0: (5 + 10 sigma) against the direction of travel, unit length.
    float sigma = (tube - 0.1f) / tube;
    EXPECT_NEAR(force().z, 5 + 10 * sigma, 1e-3f);
    EXPECT_NEAR(force().x, 0, 1e-6f);
    // The joint holds the wheel up during the step and reports its force.
    dWorldStep(physics_world, bike_tick_length);
    dJointGroupEmpty(contact_joint_group);
    EXPECT_GT(wheel.feedback.f1[1], 0);
}

TEST_F(WheelGround, RollingResistanceFadesBelowOneFootPerSecond) {
    float speeds[] = {0.5f, 1, 3};
    float drag[3];
    for (int i = 0; i < 3; i++) {
        dBodySetForce(wheel.body, 0, 0, 0);
        place_wheel(8, ring + 0.1f, 8);
        dBodySetLinearVel(wheel.body, speeds[i], 0, 0);
        ASSERT_EQ(wheel_ground_contact(ground.hf, &wheel, 1), 1);
        drag[i] = -force().x;
        dJointGroupEmpty(contact_joint_group);
    }
    EXPECT_NEAR(drag[0], drag[1] / 2, 1e-4f);
    EXPECT_NEAR(drag[2], drag[1], 1e-4f);
    // The tile under the contact point decides: tile (4, 4) covers x, z from 16 to 20.
    ground.hf->tilemap[4 * 8 + 4] = 7;
    ground.hf->roll_resist_value[7][0][0] = 0;
    ground.hf->roll_resist_value[7][0][1] = 0;
    dBodySetForce(wheel.body, 0, 0, 0);
    place_wheel(17, ring + 0.1f, 17);
    ASSERT_EQ(wheel_ground_contact(ground.hf, &wheel, 1), 1);
    EXPECT_EQ(force().x, 0);
}

TEST_F(WheelGround, SphereAgainstTheGround) {
    float centre[3] = {8, 0.5f, 8}, point[3] = {9, 9, 9}, normal[3], depth;
    EXPECT_EQ(sphere_terrain_deepest_contact(ground.hf, centre, 0.5f, point, normal, &depth), 0);
    EXPECT_EQ(point[0], 9);
    centre[1] = 0.49f;
    ASSERT_EQ(sphere_terrain_deepest_contact(ground.hf, centre, 0.5f, point, normal, &depth), 1);
    EXPECT_NEAR(depth, 0.01f, 1e-6f);
    EXPECT_NEAR(point[0], 8, 1e-6f);
    EXPECT_NEAR(point[1], -0.01f, 1e-6f);
    EXPECT_EQ(normal[1], 1);
    centre[1] = -2;
    ASSERT_EQ(sphere_terrain_deepest_contact(ground.hf, centre, 0.5f, point, normal, &depth), 1);
    EXPECT_GT(depth, 1);
    EXPECT_EQ(normal[1], 1);
}

TEST_F(WheelGround, ShapeAgainstTheGround) {
    const ShapeSphere spheres[] = {{{0, -0.4f, 0}, 0.5f, 0.7f, 1, 1},
                                   {{0, 0.4f, 0}, 0.5f, 0.7f, 1, 1},
                                   {{1, -0.45f, 0}, 0.5f, 0.7f, 1, 1}};
    CollisionShape* shape = make_shape(spheres, 3);
    const float position[3] = {8, 0.5f, 8};
    dBodyID body = make_body(8, 0.5, 8);
    EXPECT_EQ(shape_collide_terrain(shape, body, position, identity_rotation, ground.hf), 1);
    EXPECT_EQ(dBodyGetNumJoints(body), 2); // one joint per touching sphere
    dJointGroupEmpty(contact_joint_group);
    EXPECT_EQ(shape_collide_terrain(shape, NULL, position, identity_rotation, ground.hf), 1);
    const float high[3] = {8, 2, 8};
    EXPECT_EQ(shape_collide_terrain(shape, body, high, identity_rotation, ground.hf), 0);
    EXPECT_EQ(dBodyGetNumJoints(body), 0);
}

TEST_F(WheelGround, TrianglesAreTheSurfaceTheHeightQuerySees) {
    uint32_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / 16777216.0f;
    };
    for (int z = 0; z < ground.hf->grid_size; z++)
        for (int x = 0; x < ground.hf->grid_size; x++) *fake_height(&ground, x, z) = 3 * next();
    for (int trial = 0; trial < 500; trial++) {
        // Across the field and a little beyond it, where the border heights extend outward.
        float x = -4 + 40 * next(), z = -4 + 40 * next();
        int32_t cx = (int32_t)floorf(x / 2), cz = (int32_t)floorf(z / 2);
        bool found = false;
        for (int second = 0; second < 2 && !found; second++) {
            Vec3 t[3];
            terrain_cell_triangle(ground.hf, cx, cz, second, t);
            Vec3 n = v3_cross(v3_sub(t[1], t[0]), v3_sub(t[2], t[0]));
            ASSERT_GT(n.y, 0);
            // Inside the triangle's projection on the ground plane?
            bool inside = true;
            for (int i = 0; i < 3; i++) {
                Vec3 e = v3_sub(t[(i + 1) % 3], t[i]), o = v3_sub(t[(i + 2) % 3], t[i]);
                float side = e.x * (z - t[i].z) - e.z * (x - t[i].x);
                float third = e.x * o.z - e.z * o.x;
                inside &= side * third >= -1e-4f;
            }
            if (!inside) continue;
            found = true;
            float plane = t[0].y - (n.x * (x - t[0].x) + n.z * (z - t[0].z)) / n.y;
            EXPECT_NEAR(plane, terrain_height_at(ground.hf, x, z), 1e-4f) << x << " " << z;
        }
        EXPECT_TRUE(found) << x << " " << z;
    }
}
