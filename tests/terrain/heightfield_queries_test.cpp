// Height, frame and normal queries on planes and random fields.
#include <gtest/gtest.h>
#include <math.h>

#include "terrain_test_support.h"

namespace {

// The plane through the triangle that holds (x, z), found from the grid's diagonal rule
// directly: a cell whose corner (i, j) has an even index sum is cut from (i, j) to (i+1, j+1).
float reference_height(const Heightfield* hf, float x, float z) {
    // The point must lie inside the grid, since corners i + 1 and j + 1 are read. For example,
    // with spacing 2 the point (3, 2.5) is in cell (1, 1) at fu = 0.5, fv = 0.25: an even cell
    // with fu >= fv, so the corners are (1, 1), (2, 1) and (2, 2), weighted 0.5, 0.25 and 0.25.
    float s = hf->grid_spacing;
    int32_t i = (int32_t)floorf(x / s);
    int32_t j = (int32_t)floorf(z / s);
    float fu = x / s - (float)i;
    float fv = z / s - (float)j;
    int32_t c[3][2];
    if (((i + j) & 1) == 0) {
        if (fu >= fv) {
            int32_t t[3][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}};
            memcpy(c, t, sizeof c);
        } else {
            int32_t t[3][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}};
            memcpy(c, t, sizeof c);
        }
    } else {
        // Odd cells are cut the other way, from (i+1, j) to (i, j+1), so the sum of fu and fv
        // tells the side. A point on the cut may go to either triangle, as both contain that edge.
        if (fu + fv <= 1.0f) {
            int32_t t[3][2] = {{i, j}, {i + 1, j}, {i, j + 1}};
            memcpy(c, t, sizeof c);
        } else {
            int32_t t[3][2] = {{i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            memcpy(c, t, sizeof c);
        }
    }
    // Barycentric weights of (fu, fv) in the cell's own unit square.
    double px[3], pz[3], ph[3];
    for (int k = 0; k < 3; k++) {
        px[k] = c[k][0] - i;
        pz[k] = c[k][1] - j;
        ph[k] = test_height(hf, c[k][0], c[k][1]);
    }
    // Twice the signed area of half a unit square: 1 or -1 for the four possible triangles, so the
    // divisions below never meet zero.
    double det = (pz[1] - pz[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (pz[0] - pz[2]);
    double w0 = ((pz[1] - pz[2]) * (fu - px[2]) + (px[2] - px[1]) * (fv - pz[2])) / det;
    double w1 = ((pz[2] - pz[0]) * (fu - px[2]) + (px[0] - px[2]) * (fv - pz[2])) / det;
    double w2 = 1.0 - w0 - w1;
    return (float)(w0 * ph[0] + w1 * ph[1] + w2 * ph[2]);
}

// Compared for equality, not nearness, and up to the last row and column, where no further cell
// begins.
TEST(HeightfieldQueries, GridVerticesGiveTheirSampleExactly) {
    Heightfield* hf = make_random_field(3, 2.0f, 1, 20.0f);
    for (int32_t j = 0; j < hf->grid_size; j++)
        for (int32_t i = 0; i < hf->grid_size; i++)
            EXPECT_EQ(terrain_height_at(hf, i * 2.0f, j * 2.0f), test_height(hf, i, j))
                << i << "," << j;
    free_test_field(hf);
}

TEST(HeightfieldQueries, HeightIsThePlaneOfTheTriangleOnBothParities) {
    Heightfield* hf = make_random_field(3, 2.0f, 2, 20.0f);
    std::mt19937 random(7);
    // Staying a little off the cell edges keeps rounding from putting a point in one cell here and
    // in its neighbour inside the query.
    std::uniform_real_distribution<float> local(0.01f, 0.99f);
    int parity_seen[2] = {0, 0};
    for (int32_t j = 0; j + 1 < hf->grid_size; j++) {
        for (int32_t i = 0; i + 1 < hf->grid_size; i++) {
            for (int k = 0; k < 4; k++) {
                float x = (i + local(random)) * 2.0f;
                float z = (j + local(random)) * 2.0f;
                EXPECT_NEAR(terrain_height_at(hf, x, z), reference_height(hf, x, z), 2e-4f)
                    << "cell " << i << "," << j;
            }
            // Counted so that the test cannot pass with one of the two cuts never tried.
            parity_seen[(i + j) & 1]++;
        }
    }
    EXPECT_GT(parity_seen[0], 0);
    EXPECT_GT(parity_seen[1], 0);
    free_test_field(hf);
}

TEST(HeightfieldQueries, BothTrianglesAgreeOnTheDiagonal) {
    Heightfield* hf = make_random_field(3, 2.0f, 3, 20.0f);
    for (int32_t i = 0; i < 8; i++) {
        for (int32_t j = 0; j < 8; j++) {
            // Points on the cell's diagonal, from either side by a hair.
            float t = 0.37f;
            float x, z;
            // The cut of an odd cell falls in z as x grows: in cell (0, 1) the point is x = 0.74,
            // z = 3.26.
            if (((i + j) & 1) == 0) {
                x = (i + t) * 2.0f;
                z = (j + t) * 2.0f;
            } else {
                x = (i + t) * 2.0f;
                z = (j + 1 - t) * 2.0f;
            }
            float on = terrain_height_at(hf, x, z);
            // The cut runs at 45 degrees to the axes, so a step in x alone is enough to change
            // triangle. The tolerance is wide because the step itself also moves up or down the
            // slope.
            EXPECT_NEAR(terrain_height_at(hf, x + 1e-4f, z), on, 2e-2f);
            EXPECT_NEAR(terrain_height_at(hf, x - 1e-4f, z), on, 2e-2f);
            EXPECT_NEAR(on, reference_height(hf, x, z), 2e-4f);
        }
    }
    free_test_field(hf);
}

TEST(HeightfieldQueries, PointsBeyondTheBorderTakeBorderHeights) {
    // Column 0 has a height of its own, 5, so a query that extrapolated the slope or took the
    // wrong column would show.
    Heightfield* hf = make_test_field(
        3, 2.0f, [](int32_t i, int32_t j) { return i == 0 ? 5.0f : (float)(i * 3 + j); });
    EXPECT_FLOAT_EQ(terrain_height_at(hf, -10.0f, 8.0f), 5.0f);
    EXPECT_FLOAT_EQ(terrain_height_at(hf, -1e9f, 8.0f), 5.0f);
    float far = hf->field_size + 50.0f;
    int32_t last = hf->grid_size - 1;
    EXPECT_FLOAT_EQ(terrain_height_at(hf, far, far), test_height(hf, last, last));
    // Each axis is clamped by itself: x = 6 still picks sample 3 while z = -30 falls back to row
    // 0, giving 9.
    EXPECT_FLOAT_EQ(terrain_height_at(hf, 6.0f, -30.0f), test_height(hf, 3, 0));
    // A NaN coordinate ends at sample 0 rather than in a wild index.
    EXPECT_FLOAT_EQ(terrain_height_at(hf, NAN, 0.0f), test_height(hf, 0, 0));
    free_test_field(hf);
}

// The plane height = a * x + b * z + c, in world units and not in samples, on a grid of the given
// spacing.
struct PlaneCase {
    float a, b, c, spacing;
};

class HeightfieldPlanes : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(HeightfieldPlanes, QueriesFollowTheExactPlane) {
    PlaneCase p = GetParam();
    Heightfield* hf = make_test_field(3, p.spacing, [&](int32_t i, int32_t j) {
        return p.a * i * p.spacing + p.b * j * p.spacing + p.c;
    });
    float s = p.spacing;
    // Steps that are not whole cells make the place within the cell drift, so the points fall in
    // both triangles.
    for (float x = 0.3f; x < hf->field_size; x += 2.9f * s) {
        for (float z = 0.1f; z < hf->field_size; z += 1.7f * s) {
            EXPECT_NEAR(terrain_height_at(hf, x, z), p.a * x + p.b * z + p.c, 1e-3f);
            float n[3];
            terrain_normal_at(hf, x, z, n);
            // Not normalised: the cross product of two cell edges, s^2 long vertically.
            EXPECT_NEAR(n[0], -p.a * s * s, 1e-3f);
            // For the plane with slopes 0.3 and 0.7 and spacing 3, the expected vector is (-2.7,
            // 9, -6.3).
            EXPECT_NEAR(n[1], s * s, 1e-4f);
            EXPECT_NEAR(n[2], -p.b * s * s, 1e-3f);
        }
    }
    // Vertex normals, unlike the triangle normals above, have unit length: (-a, 1, -b) divided by
    // its own length.
    float len = sqrtf(p.a * p.a + 1 + p.b * p.b);
    // Border vertices are left out because the ground beyond the edge does not continue the plane,
    // which bends their normals.
    for (int32_t i = 1; i < hf->grid_size - 1; i += 3) {
        for (int32_t j = 1; j < hf->grid_size - 1; j += 2) {
            float n[3];
            terrain_vertex_normal(hf, i, j, n);
            EXPECT_NEAR(n[0], -p.a / len, 1e-5f);
            EXPECT_NEAR(n[1], 1 / len, 1e-5f);
            EXPECT_NEAR(n[2], -p.b / len, 1e-5f);
        }
    }
    free_test_field(hf);
}

INSTANTIATE_TEST_SUITE_P(Planes, HeightfieldPlanes,
                         ::testing::Values(PlaneCase{0, 0, 3, 2}, PlaneCase{0.5f, 0, 0, 2},
                                           PlaneCase{0, -0.25f, 10, 1},
                                           PlaneCase{0.3f, 0.7f, -4, 3}));

// One foot up over 2 ft is a slope of 0.5. The triangle normal is that slope times the cell area,
// (-2, 4, 0); the vertex normal is the same direction at unit length, (-1, 2, 0) / sqrt(5).
TEST(HeightfieldQueries, SlopeOfOneFootPerSampleGivesTheDocumentedNormals) {
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t i, int32_t) { return (float)i; });
    float n[3];
    terrain_normal_at(hf, 7.3f, 5.1f, n);
    EXPECT_FLOAT_EQ(n[0], -2.0f);
    EXPECT_FLOAT_EQ(n[1], 4.0f);
    EXPECT_FLOAT_EQ(n[2], 0.0f);
    terrain_vertex_normal(hf, 4, 4, n);
    float k = 1 / sqrtf(5.0f);
    EXPECT_NEAR(n[0], -k, 1e-6f);
    EXPECT_NEAR(n[1], 2 * k, 1e-6f);
    EXPECT_NEAR(n[2], 0.0f, 1e-6f);
    free_test_field(hf);
}

TEST(HeightfieldQueries, TriangleNormalIsUpwardAndSquareToItsTriangle) {
    Heightfield* hf = make_random_field(3, 2.0f, 4, 15.0f);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> pos(0.5f, hf->field_size - 0.5f);
    int tested = 0;
    for (int k = 0; k < 2000; k++) {
        float x = pos(random), z = pos(random);
        // Keep the finite-difference steps inside one triangle: away from edges and diagonal.
        float fu = x / 2 - floorf(x / 2), fv = z / 2 - floorf(z / 2);
        int32_t i = (int32_t)floorf(x / 2), j = (int32_t)floorf(z / 2);
        float diag = ((i + j) & 1) == 0 ? fabsf(fu - fv) : fabsf(fu + fv - 1);
        // The step d below is 0.05 ft, or 0.025 of a cell, so these margins keep both ends of each
        // difference on one plane.
        if (fu < 0.05f || fu > 0.9f || fv < 0.05f || fv > 0.9f || diag < 0.1f) continue;
        float n[3];
        terrain_normal_at(hf, x, z, n);
        ASSERT_GT(n[1], 0.0f);
        float d = 0.05f;
        float gx = (reference_height(hf, x + d, z) - reference_height(hf, x, z)) / d;
        float gz = (reference_height(hf, x, z + d) - reference_height(hf, x, z)) / d;
        // A normal is parallel to (-gx, 1, -gz), where gx and gz are the height gradients.
        // Dividing by n[1] therefore removes its length, whatever that is.
        EXPECT_NEAR(n[0] / n[1], -gx, 2e-3f);
        EXPECT_NEAR(n[2] / n[1], -gz, 2e-3f);
        tested++;
    }
    // Guards against the filter above discarding nearly every point.
    EXPECT_GT(tested, 200);
    free_test_field(hf);
}

TEST(HeightfieldQueries, CornerVertexNormalIsFlattenedByBorderHeights) {
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t i, int32_t) { return 0.5f * i; });
    float inner[3], corner[3];
    terrain_vertex_normal(hf, 5, 5, inner);
    terrain_vertex_normal(hf, 0, 0, corner);
    EXPECT_LT(inner[0], 0.0f);
    EXPECT_LT(corner[0], 0.0f);
    // Outside the field the border height repeats, so the corner sees less rise than an inner
    // vertex on the same slope. It leans the same way, only less.
    EXPECT_LT(fabsf(corner[0]), fabsf(inner[0]));
    EXPECT_NEAR(corner[0] * corner[0] + corner[1] * corner[1] + corner[2] * corner[2], 1, 1e-5);
    free_test_field(hf);
}

// The frame function takes no field and works on current_terrain, so the fixture swaps its own in.
// TearDown restores the old pointer before freeing, and the global never refers to freed memory.
// With samples 2 ft apart, the ground climbs 0.2 per foot in x and falls 0.1 per foot in z.
class GroundFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = current_terrain;
        hf = make_test_field(3, 2.0f, [](int32_t i, int32_t j) { return 0.4f * i - 0.2f * j; });
        current_terrain = hf;
    }
    void TearDown() override {
        current_terrain = saved;
        free_test_field(hf);
    }
    Heightfield* saved;
    Heightfield* hf;
};

// The limit lies just above pi, so a heading kept within -pi to pi never reaches it. The field
// slopes here, yet neither slope nor heading enters the result; k % 4 == 0 picks the diagonal.
TEST_F(GroundFrame, HeadingOfThreePointTwoFiveOrMoreIsTheIdentity) {
    for (float heading : {3.25f, 4.0f, 100.0f}) {
        float m[9];
        terrain_ground_frame(m, 10.0f, 10.0f, heading);
        for (int k = 0; k < 9; k++) EXPECT_EQ(m[k], k % 4 == 0 ? 1.0f : 0.0f);
    }
}

TEST_F(GroundFrame, BelowMinusTwoPiTheFrameStaysLevel) {
    float m[9];
    // -7 is just below -2 pi, about -6.28. The heading still turns the frame, but up stays
    // vertical in spite of the slope.
    terrain_ground_frame(m, 10.0f, 10.0f, -7.0f);
    float a[3] = {cosf(-7.0f), 0, -sinf(-7.0f)};
    // The matrix is stored by rows and its axes are the columns: forward in 0, up in 1, their
    // cross product in 2.
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR(m[r * 3 + 0], a[r], 1e-6f);
        EXPECT_NEAR(m[r * 3 + 1], r == 1 ? 1.0f : 0.0f, 1e-6f);
    }
    // Third column: forward x up.
    EXPECT_NEAR(m[2], -a[2], 1e-6f);
    EXPECT_NEAR(m[8], a[0], 1e-6f);
}

TEST_F(GroundFrame, OnASlopeTheFrameIsOrthonormalWithUpAlongTheNormal) {
    for (float heading : {0.0f, 1.0f, -2.5f, 3.0f}) {
        float m[9];
        terrain_ground_frame(m, 7.0f, 9.0f, heading);
        // The unit normal for slopes 0.2 and -0.1, about (-0.195, 0.976, 0.098).
        float len = sqrtf(0.2f * 0.2f + 1 + 0.1f * 0.1f);
        EXPECT_NEAR(m[1], -0.2f / len, 1e-4f);
        EXPECT_NEAR(m[4], 1.0f / len, 1e-4f);
        EXPECT_NEAR(m[7], 0.1f / len, 1e-4f);
        for (int c = 0; c < 3; c++) {
            for (int d = 0; d < 3; d++) {
                // The dot product of columns c and d: 1 for a column with itself, 0 for two
                // different ones.
                float dot = m[c] * m[d] + m[3 + c] * m[3 + d] + m[6 + c] * m[6 + d];
                EXPECT_NEAR(dot, c == d ? 1.0f : 0.0f, 1e-5f);
            }
        }
        // Forward is the heading's axis laid into the ground plane.
        float a[3] = {cosf(heading), 0, -sinf(heading)};
        float up[3] = {m[1], m[4], m[7]};
        // Removes from the level axis its part along up, then rescales. The axis has no y
        // component, so that term is missing from the sum. At heading 0, along is about -0.195 and
        // f about (0.962, 0.190, 0.019), which climbs with the ground.
        float along = a[0] * up[0] + a[2] * up[2];
        float f[3] = {a[0] - along * up[0], -along * up[1], a[2] - along * up[2]};
        float flen = sqrtf(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (int r = 0; r < 3; r++) EXPECT_NEAR(m[r * 3], f[r] / flen, 1e-5f);
    }
}

} // namespace
