// Shading values, the deformation brush at the edge and under the edit lock, and the rule that
// after any deformation the shading equals a full recompute.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "terrain_test_support.h"

namespace {

// Fixture that copies the global terrain_lighting before a test and puts it back afterwards, so a
// light set in one test cannot change the expected bytes of the next. set_light fills the global
// with a grey sun and a grey ambient term, which makes the three shading channels of a sample
// equal.
class TerrainShading : public ::testing::Test {
  protected:
    void SetUp() override { saved = terrain_lighting; }
    void TearDown() override { terrain_lighting = saved; }
    // The direction is given at any length and divided by that length here, so (1, 1, 1) is stored
    // as about 0.577 on each axis. It must not be the zero vector, whose length would be a divisor
    // of 0.
    void set_light(float sx, float sy, float sz, float sun, float ambient) {
        float len = sqrtf(sx * sx + sy * sy + sz * sz);
        terrain_lighting = {
            {sx / len, sy / len, sz / len}, {sun, sun, sun}, {ambient, ambient, ambient}, 0};
    }
    TerrainLighting saved;
};

// Byte offset of sample (i, j) in a map of three bytes a sample, stored row by row. On a grid 17
// wide, sample (6, 5) starts at (5 x 17 + 6) x 3 = 273. The one-byte shadow map is indexed without
// the factor 3, so this helper does not fit it.
size_t cell(const Heightfield* hf, int32_t i, int32_t j) {
    return ((size_t)j * hf->grid_size + i) * 3;
}

void shade_all(Heightfield* hf) {
    terrain_update_shading(hf, 0, 0, hf->grid_size - 1, hf->grid_size - 1);
}

// With the sun straight above flat ground the Lambert term is 1, so each channel is (1 + 0.5) x
// 0.5 x 255 = 191.25, cut to 191. Checking the whole buffer also covers the border samples, which
// have fewer neighbours to take a slope from.
TEST_F(TerrainShading, SunOverheadOnFlatGroundGives191) {
    set_light(0, 1, 0, 1.0f, 0.5f);
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t, int32_t) { return 4.0f; });
    shade_all(hf);
    for (size_t k = 0; k < (size_t)hf->grid_size * hf->grid_size * 3; k++)
        ASSERT_EQ(hf->shading[k], 191) << k;
    free_test_field(hf);
}

TEST_F(TerrainShading, FullShadowLeavesOnlyTheAmbientTerm) {
    set_light(0, 1, 0, 1.0f, 0.5f);
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t, int32_t) { return 0.0f; });
    hf->shadows[5 * hf->grid_size + 6] = 255; // stored as 255 - light: fully shadowed
    hf->shadows[5 * hf->grid_size + 7] = 128;
    shade_all(hf);
    EXPECT_EQ(hf->shading[cell(hf, 6, 5)], 63); // trunc(0.5 x 0.5 x 255)
    // Half the light: (1 x 127/255 + 0.5) x 0.5 x 255 = 127.
    EXPECT_EQ(hf->shading[cell(hf, 7, 5)], 127);
    EXPECT_EQ(hf->shading[cell(hf, 8, 5)], 191);
    free_test_field(hf);
}

struct ShadeCase {
    float sun[3];
    float slope_x;
    float sun_color, ambient;
};

class TerrainShadingTable : public TerrainShading,
                            public ::testing::WithParamInterface<ShadeCase> {};

// The height rises by slope_x x 2 per cell of width 2, so the plane's normal is (-slope_x, 1, 0)
// divided by its length. For slope -1 and sun (1, 1, 0) the dot product is 1, giving 1.3 x 0.5 x
// 255 = 165.75, so 165. For slope +1 it is 0 and the ambient term alone leaves 38.
TEST_P(TerrainShadingTable, PlaneShadesByLambertOnItsNormal) {
    ShadeCase c = GetParam();
    set_light(c.sun[0], c.sun[1], c.sun[2], c.sun_color, c.ambient);
    Heightfield* hf =
        make_test_field(3, 2.0f, [&](int32_t i, int32_t) { return c.slope_x * 2.0f * i; });
    shade_all(hf);
    float len = sqrtf(c.slope_x * c.slope_x + 1);
    float lambert =
        (-c.slope_x * terrain_lighting.sun_vector[0] + terrain_lighting.sun_vector[1]) / len;
    lambert = lambert < 0 ? 0 : (lambert > 1 ? 1 : lambert);
    float value = (c.sun_color * lambert + c.ambient) * 0.5f * 255.0f;
    int expected = value >= 255 ? 255 : (int)value;
    // One step of tolerance, because both sides cut a float to a whole number and a tiny rounding
    // difference near a whole value can land on either side of it.
    EXPECT_NEAR(hf->shading[cell(hf, 4, 4)], expected, 1);
    EXPECT_EQ(hf->shading[cell(hf, 4, 4) + 1], hf->shading[cell(hf, 4, 4)]);
    free_test_field(hf);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainShadingTable,
                         ::testing::Values(ShadeCase{{1, 1, 1}, 0.0f, 1.0f, 0.5f},
                                           ShadeCase{{1, 1, 0}, 1.0f, 1.0f, 0.3f},
                                           ShadeCase{{1, 1, 0}, -1.0f, 1.0f, 0.3f}, // sun faces it
                                           ShadeCase{{1, 0.2f, 0}, 3.0f, 1.0f, 0.2f}, // turned away
                                           ShadeCase{{0, 1, 0}, 0.0f, 2.0f, 1.0f}));  // saturates

TEST_F(TerrainShading, NormalMapCarriesXZAndTheLightFraction) {
    set_light(0, 1, 0, 1.0f, 0.5f);
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t, int32_t) { return 0.0f; });
    // The normal map is filled only as a by-product of shading, so the flag and the buffer have to
    // be in place before shade_all runs. Flat ground has no x or z part, which is stored as the
    // middle value 128, and the middle byte holds 255 - 55 = 200.
    hf->terrain_normals = 1;
    hf->normal_map = (uint8_t*)calloc((size_t)hf->grid_size * hf->grid_size, 3);
    hf->shadows[3 * hf->grid_size + 3] = 55;
    shade_all(hf);
    const uint8_t* n = hf->normal_map + cell(hf, 3, 3);
    EXPECT_EQ(n[0], 128);
    EXPECT_EQ(n[1], 200);
    EXPECT_EQ(n[2], 128);
    EXPECT_EQ(hf->normal_map[cell(hf, 2, 2) + 1], 255);
    free_test_field(hf);
}

TEST_F(TerrainShading, BoundsOutsideTheGridAreClamped) {
    set_light(0, 1, 0, 1.0f, 0.5f);
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t, int32_t) { return 0.0f; });
    // All four bounds lie off the grid. The checks read the very first byte and the very last one,
    // so a clamp that stopped one sample short at either end would show.
    terrain_update_shading(hf, -5, -9, hf->grid_size + 4, hf->grid_size);
    EXPECT_EQ(hf->shading[0], 191);
    EXPECT_EQ(hf->shading[cell(hf, hf->grid_size - 1, hf->grid_size - 1) + 2], 191);
    free_test_field(hf);
}

class TerrainDeform : public TerrainShading {
  protected:
    // The base SetUp has to run first: it saves the lighting that set_light then overwrites. The
    // light is slanted so that a change of slope changes the shading, not just a change of shadow.
    void SetUp() override {
        TerrainShading::SetUp();
        set_light(1, 2, 0.5f, 1.0f, 0.4f);
    }
};

TEST_F(TerrainDeform, BrushOfRadiusThreeOnTwoFootGrid) {
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t, int32_t) { return 0.0f; });
    // rc = 1.5 cells, a 4 x 4 square; the point lies 0.1 cells from sample (5, 6).
    float x = 10.2f, z = 12.0f;
    terrain_deform(hf, x, z, 3.0f, -1.0f);
    for (int32_t j = 0; j < hf->grid_size; j++) {
        for (int32_t i = 0; i < hf->grid_size; i++) {
            // The distance is measured in cells, hence the division by the spacing of 2: x = 10.2
            // is column 5.1. Samples beyond 1.5 cells are compared exactly, since the brush must
            // not touch them at all.
            float t = sqrtf((x / 2 - i) * (x / 2 - i) + (z / 2 - j) * (z / 2 - j));
            if (t > 1.5f) {
                EXPECT_EQ(test_height(hf, i, j), 0.0f) << i << "," << j;
            }
        }
    }
    // The nearest sample is 0.1 cells off the centre, so it gets almost the full depth of 1 but
    // not all of it. It is also the deepest sample, which is why min_height must equal it.
    EXPECT_LT(test_height(hf, 5, 6), -0.98f);
    EXPECT_GT(test_height(hf, 5, 6), -1.0f);
    EXPECT_EQ(hf->modified, 3);
    EXPECT_FLOAT_EQ(hf->min_height, test_height(hf, 5, 6));
    EXPECT_EQ(hf->height_revision, 2);
    free_test_field(hf);
}

TEST_F(TerrainDeform, CentredOnASampleGivesFullDepthThereAndNoneAtTheRadius) {
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t, int32_t) { return 1.0f; });
    terrain_deform(hf, 8.0f, 8.0f, 4.0f, 0.5f); // rc = 2 cells
    EXPECT_FLOAT_EQ(test_height(hf, 4, 4), 1.5f);
    // Samples (6, 4) and (4, 2) lie exactly 2 cells from the centre, where the brush has faded to
    // nothing, while (5, 4) halfway out is still raised.
    EXPECT_FLOAT_EQ(test_height(hf, 6, 4), 1.0f);
    EXPECT_FLOAT_EQ(test_height(hf, 4, 2) + 0.0f, 1.0f);
    EXPECT_GT(test_height(hf, 5, 4), 1.0f);
    EXPECT_FLOAT_EQ(hf->max_height, 1.5f);
    free_test_field(hf);
}

TEST_F(TerrainDeform, ZeroDepthDoesNothing) {
    Heightfield* hf = make_random_field(3, 2.0f, 5, 3.0f);
    std::vector<float> before(hf->heights, hf->heights + hf->grid_size * hf->grid_size);
    terrain_deform(hf, 8.0f, 8.0f, 4.0f, 0.0f);
    // A stroke of no depth leaves even the revision at its starting value of 1, unlike a stroke
    // under the edit lock, which still counts it up.
    EXPECT_EQ(hf->height_revision, 1);
    EXPECT_EQ(hf->modified, 0);
    EXPECT_EQ(std::vector<float>(hf->heights, hf->heights + before.size()), before);
    free_test_field(hf);
}

TEST_F(TerrainDeform, AtTheFieldEdgeOnlySamplesInsideChange) {
    Heightfield* hf = make_test_field(3, 2.0f, [](int32_t, int32_t) { return 0.0f; });
    int32_t last = hf->grid_size - 1;
    // The first two strokes are centred on opposite corner samples, so these get the full depth
    // although most of the brush hangs outside. The third centre is 1.5 cells left of the field
    // with a reach of 2.5 cells, so column 0 is still lowered.
    terrain_deform(hf, 0.0f, 0.0f, 5.0f, -2.0f);
    terrain_deform(hf, hf->field_size, hf->field_size, 5.0f, -2.0f);
    terrain_deform(hf, -3.0f, hf->field_size * 0.5f, 5.0f, -2.0f); // centre off the field
    EXPECT_FLOAT_EQ(test_height(hf, 0, 0), -2.0f);
    EXPECT_FLOAT_EQ(test_height(hf, last, last), -2.0f);
    EXPECT_LT(test_height(hf, 0, hf->grid_size / 2), 0.0f);
    EXPECT_EQ(test_height(hf, last / 2, last / 2), 0.0f);
    terrain_deform(hf, -1e20f, NAN, 5.0f, -2.0f); // nothing to reach: no crash, no change
    EXPECT_EQ(test_height(hf, last / 2, last / 2), 0.0f);
    free_test_field(hf);
}

TEST_F(TerrainDeform, EditLockKeepsHeightsButRefreshesShadingAndRevision) {
    Heightfield* hf = make_random_field(3, 2.0f, 6, 2.0f);
    shade_all(hf);
    std::vector<uint8_t> good(hf->shading, hf->shading + (size_t)hf->grid_size * hf->grid_size * 3);
    std::vector<float> heights(hf->heights, hf->heights + (size_t)hf->grid_size * hf->grid_size);
    // The marker is written after the good shading has been copied, so a later byte of 7 means the
    // sample was not shaded again.
    memset(hf->shading, 7, good.size());
    hf->edit_lock = 1;
    terrain_deform(hf, 8.0f, 8.0f, 3.0f, -1.0f);
    EXPECT_EQ(std::vector<float>(hf->heights, hf->heights + heights.size()), heights);
    EXPECT_EQ(hf->modified, 0);
    EXPECT_EQ(hf->height_revision, 2);
    // The brush square around sample (4, 4) is shaded again; the rest keeps the marker.
    for (int32_t j = 2; j <= 6; j++)
        for (int32_t i = 2; i <= 6; i++)
            EXPECT_EQ(hf->shading[cell(hf, i, j)], good[cell(hf, i, j)]) << i << "," << j;
    EXPECT_EQ(hf->shading[cell(hf, 12, 12)], 7);
    free_test_field(hf);
}

TEST_F(TerrainDeform, AfterAnyDeformationShadingEqualsAFullRecompute) {
    Heightfield* hf = make_random_field(4, 2.0f, 8, 3.0f);
    shade_all(hf);
    std::mt19937 random(99);
    std::uniform_real_distribution<float> pos(-4.0f, hf->field_size + 4.0f);
    std::uniform_real_distribution<float> radius(0.5f, 9.0f);
    std::uniform_real_distribution<float> depth(-1.5f, 1.5f);
    size_t bytes = (size_t)hf->grid_size * hf->grid_size * 3;
    // The strokes pile up on one field, and centres may fall up to 4 units outside it. A sample's
    // shading depends on its neighbours' heights, so a stroke has to refresh more samples than it
    // moves. The copy is taken before shade_all overwrites the buffer, and that full pass gives
    // the next stroke a correct start, so a mismatch belongs to the stroke it names.
    for (int k = 0; k < 60; k++) {
        terrain_deform(hf, pos(random), pos(random), radius(random), depth(random));
        std::vector<uint8_t> after(hf->shading, hf->shading + bytes);
        shade_all(hf);
        ASSERT_EQ(std::vector<uint8_t>(hf->shading, hf->shading + bytes), after) << "stroke " << k;
    }
    free_test_field(hf);
}

TEST(TerrainInvalidate, SoftwarePathStampsBlocksAndDetailSlotsOnce) {
    Heightfield* hf = make_test_field(7, 2.0f, [](int32_t, int32_t) { return 0.0f; });
    int32_t blocks[4] = {0, 0, 0, -1};
    hf->render_path = 1;
    hf->block_stamps = blocks;
    hf->frame_count = 9;
    // The rectangle straddles the first two blocks and misses the third, so only stamps 0 and 1
    // take the frame number 9. The second call covers everything, and the mix of 9, 12 and -1
    // shows that only a stamp of 0 is replaced.
    terrain_invalidate_rect(hf, 100, 10, 130, 20);
    EXPECT_EQ(blocks[0], 9);
    EXPECT_EQ(blocks[1], 9);
    EXPECT_EQ(blocks[2], 0);
    EXPECT_EQ(blocks[3], -1); // never drawn stays never drawn
    hf->frame_count = 12;
    terrain_invalidate_rect(hf, 0, 0, 1000, 1000);
    EXPECT_EQ(blocks[0], 9); // a stale block keeps its first stamp
    EXPECT_EQ(blocks[2], 12);
    // With no viewer every level sits at the origin; slot (0, 0) of level 0 covers cells 0..2.
    EXPECT_EQ(hf->detail_stamps[0][0][0], 12);
    // The stamps are a local array, so the field lets go of the pointer before it is released.
    hf->block_stamps = NULL;
    free_test_field(hf);
}

} // namespace
