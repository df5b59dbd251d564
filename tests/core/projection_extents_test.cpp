// The half extents of the view at distance 1 for screens of every shape.
#include <gtest/gtest.h>
#include <math.h>

#include "core/core.h"

namespace {

TEST(ProjectionTest, ExtentsForWideSquareAndNarrowScreens) {
    const float t = (float)tan(55.0 * M_PI / 180.0);
    struct Case {
        float width, height, half_width, half_height;
    } cases[] = {
        {1600, 900, 0.75f * t * 1600.0f / 900.0f, 0.75f * t}, // wider than 4:3: 4:3's height
        {1024, 768, t, 0.75f * t},                            // 4:3: both branches agree
        {1280, 1024, t, t * 1024.0f / 1280.0f},               // narrower: width kept
    };
    for (const Case& c : cases) {
        float hw, hh;
        projection_extents(c.width, c.height, 110.0f, &hw, &hh);
        EXPECT_NEAR(hw, c.half_width, 1e-5) << c.width << "x" << c.height;
        EXPECT_NEAR(hh, c.half_height, 1e-5) << c.width << "x" << c.height;
    }
    float hw, hh;
    projection_extents(1600, 900, 110.0f, &hw, &hh);
    EXPECT_NEAR(hh, 1.0711, 1e-4);
    EXPECT_NEAR(hw, 1.9042, 1e-4);
    // A 5:4 screen shows more above and below than a 4:3 one of the same width.
    float hw43, hh43;
    projection_extents(1280, 960, 110.0f, &hw43, &hh43);
    projection_extents(1280, 1024, 110.0f, &hw, &hh);
    EXPECT_FLOAT_EQ(hw, hw43);
    EXPECT_GT(hh, hh43);
}

TEST(ProjectionTest, DefaultPlanesUntilATrackSetsThem) {
    EXPECT_FLOAT_EQ(lighting.near_plane, 0.25f);
    EXPECT_FLOAT_EQ(lighting.far_plane, 5000.0f);
    EXPECT_FLOAT_EQ(lighting.ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(lighting.global_ambient[2], 0.2f);
}

} // namespace
