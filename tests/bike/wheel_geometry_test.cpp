// The wheel torus against one triangle: face, crossing, sunk, ridge, edge and vertex cases, the
// first-hit variant, the helpers and the normal correction of a chosen terrain contact.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bike/bike_internal.h"

namespace {

const float ring = 0.8333333f;
const float tube = 0.33333334f;
const float epsilon = 0.00000095367431640625f; // 2^-20

// Large, flat and up-facing at y = 0, the origin well inside.
const Vec3 ground[3] = {{-10, 0, -10}, {-10, 0, 30}, {30, 0, -10}};
// A roof sloping down toward +z from a ridge along x at y = 0.5, z = 0 (edge 2).
const Vec3 roof[3] = {{-5, 0.5f, 0}, {0, -4.5f, 5}, {5, 0.5f, 0}};
// Small and flat, with edge 2 along x at z = 0.
const Vec3 plate[3] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
// A horizontal spike at the wheel centre's height, its tip 0.2 ft to the wheel's right.
const Vec3 spike[3] = {{0.2f, 1, 0}, {3, 1, 1}, {3, 1, -1}};

enum Expect { SAME_BOTH, EDGE_ONLY };

struct TorusCase {
    const char* what;
    const Vec3* triangle;
    Vec3 centre;
    Vec3 axle;
    float depth;    // of wheel_triangle_depth
    Vec3 point;     // checked when check_point
    Vec3 direction; // normal direction (normalised before comparing)
    bool check_point;
    Expect first_hit; // SAME_BOTH: the first-hit test agrees; EDGE_ONLY: it gives 0
};

const float lift = 0.1f;
const float ridge_rim = 1 - ring; // ring point straight under the centre (0, 1, 0)
const float edge_gap = sqrtf((ring + lift) * (ring + lift) + 0.04f) - ring;

const TorusCase torus_cases[] = {
    {"face: lowest ring point 0.1 above the plane",
     ground,
     {0, ring + lift, 0},
     {1, 0, 0},
     tube - lift,
     {0, lift - tube, 0},
     {0, 1, 0},
     true,
     SAME_BOTH},
    {"face: the tube does not reach",
     ground,
     {0, ring + tube + 0.05f, 0},
     {1, 0, 0},
     -0.05f,
     {0, 0, 0},
     {0, 1, 0},
     false,
     SAME_BOTH},
    {"crossing: ring 0.2 into the plane",
     ground,
     {0, ring - 0.2f, 0},
     {1, 0, 0},
     0.2f + tube,
     {0, -0.2f - tube, 0},
     {0, 1, 0},
     true,
     SAME_BOTH},
    {"crossing with a leaning wheel",
     ground,
     {0, 0.5f, 0},
     {0.8f, 0.6f, 0},
     0,
     {0, 0, 0},
     {0, 1, 0},
     false,
     SAME_BOTH},
    {"sunk: the whole ring below the plane",
     ground,
     {0, -ring - 0.1f, 0},
     {1, 0, 0},
     2 * ring,
     {0, -2 * ring - 0.1f, 0},
     {0, 1, 0},
     true,
     SAME_BOTH},
    {"ridge through the disc inside the ring",
     roof,
     {0, 1, 0},
     {1, 0, 0},
     tube - epsilon,
     {0, ridge_rim - tube, 0},
     {0, 1, 0},
     true,
     SAME_BOTH},
    {"beside a plate: its near edge",
     plate,
     {2, ring + lift, -0.2f},
     {1, 0, 0},
     tube - edge_gap,
     {2, 0, 0},
     {0, ring + lift, -0.2f},
     true,
     EDGE_ONLY},
    {"a vertex at the side of the wheel",
     spike,
     {0, 1, 0},
     {1, 0, 0},
     tube - 0.2f,
     {0.2f, 1, 0},
     {-1, 0, 0},
     true,
     EDGE_ONLY},
    {"wheel lying flat",
     ground,
     {0, 0.2f, 0},
     {0, 1, 0},
     0,
     {0, 0, 0},
     {0, 1, 0},
     false,
     SAME_BOTH},
};

void expect_near(Vec3 a, Vec3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

} // namespace

TEST(WheelGeometry, TorusAgainstOneTriangle) {
    for (const TorusCase& c : torus_cases) {
        Vec3 point = {99, 99, 99}, normal = {99, 99, 99};
        float depth =
            wheel_triangle_depth(&point, &normal, c.centre, c.axle, ring, tube, c.triangle);
        if (strstr(c.what, "leaning")) {
            // The ring's lowest point toward the plane is R cos(37 deg) below the centre.
            EXPECT_NEAR(depth, ring * 0.8f - 0.5f + tube, 1e-5f) << c.what;
            expect_near(normal, v3(0, 1, 0), 1e-6f, c.what);
        } else {
            EXPECT_NEAR(depth, c.depth, 2e-5f) << c.what;
        }
        if (c.check_point) {
            expect_near(point, c.point, 2e-4f, c.what);
            expect_near(v3_normalise(normal), v3_normalise(c.direction), 1e-3f, c.what);
        }
        Vec3 hit_point = {99, 99, 99}, hit_normal = {99, 99, 99};
        float hit = wheel_triangle_first_hit_depth(&hit_point, &hit_normal, c.centre, c.axle, ring,
                                                   tube, c.triangle);
        if (c.first_hit == SAME_BOTH) {
            EXPECT_EQ(hit, depth) << c.what;
        } else {
            EXPECT_EQ(hit, 0) << c.what;
            expect_near(hit_point, v3(99, 99, 99), 0, c.what);
            expect_near(hit_normal, v3(99, 99, 99), 0, c.what);
        }
    }
}

TEST(WheelGeometry, VertexPushesAwayFromItsSide) {
    const Vec3 left_spike[3] = {{-0.2f, 1, 0}, {-3, 1, -1}, {-3, 1, 1}};
    Vec3 point, normal;
    float depth =
        wheel_triangle_depth(&point, &normal, v3(0, 1, 0), v3(1, 0, 0), ring, tube, left_spike);
    EXPECT_NEAR(depth, tube - 0.2f, 1e-6f);
    expect_near(normal, v3(1, 0, 0), 0, "pushed toward +x");
}

TEST(WheelGeometry, EdgeDistanceFindsTheNearestRingPoint) {
    // An edge straight across under the wheel, 0.05 below the ring's lowest point: the edge's
    // nearest point is under the centre, whatever the Newton starts.
    const Vec3 bar[3] = {{-3, 0, 0}, {3, 0, 0.001f}, {3, 0, -6}};
    Vec3 point, normal;
    Vec3 n = v3_cross(v3_sub(bar[1], bar[0]), v3_sub(bar[2], bar[0]));
    float distance = wheel_triangle_edge_depth(&point, &normal, v3(0.3f, ring + 0.05f, 0),
                                               v3(1, 0, 0), ring, tube, bar, n);
    EXPECT_NEAR(distance, 0.05f, 1e-4f);
    EXPECT_NEAR(point.x, 0.3f, 5e-3f);
    expect_near(v3_normalise(normal), v3(0, 1, 0), 5e-3f, "up toward the ring");
}

TEST(WheelGeometry, CircleHelpers) {
    Vec3 centre = v3(1, 2, 3), axis = v3(2, 0, 0);
    expect_near(nearest_point_on_circle(centre, axis, 0.5f, v3(7, 2, 5)), v3(1, 2, 3.5f), 1e-6f,
                "off-plane point");
    // On the axis the fall-back offsets are tried: x lies along the axis, y does not.
    expect_near(nearest_point_on_circle(centre, axis, 0.5f, v3(4, 2, 3)), v3(1, 2.5f, 3), 1e-6f,
                "on the axis");
    expect_near(nearest_point_on_circle(v3(0, 0, 0), v3(0, 1, 0), 2, v3(0, 5, 0)), v3(2, 0, 0),
                1e-6f, "first fall-back");
    EXPECT_FLOAT_EQ(distance_along_axis(v3(0, 1, 0), v3(0, 3, 0), v3(4, -1, 2)), 2);
    Vec3 hit;
    EXPECT_EQ(intersect_ray_plane(&hit, v3(0, 5, 0), v3(0, -2, 0), v3(0, 1, 0), v3(0, 1, 0)), 1);
    expect_near(hit, v3(0, 1, 0), 0, "ray meets plane");
    EXPECT_EQ(intersect_ray_plane(&hit, v3(0, 5, 0), v3(1, 0, 0), v3(0, 1, 0), v3(0, 1, 0)), 0);
    expect_near(hit, v3(0, 5, 0), 0, "parallel ray");
}

TEST(WheelGeometry, TerrainContactNormalCorrection) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0.5f, -0.2f, 0}, {1, 0, 0}},       // downward: flattened
        {{0.3f, -1, 0.4f}, {0.6f, 0, 0.8f}}, // downward: flattened, then unit
        {{0.01f, -1, 0.01f}, {0, 1, 0}},     // nearly vertical downward: straight up
        {{0.03125f, -1, 0}, {1, 0, 0}},      // horizontal part exactly 2^-10: flattened
        {{0, 2, 0}, {0, 1, 0}},              // upward: only made unit length
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        Vec3 n = terrain_contact_normal(c.in);
        expect_near(n, c.out, 1e-6f, "normal");
    }
}
