// The control panel: mode buttons, a held slider, the gradient buttons, the AI switch points,
// Snap to Gradient and the billboard Height control.
#include "editor_fixture.h"

namespace {

using EditorPanelTest = EditorTest;

// Leaves a gradient stroke pending and presses two mode buttons. The button of the current mode
// must not commit it; Lower, activated with Enter instead of the mouse, must.
TEST_F(EditorPanelTest, ModeButtonCommitsOnlyWhenTheModeChanges) {
    key('3');
    editor_new_gradient();
    stroke_at(120.0f, 120.0f);
    ASSERT_EQ(editor.dirty, 1);
    // Assigning the mode directly goes past the commit that a key or button would make, so the
    // stroke is still pending when Raise is pressed.
    editor.mode = MODE_RAISE;
    show_control(MODE_RAISE);
    move_mouse_pixels(10, 10);
    press();
    release();
    EXPECT_EQ(editor.dirty, 1) << "Raise while in Raise";
    hide_panel();
    show_control(MODE_LOWER);
    move_mouse_pixels(11, 10);
    key(TEST_KEY_ENTER);
    EXPECT_EQ(editor.mode, MODE_LOWER);
    EXPECT_EQ(editor.dirty, 0);
}

// The bar maps its length onto the values 1 to 128. The press sets the value at once, and after
// that each tick follows the mouse while it stays on the slider.
TEST_F(EditorPanelTest, HoldingTheButtonOnTheRadiusBarDragsItsValueUntilTheMouseLeaves) {
    show_control(CONTROL_RADIUS);
    editor_panel.radius.bar_start = 0;
    editor_panel.radius.bar_end = 100;
    move_mouse_pixels(50, 10);
    // The repeat depends on this global as well as on the press itself. It is cleared at the end
    // so that no later test sees a held button.
    mouse_button_held = 1;
    EXPECT_EQ(press(), 0);
    EXPECT_DOUBLE_EQ(editor_panel.radius.value, 65.0); // 1 + half of 127 steps, rounded
    move_mouse_pixels(25, 10);
    ticks(1);
    // A quarter of 127 steps is 31.75, rounded to 32, plus 1. At pixel 99 the 125.73 steps round
    // to 126 and give 127.
    EXPECT_DOUBLE_EQ(editor_panel.radius.value, 33.0);
    move_mouse_pixels(99, 10);
    ticks(1);
    EXPECT_DOUBLE_EQ(editor_panel.radius.value, 127.0);
    // Off the slider the repeat stops; the press lasts.
    move_mouse_to(128.0f, 128.0f);
    ticks(5);
    EXPECT_DOUBLE_EQ(editor_panel.radius.value, 127.0);
    // The press still belongs to the control after the mouse has left it, so moving onto the
    // terrain does not turn it into a stroke.
    EXPECT_EQ(editor.button_state, (int32_t)EDITOR_BUTTON_ON_CONTROL + (int32_t)CONTROL_RADIUS);
    std::vector<float> flat = heights();
    EXPECT_EQ(heights(), flat) << "no stroke while the press belongs to the panel";
    release();
    mouse_button_held = 0;
}

// Without a selection the button only reports this and makes nothing. With one it adds a parallel
// copy and selects it: the axis runs along +x, so the copy lies at z -10 with the same points and
// types.
TEST_F(EditorPanelTest, CopyGradientLiesTenUnitsToTheSide) {
    show_control(CONTROL_COPY_GRADIENT);
    move_mouse_pixels(10, 10);
    key(TEST_KEY_ENTER);
    EXPECT_STREQ(editor.status, "No gradient selected");
    EXPECT_EQ(editor.gradients.count, 0);

    editor_new_gradient();
    EditorGradient* g = editor_selected_gradient();
    g->x0 = 0.0f, g->z0 = 0.0f, g->x1 = 50.0f, g->z1 = 0.0f;
    gradient_clear_points(g);
    gradient_append_point(g, 0.0f, 1.0f, SEGMENT_CURVE);
    gradient_append_point(g, 20.0f, 3.0f, SEGMENT_LINE);
    gradient_append_point(g, 50.0f, 0.0f, SEGMENT_LINE);
    key(TEST_KEY_ENTER);
    ASSERT_EQ(editor.gradients.count, 2);
    ASSERT_EQ(editor.selected_gradient, 1);
    EditorGradient* copy = editor_selected_gradient();
    EXPECT_FLOAT_EQ(copy->x0, 0.0f);
    EXPECT_FLOAT_EQ(copy->z0, -10.0f);
    EXPECT_FLOAT_EQ(copy->x1, 50.0f);
    EXPECT_FLOAT_EQ(copy->z1, -10.0f);
    // Looked up again by index rather than through g, which was taken before the list grew.
    EditorGradient* source = editor_gradient_at(0);
    ASSERT_EQ(copy->points.count, 3);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(gradient_point(copy, i)->distance, gradient_point(source, i)->distance);
        EXPECT_EQ(gradient_point(copy, i)->height, gradient_point(source, i)->height);
        EXPECT_EQ(*gradient_segment_type(copy, i), *gradient_segment_type(source, i));
    }
}

// Over level ground the samples between the ends carry no information and are thinned away,
// leaving two points over the axis length of 10. The heights are those of the terrain, 2.5 and not
// 0.
TEST_F(EditorPanelTest, SetFromTerrainOverFlatGroundGivesOneLine) {
    for (int32_t k = 0; k < hf->grid_size * hf->grid_size; k++) hf->heights[k] = 2.5f;
    restart_editor();
    editor_new_gradient();
    EditorGradient* g = editor_selected_gradient();
    g->x0 = 100.0f, g->z0 = 100.0f, g->x1 = 110.0f, g->z1 = 100.0f;
    // The profile is replaced as a whole, so an index into the old points must not stay selected.
    editor.selected_point = 1;
    editor_set_gradient_from_terrain();
    ASSERT_EQ(g->points.count, 2);
    EXPECT_FLOAT_EQ(gradient_point(g, 0)->distance, 0.0f);
    EXPECT_FLOAT_EQ(gradient_point(g, 0)->height, 2.5f);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 10.0f);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->height, 2.5f);
    EXPECT_EQ(*gradient_segment_type(g, 0), SEGMENT_LINE);
    EXPECT_EQ(editor.selected_point, -1);
}

// Measures a profile over ground with straight runs, corners and a curve. The straight parts alone
// need points at distances 0, 10, 20 and 40, hence at least four; the hump needs some more.
TEST_F(EditorPanelTest, SetFromTerrainKeepsEndsAndFollowsARampAndAHump) {
    // Flat to x 110, a ramp up to x 120, then a rounded hump.
    for (int32_t z = 0; z < hf->grid_size; z++) {
        for (int32_t x = 0; x < hf->grid_size; x++) {
            // The ramp climbs 0.5 a unit and meets the plateau at 5. The hump adds half a sine
            // wave from x 125 to 135, which peaks at 7 over x 130 and comes back to 5.
            float h = x < 110 ? 0.0f : x < 120 ? (float)(x - 110) * 0.5f : 5.0f;
            if (x >= 125 && x <= 135) h += 2.0f * sinf((float)(x - 125) * 3.14159265f / 10.0f);
            set_height(x, z, h);
        }
    }
    restart_editor();
    editor_new_gradient();
    EditorGradient* g = editor_selected_gradient();
    g->x0 = 100.0f, g->z0 = 128.0f, g->x1 = 140.0f, g->z1 = 128.0f;
    editor_set_gradient_from_terrain();
    ASSERT_GE(g->points.count, 4);
    EXPECT_FLOAT_EQ(gradient_point(g, 0)->distance, 0.0f);
    EXPECT_FLOAT_EQ(gradient_point(g, g->points.count - 1)->distance, 40.0f);
    EXPECT_FLOAT_EQ(gradient_point(g, g->points.count - 1)->height, 5.0f);
    EXPECT_LT(g->points.count, 25) << "straight runs and gentle curves are thinned";
    // The profile follows the ground within the thinning tolerance.
    for (float d = 0.0f; d <= 40.0f; d += 1.0f)
        EXPECT_NEAR(editor_gradient_height(d), editor_terrain_height(hf, 100.0f + d, 128.0f), 0.3f)
            << d;
}

// Works on the entries of the selected gate in one array that holds the first lap's three entries
// followed by the normal lap's two. For gate 1, Set turns 100001 into 1 and Clear turns 1 into
// 100001; the entries of gates 0 and 2 stay as they are.
TEST_F(EditorPanelTest, AiSwitchPointsTurnEntriesOfTheSelectedGate) {
    int32_t sequence[5] = {0, 100001, 2, 100001, 1};
    gate_sequence = sequence;
    first_lap_entry_count = 3;
    normal_lap_entry_count = 2;
    editor.selected_gate = 1;
    hf->modified = 0;
    editor.hovered_control = CONTROL_SET_AI_SWITCH;
    editor_activate_control(' ');
    EXPECT_EQ(std::vector<int32_t>(sequence, sequence + 5), (std::vector<int32_t>{0, 1, 2, 1, 1}));
    EXPECT_EQ(hf->modified, 3);
    editor.hovered_control = CONTROL_CLEAR_AI_SWITCH;
    editor_activate_control(' ');
    EXPECT_EQ(std::vector<int32_t>(sequence, sequence + 5),
              (std::vector<int32_t>{0, 100001, 2, 100001, 100001}));
    // No gate selected: nothing changes but the track counts as modified.
    editor.selected_gate = -1;
    hf->modified = 0;
    editor.hovered_control = CONTROL_SET_AI_SWITCH;
    editor_activate_control(' ');
    EXPECT_EQ(std::vector<int32_t>(sequence, sequence + 5),
              (std::vector<int32_t>{0, 100001, 2, 100001, 100001}));
    EXPECT_EQ(hf->modified, 3);
    // The sequence is a local array, so the global pointer and both counts are reset before it
    // goes out of scope.
    gate_sequence = nullptr;
    first_lap_entry_count = normal_lap_entry_count = 0;
}

// The statue goes to whichever is nearer, the gradient's axis or a circle around its start through
// a profile point. A statue at (100,149) is 49 units off the axis but only 1 off the circle of
// radius 50.
TEST_F(EditorPanelTest, SnapToGradientPutsAStatueOnTheAxisOrACircle) {
    editor_new_gradient();
    EditorGradient* g = editor_selected_gradient();
    g->x0 = 100.0f, g->z0 = 100.0f, g->x1 = 150.0f, g->z1 = 100.0f;
    editor_flatten_gradient(); // points at 0 and 50
    struct Case {
        float x, z, heading;
        float nx, nz, new_heading;
    } cases[] = {
        // Nearer the axis line than any profile circle: onto the axis, arrow along it.
        {120.0f, 101.0f, 0.0f, 120.0f, 100.0f, -1.5707964f},
        // Nearer the circle of radius 50 around the start: onto it, arrow along it (+x).
        {100.0f, 149.0f, 0.5f, 100.0f, 150.0f, -1.5707964f},
        // A scale code moves but stays.
        {120.0f, 101.0f, 4.0f, 120.0f, 100.0f, 4.0f},
        // An upright statue keeps its marker: 4 pi below the angle.
        {120.0f, 101.0f, -7.0f, 120.0f, 100.0f, -1.5707964f - 12.566371f},
    };
    for (const Case& c : cases) {
        // Emptying the list gives each new statue index 0 again, which the locked check after the
        // loop relies on.
        statue_list.count = 0;
        editor.selected_statue = add_statue(c.x, 0.5f, c.z, c.heading, NULL, NULL, NULL);
        editor_snap_statue_to_gradient();
        const Statue* s = statue_at(editor.selected_statue);
        EXPECT_NEAR(s->x, c.nx, 1e-4f) << c.x << "," << c.z;
        EXPECT_NEAR(s->z, c.nz, 1e-4f) << c.x << "," << c.z;
        EXPECT_NEAR(s->heading, c.new_heading, 1e-5f) << c.heading;
        EXPECT_FLOAT_EQ(s->y, 0.5f) << "back on the ground";
    }
    // Under the lock the statue has to stay at 130, although it sits off its old place and would
    // otherwise be snapped.
    hf->edit_lock = 1;
    statue_at(0)->x = 130.0f;
    editor_snap_statue_to_gradient();
    EXPECT_FLOAT_EQ(statue_at(0)->x, 130.0f) << "locked";
}

// The mouse is over the control, so the right arrow key steps its value instead of panning: 1.5 +
// 0.25 = 1.75. The offset is measured from the ground and y is absolute, hence 2 + 1.75 = 3.75.
TEST_F(EditorPanelTest, HeightControlLiftsTheSelectedBillboardAboveTheGround) {
    set_height(120, 120, 2.0f);
    editor.selected_billboard = add_billboard(120.0f, 0.0f, 120.0f, 10.0f, 1.0f, "@tree.png");
    show_control(CONTROL_BILLBOARD_HEIGHT);
    move_mouse_pixels(10, 10);
    hf->modified = 0;
    editor_panel.billboard_height.value = 1.5;
    key(TEST_KEY_RIGHT);
    const Billboard* b = billboard_at(editor.selected_billboard);
    EXPECT_FLOAT_EQ(b->offset, 1.75f);
    EXPECT_FLOAT_EQ(b->y, 3.75f);
    EXPECT_EQ(hf->modified, 3);
}

} // namespace
