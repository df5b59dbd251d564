// Gradient profiles: slopes, the cubic segments, the profile height and the linear and radial
// heights over the ground.
#include "editor_fixture.h"

namespace {

class GradientProfile : public EditorTest {
  protected:
    EditorGradient* make(std::vector<GradientPoint> points, std::vector<uint8_t> types) {
        editor_new_gradient();
        EditorGradient* g = editor_selected_gradient();
        g->x0 = 100, g->z0 = 100, g->x1 = 140, g->z1 = 100;
        gradient_clear_points(g);
        for (size_t i = 0; i < points.size(); i++)
            gradient_append_point(g, points[i].distance, points[i].height, types[i]);
        return g;
    }
};

TEST_F(GradientProfile, LinesAndCurvesMeetWithTheRightSlopes) {
    // Line up to 10, a curve to 20, a line down to 40.
    make({{0, 0}, {10, 5}, {20, 5}, {40, 0}}, {SEGMENT_LINE, SEGMENT_CURVE, SEGMENT_LINE, 0});
    EXPECT_FLOAT_EQ(editor_gradient_slope(0), 0.5f);
    EXPECT_FLOAT_EQ(editor_gradient_slope(1), 0.5f) << "from behind: the line's slope";
    EXPECT_FLOAT_EQ(editor_gradient_slope(2), -0.25f) << "ahead: the line's slope";
    EXPECT_FLOAT_EQ(editor_gradient_slope(3), -0.25f);
    // The curve leaves the line at its slope and meets the next line at that one's.
    EXPECT_FLOAT_EQ(editor_gradient_curve(1, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(editor_gradient_curve(1, 1.0f), 5.0f);
    float e = 1e-3f;
    EXPECT_NEAR((editor_gradient_curve(1, e) - 5.0f) / (e * 10.0f), 0.5f, 1e-2f);
    EXPECT_NEAR((editor_gradient_curve(1, 1.0f) - editor_gradient_curve(1, 1.0f - e)) / (e * 10),
                -0.25f, 1e-2f);

    struct Case {
        float s, h;
    } cases[] = {{-5, 0},    {0, 0},  {4, 2},  {10, 5}, {15, editor_gradient_curve(1, 0.5f)},
                 {30, 2.5f}, {40, 0}, {100, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(editor_gradient_height(c.s), c.h) << c.s;
}

TEST_F(GradientProfile, TwoCurvesMeetWithTheMeanSlope) {
    make({{0, 0}, {10, 5}, {20, 0}}, {SEGMENT_CURVE, SEGMENT_CURVE, SEGMENT_CURVE});
    EXPECT_FLOAT_EQ(editor_gradient_slope(1), 0.0f);
}

TEST_F(GradientProfile, PointsAtOneDistanceStepFromTheFirstToTheLastHeight) {
    make({{10, 1}, {10, 2}, {10, 3}}, {SEGMENT_LINE, SEGMENT_CURVE, SEGMENT_LINE});
    EXPECT_FLOAT_EQ(editor_gradient_height(9.0f), 1.0f);
    EXPECT_FLOAT_EQ(editor_gradient_height(10.0f), 3.0f);
    EXPECT_FLOAT_EQ(editor_gradient_height(20.0f), 3.0f);
}

TEST_F(GradientProfile, LinearAndRadialHeightsOverTheGround) {
    make({{0, 1}, {20, 3}, {30, 3}}, {SEGMENT_LINE, SEGMENT_LINE, SEGMENT_LINE});
    // The axis runs from (100, 100) along +x.
    EXPECT_FLOAT_EQ(editor_gradient_linear_height(110.0f, 130.0f), 2.0f);
    EXPECT_FLOAT_EQ(editor_gradient_linear_height(90.0f, 100.0f), 1.0f) << "before the start";
    EXPECT_FLOAT_EQ(editor_gradient_linear_height(200.0f, 50.0f), 3.0f) << "beyond the end";
    EXPECT_FLOAT_EQ(editor_gradient_radial_height(100.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(editor_gradient_radial_height(100.0f, 110.0f), 2.0f) << "a circle ahead";
    // Behind the start the distance from the axis line counts.
    EXPECT_FLOAT_EQ(editor_gradient_radial_height(80.0f, 110.0f),
                    editor_gradient_radial_height(110.0f, 100.0f));
    editor.selected_gradient = -1;
    EXPECT_FLOAT_EQ(editor_gradient_linear_height(110.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(editor_gradient_radial_height(110.0f, 100.0f), 0.0f);
}

TEST_F(GradientProfile, NewAndFlattenedGradients) {
    editor_new_gradient();
    EditorGradient* g = editor_selected_gradient();
    // The new gradient starts at the window centre, 50 units long and flat.
    EXPECT_FLOAT_EQ(g->x0, 128.0f);
    EXPECT_FLOAT_EQ(g->z0, 128.0f);
    EXPECT_FLOAT_EQ(g->x1, 178.0f);
    ASSERT_EQ(g->points.count, 2);
    EXPECT_TRUE(gradient_is_flat(g));
    g->x1 = 208.0f;
    gradient_point(g, 1)->height = 2.0f;
    EXPECT_FALSE(gradient_is_flat(g));
    editor.selected_point = 1;
    key('f');
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 80.0f);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->height, 0.0f);
    EXPECT_EQ(editor.selected_point, -1);
}

} // namespace
