// The height strokes against expected height changes: the brush's shape and fall-off, strokes
// measured from the reference heights, smoothing, smudging, snapping onto the coarse grid and
// the gradient paints' fractional passes.
#include <random>

#include "editor_fixture.h"

namespace {

using HeightStrokes = EditorTest;

// Expected weight of a brush at a distance from its centre: 1 inside the inner radius, 0 from the
// outer radius on, and a smooth cubic between. Half way it gives 0.5: for radii 4 and 8 at
// distance 6, t is 0.5 and 1 - 0.75 + 0.25 = 0.5.
float falloff(float dist, float inner, float outer) {
    // The outer test comes first so that equal radii (focus 1) never reach the division by outer -
    // inner, which would be zero.
    if (dist >= outer) return 0.0f;
    if (dist < inner) return 1.0f;
    float t = (dist - inner) / (outer - inner);
    return 1.0f - 3.0f * t * t + 2.0f * t * t * t;
}

// One stroke setting. The expected change at the centre is sign times 2 to the power of strength,
// so strength 3 raises by 8 and strength 0 by 1.
struct BrushCase {
    EditorMode mode;
    double strength, focus;
    float sign;
};

// Holds the button over one spot for four passes and compares each sample around it with
// falloff(). A brush that added its amount on every pass would give 32 instead of 8 at the centre
// of the first case.
TEST_F(HeightStrokes, ClickGivesTheBrushShapeAndHoldingChangesNothingMore) {
    // Radius 64 pixels is 8 world units here; the inner radius is Focus times that.
    const BrushCase cases[] = {
        {MODE_RAISE, 3.0, 0.5, 1.0f},
        {MODE_LOWER, 1.0, 0.5, -1.0f},
        {MODE_RAISE, 0.0, 1.0, 1.0f}, // no fall-off zone
        {MODE_RAISE, 2.0, 0.0, 1.0f}, // fall-off from the centre
    };
    for (const BrushCase& c : cases) {
        // The release at the end of each case commits its shape, so the ground has to be levelled
        // again: the expected heights count from zero.
        std::fill(hf->heights, hf->heights + hf->grid_size * hf->grid_size, 0.0f);
        restart_editor();
        editor.mode = c.mode;
        editor_panel.strength.value = c.strength;
        editor_panel.focus.value = c.focus;
        move_mouse_to(128.0f, 128.0f);
        press();
        ticks(100); // passes at ticks 0, 32, 64 and 96
        float amount = powf(2.0f, (float)c.strength);
        // The square reaches 12 units from the centre while the brush ends at 8, so the ring of
        // untouched samples is checked too.
        for (int32_t z = 116; z <= 140; z++) {
            for (int32_t x = 116; x <= 140; x++) {
                float dist = hypotf((float)x - 128.0f, (float)z - 128.0f);
                float expected = c.sign * amount * falloff(dist, 8.0f * (float)c.focus, 8.0f);
                ASSERT_NEAR(height(x, z), expected, 1e-5f)
                    << c.mode << " focus " << c.focus << " at " << x << "," << z;
            }
        }
        release();
        EXPECT_EQ(editor.dirty, 0); // the release committed it
    }
}

// The first stroke raises by 2^2 = 4 and the second lowers by 2^0 = 1. The result 3 shows that the
// second stroke counts from the committed ground; from the original ground it would be -1.
TEST_F(HeightStrokes, LowerAfterACommittedRaiseStartsFromTheRaisedGround) {
    editor_panel.strength.value = 2.0;
    editor.mode = MODE_RAISE;
    stroke_at(128.0f, 128.0f);
    ASSERT_FLOAT_EQ(height(128, 128), 4.0f);
    editor_panel.strength.value = 0.0;
    editor.mode = MODE_LOWER;
    stroke_at(128.0f, 128.0f);
    EXPECT_FLOAT_EQ(height(128, 128), 3.0f);
}

// One press with two passes whose centres lie one unit apart. Both samples are covered twice, yet
// stay at 2^1 = 2, because a pass sets its height from the reference and not from what the stroke
// has already written.
TEST_F(HeightStrokes, StrokesDoNotPileUpWithinOneStroke) {
    editor.mode = MODE_RAISE;
    editor_panel.strength.value = 1.0;
    move_mouse_to(128.0f, 128.0f);
    press();
    ticks(1);
    move_mouse_to(129.0f, 128.0f); // overlapping second pass
    ticks(32);
    EXPECT_FLOAT_EQ(height(128, 128), 2.0f);
    EXPECT_FLOAT_EQ(height(129, 128), 2.0f);
    release();
}

// Recomputes the smoothing by brute force. Focus 1 removes the fall-off, so samples inside the
// brush must equal the full mean and not a blend with their old height.
TEST_F(HeightStrokes, SmoothTakesTheDiscMeanOfTheReferenceHeights) {
    // The fixed seed gives the same bumps on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> bumps(-2.0f, 2.0f);
    for (int32_t k = 0; k < hf->grid_size * hf->grid_size; k++) hf->heights[k] = bumps(random);
    restart_editor();
    // Copied before the stroke: the mean has to come from the untouched heights, not from
    // neighbours that the same pass has already smoothed.
    std::vector<float> reference = heights();
    editor.mode = MODE_SMOOTH;
    editor_panel.strength.value = 2.0; // disc radius 4 samples
    editor_panel.focus.value = 1.0;
    stroke_at(128.0f, 128.0f);
    int32_t g = hf->grid_size;
    for (int32_t z = 121; z <= 135; z++) {
        for (int32_t x = 121; x <= 135; x++) {
            if (hypotf((float)x - 128.0f, (float)z - 128.0f) >= 8.0f) continue;
            double sum = 0.0;
            int count = 0;
            // The disc is summed row by row. For radius 4 the half-widths are 4 in the middle row,
            // 3 in rows 1 and 2 and 2 in row 3, so 9 + 14 + 14 + 10 = 47 samples; the single
            // samples at j = -4 and 4 are not part of it.
            for (int32_t j = -3; j <= 3; j++) {
                int32_t h = (int32_t)floor(sqrt(16.0 - j * j));
                for (int32_t i = x - h; i <= x + h; i++, count++)
                    sum += reference[(size_t)(z + j) * g + i];
            }
            ASSERT_NEAR(height(x, z), sum / count, 1e-4) << x << "," << z;
        }
    }
}

// On a checkerboard of 1 and -1 the mean lies between the two values, so plain smoothing would
// pull the high samples down. With raise-only these must stay while the low ones rise.
TEST_F(HeightStrokes, SmoothWithRaiseOnlyNeverLowersASample) {
    for (int32_t z = 0; z < hf->grid_size; z++)
        for (int32_t x = 0; x < hf->grid_size; x++) set_height(x, z, (x + z) % 2 ? 1.0f : -1.0f);
    restart_editor();
    std::vector<float> reference = heights();
    editor.mode = MODE_SMOOTH;
    editor_panel.submode.selected = SUBMODE_RAISE_ONLY;
    stroke_at(128.0f, 128.0f);
    std::vector<float> after = heights();
    int raised = 0;
    for (size_t k = 0; k < after.size(); k++) {
        ASSERT_GE(after[k], reference[k]) << k;
        // The comparison counts as 0 or 1. The final check on this count keeps the test from
        // passing when the stroke did nothing at all.
        raised += after[k] > reference[k];
    }
    EXPECT_GT(raised, 50);
}

// Smudging takes its change from the mouse's movement, so the passes at ticks 0, 32 and 64 leave
// even a lone spike alone, and dirty stays 0 while the button is still down.
TEST_F(HeightStrokes, SmudgeHeldStillChangesNothing) {
    set_height(128, 128, 5.0f);
    restart_editor();
    std::vector<float> before = heights();
    editor.mode = MODE_SMUDGE;
    move_mouse_to(128.0f, 128.0f);
    press();
    ticks(70);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(editor.dirty, 0);
    release();
}

TEST_F(HeightStrokes, SmudgeDragsABumpAlongTheStroke) {
    // A ridge along x = 120; dragging from it towards +x pulls its height along behind the mouse.
    for (int32_t z = 0; z < hf->grid_size; z++) set_height(120, z, 8.0f);
    restart_editor();
    editor.mode = MODE_SMUDGE;
    editor_panel.strength.value = 3.0; // trail of 8 samples
    editor_panel.focus.value = 1.0;
    move_mouse_to(119.0f, 128.0f);
    // The press has to come before the move: only movement within the stroke leaves a trail to
    // drag along.
    press();
    move_mouse_to(124.0f, 128.0f);
    ticks(1);
    release();
    // Trail from x back to x - 8 at half-sample steps: it covers the ridge for 121..127.
    EXPECT_GT(height(124, 128), 0.5f);
    EXPECT_FLOAT_EQ(height(129, 120), 0.0f) << "beyond the trail";
    EXPECT_FLOAT_EQ(height(124, 140), 0.0f) << "outside the brush";
}

// A click anywhere in a coarse cell flattens the whole cell. Only the four corner heights matter,
// and they keep their own values.
TEST_F(HeightStrokes, SnapFlattensOneCoarseCellOntoItsTriangles) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> bumps(0.0f, 4.0f);
    for (int32_t k = 0; k < hf->grid_size * hf->grid_size; k++) hf->heights[k] = bumps(random);
    restart_editor();
    std::vector<float> before = heights();
    int32_t g = hf->grid_size;
    auto ref = [&](int32_t x, int32_t z) { return before[(size_t)z * g + x]; };
    editor.mode = MODE_SNAP;
    editor_panel.strength.value = 3.0; // cells 8 samples wide at spacing 1
    stroke_at(131.5f, 133.25f, 1);
    // Cell (128..136) x (128..136); 16 + 16 is even: the diagonal runs from (128,128).
    for (int32_t z = 120; z <= 144; z++) {
        for (int32_t x = 120; x <= 144; x++) {
            // Both borders belong to the cell, so 9 by 9 samples are rewritten. Outside them the
            // comparison is exact, since those samples must not be touched.
            bool inside = x >= 128 && x <= 136 && z >= 128 && z <= 136;
            if (!inside) {
                ASSERT_EQ(height(x, z), ref(x, z)) << x << "," << z;
                continue;
            }
            float fx = (x - 128) / 8.0f, fz = (z - 128) / 8.0f;
            // Each triangle is interpolated from its right-angled corner. Sample (132,130) has fx
            // 0.5 and fz 0.25, which weighs (136,128) by 0.25, (128,128) by 0.5 and (136,136) by
            // 0.25. On the diagonal both formulas give the same height, so the <= decides nothing
            // there.
            float expected = fz <= fx ? ref(136, 128) + (1 - fx) * (ref(128, 128) - ref(136, 128)) +
                                            fz * (ref(136, 136) - ref(136, 128))
                                      : ref(128, 136) + fx * (ref(136, 136) - ref(128, 136)) +
                                            (1 - fz) * (ref(128, 128) - ref(128, 136));
            ASSERT_NEAR(height(x, z), expected, 1e-5f) << x << "," << z;
        }
    }
}

// At strength -1 a pass adds 2^-1 of the whole change, not of what remains: from 0 towards 4 the
// passes give 2 and then 4, where halving the rest would give 3. Later passes must not overshoot.
TEST_F(HeightStrokes, GradientPaintBelowStrengthZeroGoesByFractions) {
    editor_new_gradient();
    EditorGradient* g = editor_selected_gradient();
    gradient_clear_points(g);
    // Both points have the same height, so the target is 4 wherever along the profile the mouse
    // lies.
    gradient_append_point(g, 0.0f, 4.0f, SEGMENT_LINE);
    gradient_append_point(g, 50.0f, 4.0f, SEGMENT_LINE);
    editor.mode = MODE_GRADIENT_LINEAR_PAINT;
    editor_panel.strength.value = -1.0; // half of the change a pass
    move_mouse_to(128.0f, 128.0f);
    press();
    ticks(1);
    EXPECT_FLOAT_EQ(height(128, 128), 2.0f);
    ticks(32);
    EXPECT_FLOAT_EQ(height(128, 128), 4.0f);
    ticks(64);
    EXPECT_FLOAT_EQ(height(128, 128), 4.0f);
    release();
    // A Raise stroke is committed by its release, but a gradient stroke keeps dirty set until
    // something else commits it.
    EXPECT_EQ(editor.dirty, 1) << "gradient strokes stay pending";
    EXPECT_STREQ(editor.status, "Update needed!");
}

TEST_F(HeightStrokes, EditLockWritesNoHeightButStillMarksThePass) {
    hf->edit_lock = 1;
    std::vector<float> before = heights();
    editor.mode = MODE_GRADIENT_LINEAR_ADD;
    editor_new_gradient();
    // Cleared after the gradient is made, so that the last check speaks of the locked pass alone.
    hf->modified = 0;
    editor.mode = MODE_RAISE;
    move_mouse_to(128.0f, 128.0f);
    press();
    ticks(1);
    EXPECT_EQ(heights(), before);
    // Checked while the button is still down, because the release of a Raise stroke commits and
    // clears dirty.
    EXPECT_EQ(editor.dirty, 1);
    EXPECT_STREQ(editor.status, "Update needed!");
    EXPECT_EQ(hf->modified, 0);
    release();
}

// With a lock at x 110 and the mouse at 140 the pass covers the whole segment. Without it the
// samples from 110 to 130 would lie 10 or more units from a brush of radius 8 and stay at 0.
TEST_F(HeightStrokes, LockedPointMakesTheFirstPassALine) {
    editor.mode = MODE_RAISE;
    editor_panel.strength.value = 0.0;
    editor_panel.focus.value = 1.0;
    move_mouse_to(110.0f, 128.0f);
    key('l');
    ASSERT_GE(editor.lock_x, 0.0f);
    move_mouse_to(140.0f, 128.0f);
    press();
    ticks(1);
    for (int32_t x = 110; x <= 140; x += 5) EXPECT_FLOAT_EQ(height(x, 128), 1.0f) << x;
    EXPECT_FLOAT_EQ(height(125, 140), 0.0f);
    release();
    EXPECT_LT(editor.lock_x, 0.0f) << "the release clears the lock";
}

// The view moves against the mouse at 0.125 units a pixel, so the ground follows the pointer: 40
// pixels right take 5 from view_x and 20 pixels up add 2.5 to view_z.
TEST_F(HeightStrokes, RightButtonDragPansByTheMouseMovement) {
    float x = editor.view_x, z = editor.view_z;
    move_mouse_pixels(300, 100);
    editor_handle_key(TEST_CURSOR_RIGHT, 1);
    move_mouse_pixels(340, 80);
    ticks(1);
    EXPECT_FLOAT_EQ(editor.view_x, x - 40 * 0.125f);
    EXPECT_FLOAT_EQ(editor.view_z, z + 20 * 0.125f);
    editor_handle_key(TEST_CURSOR_RIGHT, 0);
    // With the button up, the same kind of movement must leave the view where the drag ended.
    move_mouse_pixels(0, 0);
    ticks(1);
    EXPECT_FLOAT_EQ(editor.view_x, x - 40 * 0.125f);
}

} // namespace
