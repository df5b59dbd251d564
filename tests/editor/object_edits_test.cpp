// The object modes' picks and drags: gradient ends and profile points, timing gates, billboard
// rows, statues and decal trails.
#include "editor_fixture.h"

namespace {

// Adds helpers that set up a gradient with known ends and points and run a complete drag, so that
// the tests can name handles by their world positions.
class ObjectEdits : public EditorTest {
  protected:
    // Makes a new gradient, which becomes the selected one, and replaces its ends and its points.
    // The two are set independently, so a profile may be shorter than the axis, as in the editing
    // tests below.
    EditorGradient* gradient(float x0, float z0, float x1, float z1,
                             std::vector<GradientPoint> points) {
        editor_new_gradient();
        EditorGradient* g = editor_selected_gradient();
        g->x0 = x0, g->z0 = z0, g->x1 = x1, g->z1 = z1;
        // The points have to be cleared first, since the given ones are appended.
        gradient_clear_points(g);
        for (const GradientPoint& p : points)
            gradient_append_point(g, p.distance, p.height, SEGMENT_LINE);
        return g;
    }
    static std::vector<GradientPoint> points_of(EditorGradient* g) {
        std::vector<GradientPoint> out;
        for (int32_t i = 0; i < g->points.count; i++) out.push_back(*gradient_point(g, i));
        return out;
    }
    // Runs a whole drag from press to release. The tick in between is what lets the editor follow
    // the mouse to the new position before the button goes up.
    static void drag(float from_x, float from_z, float to_x, float to_z) {
        move_mouse_to(from_x, from_z);
        press();
        move_mouse_to(to_x, to_z);
        ticks(1);
        release();
    }
};

// A flat profile has no shape to preserve, so the end goes straight to the mouse and the release
// lays the points anew: moving x1 from 150 to 160 makes the second point's distance 60.
TEST_F(ObjectEdits, DraggingAFlatGradientsEndStretchesItAndReflattensIt) {
    EditorGradient* g = gradient(100, 128, 150, 128, {{0, 0}, {50, 0}});
    editor.mode = MODE_GRADIENT_PLACEMENT;
    hf->modified = 0;
    drag(150, 128, 160, 128);
    EXPECT_FLOAT_EQ(g->x1, 160.0f);
    EXPECT_FLOAT_EQ(g->x0, 100.0f);
    EXPECT_EQ(hf->modified, 3);
    ASSERT_EQ(g->points.count, 2);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 60.0f) << "the release rebuilt the profile";
}

// The middle point gives this profile a shape, so its length of 50 is kept. The mouse at (100,140)
// is only 12 units from the start and sets the direction alone: the end lands at z 128 + 50 = 178.
TEST_F(ObjectEdits, DraggingAShapedGradientsEndTurnsItAndItsStartMovesItWhole) {
    EditorGradient* g = gradient(100, 128, 150, 128, {{0, 0}, {25, 3}, {50, 0}});
    editor.mode = MODE_GRADIENT_PLACEMENT;
    drag(150, 128, 100, 140);
    EXPECT_NEAR(g->x1, 100.0f, 1e-4f);
    EXPECT_NEAR(g->z1, 178.0f, 1e-4f) << "turned towards the mouse, as long as its profile";
    EXPECT_EQ(g->points.count, 3);
    // Dragging the start shifts both ends by the same (10,-8), which takes the end from (100,178)
    // to (110,170).
    drag(100, 128, 110, 120);
    EXPECT_FLOAT_EQ(g->x0, 110.0f);
    EXPECT_FLOAT_EQ(g->z0, 120.0f);
    EXPECT_NEAR(g->x1, 110.0f, 1e-4f);
    EXPECT_NEAR(g->z1, 170.0f, 1e-4f);
}

// The gradient made last is selected at first, so the click has to switch back to number 0. A
// selected point is an index into the old gradient's profile and is dropped with it.
TEST_F(ObjectEdits, ClickingNearAnotherGradientsEndSelectsIt) {
    gradient(60, 60, 80, 60, {{0, 0}, {20, 0}});
    gradient(100, 128, 150, 128, {{0, 0}, {50, 0}});
    editor.mode = MODE_GRADIENT_PLACEMENT;
    editor.selected_point = 1;
    stroke_at(80, 60);
    EXPECT_EQ(editor.selected_gradient, 0);
    EXPECT_EQ(editor.selected_point, -1);
    EXPECT_EQ(editor.drag_handle, 0);
}

// Drags a profile point twice: first to a position between two grid steps, then back to distance
// 0, where it meets point 0 and is removed.
TEST_F(ObjectEdits, GradientEditSnapsToTheGranularityAndDropsAPointDraggedOntoItsNeighbour) {
    EditorGradient* g = gradient(100, 128, 150, 128, {{0, 0}, {8, 1}, {20, 0}});
    editor.mode = MODE_GRADIENT_EDIT;
    editor_panel.granularity.value = 0.25;
    // Point 1 is drawn at (108, 127): distance along +x, height up the screen.
    move_mouse_to(108.0f, 127.0f);
    press();
    ASSERT_EQ(editor.selected_point, 1);
    ASSERT_EQ(editor.drag_handle, 1);
    // Halves round upwards: (9.875, 3.125) becomes (10, 3.25).
    move_mouse_to(109.875f, 128.0f - 3.125f);
    ticks(1);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 10.0f);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->height, 3.25f);
    move_mouse_to(100.0f, 125.0f);
    ticks(1);
    release();
    ASSERT_EQ(g->points.count, 2);
    EXPECT_EQ(editor.selected_point, -1);
    EXPECT_EQ(editor.drag_handle, 0);
    // The former point 2 has moved down to index 1. The selection and the handle were cleared, so
    // the drag does not carry on with this neighbour.
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 20.0f);
}

// A segment's type is stored at the index of its left point. Splitting a segment gives the new
// point the same type, so both halves keep the form of the old one.
TEST_F(ObjectEdits, GradientEditInsertsAPointWithTheTypeOfTheSegmentItSplits) {
    EditorGradient* g = gradient(100, 128, 150, 128, {{0, 0}, {20, 0}, {40, 0}});
    *gradient_segment_type(g, 0) = SEGMENT_CURVE;
    *gradient_segment_type(g, 1) = SEGMENT_LINE;
    editor.mode = MODE_GRADIENT_EDIT;
    stroke_at(110.0f, 126.0f);
    ASSERT_EQ(g->points.count, 4);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->distance, 10.0f);
    EXPECT_FLOAT_EQ(gradient_point(g, 1)->height, 2.0f);
    EXPECT_EQ(*gradient_segment_type(g, 1), SEGMENT_CURVE);
    EXPECT_EQ(editor_panel.segment_type.selected, SEGMENT_CURVE);
    // Distance 35 falls between the points at 20 and 40. The points now lie at 0, 10, 20, 35 and
    // 40, which puts the new one at index 3.
    stroke_at(135.0f, 128.0f);
    ASSERT_EQ(g->points.count, 5);
    EXPECT_EQ(*gradient_segment_type(g, 3), SEGMENT_LINE);
    stroke_at(145.0f, 128.0f); // right of the last point
    EXPECT_EQ(g->points.count, 5);
}

// Moves a gate by its centre, turns it by its tip, and then checks what can be picked and what the
// lock prevents.
TEST_F(ObjectEdits, TimingGateCentreAndTipHandles) {
    TimingGate gates[1] = {};
    gates[0].x = 120, gates[0].z = 120, gates[0].radius = 8;
    gates[0].direction[0] = 1;
    timing_gates = gates;
    timing_gate_count = 1;
    editor.mode = MODE_TIMING_GATE;
    drag(120, 120, 124, 126);
    EXPECT_EQ(editor.selected_gate, 0);
    EXPECT_FLOAT_EQ(gates[0].x, 124.0f);
    EXPECT_FLOAT_EQ(gates[0].z, 126.0f);
    // The tip lies the radius ahead along the direction.
    drag(132, 126, 124, 136);
    EXPECT_FLOAT_EQ(gates[0].direction[0], 0.0f);
    EXPECT_FLOAT_EQ(gates[0].direction[2], 10.0f);
    EXPECT_FLOAT_EQ(gates[0].radius, 10.0f);
    // The half disc selects without a handle; empty ground selects nothing.
    stroke_at(124, 132);
    EXPECT_EQ(editor.selected_gate, 0);
    EXPECT_EQ(editor.drag_handle, 0);
    // The gate now faces +z, so this point lies 6 units behind the centre: within the radius but
    // outside the half disc.
    stroke_at(124, 120);
    EXPECT_EQ(editor.selected_gate, -1);
    // Locked: the gate stays.
    hf->edit_lock = 1;
    drag(124, 126, 100, 100);
    EXPECT_FLOAT_EQ(gates[0].x, 124.0f);
    // The global pointer refers to a local array, so it has to be reset before the test returns.
    timing_gates = nullptr;
    timing_gate_count = 0;
}

// Each click on the same spot takes the next billboard in the stack and wraps from 2 to 0, which
// is how hidden ones can be reached.
TEST_F(ObjectEdits, ClicksCycleThroughStackedBillboards) {
    for (int i = 0; i < 3; i++) add_billboard(120.0f, 0.0f, 120.0f, 10.0f, 1.0f, "@tree.png");
    editor.mode = MODE_BILLBOARDS;
    std::vector<int32_t> picked;
    for (int i = 0; i < 4; i++) {
        stroke_at(120.0f, 120.0f);
        picked.push_back(editor.selected_billboard);
    }
    EXPECT_EQ(picked, (std::vector<int32_t>{1, 2, 0, 1}));
    EXPECT_EQ(billboard_list.count, 3) << "picking never lays copies";
}

// The press away from any billboard lays the first copy at once. Further copies follow in the
// ticks as the mouse gets far enough from the last one. The odd offset and tint show that the copy
// takes over the pattern's settings.
TEST_F(ObjectEdits, ABillboardRowLaysCopiesOneSpacingApart) {
    int32_t pattern = add_billboard(20.0f, 0.5f, 20.0f, 10.0f, 1.0f, "@tree.png");
    billboard_at(pattern)->tint[0] = 10;
    editor.mode = MODE_BILLBOARDS;
    editor_panel.billboard_spacing.value = 2.0; // 2 x 10 ft wide: 20 ft apart
    move_mouse_to(100.0f, 128.0f);
    press();
    ASSERT_EQ(billboard_list.count, 2);
    const Billboard* copy = billboard_at(1);
    EXPECT_FLOAT_EQ(copy->x, 100.0f);
    EXPECT_FLOAT_EQ(copy->offset, 0.5f);
    EXPECT_EQ(copy->tint[0], 10);
    EXPECT_STREQ(copy->name, "@tree.png");
    move_mouse_to(119.5f, 128.0f);
    ticks(1);
    EXPECT_EQ(billboard_list.count, 2);
    // At 19.5 units nothing is laid, but exactly 20 is enough.
    move_mouse_to(120.0f, 128.0f);
    ticks(1);
    EXPECT_EQ(billboard_list.count, 3);
    EXPECT_EQ(editor.last_billboard, 2);
    release();
}

// Billboards with an index below first_editable_billboard are protected. The delete key still
// returns 1 there, but the count stays the same.
TEST_F(ObjectEdits, FlaggerBillboardsCannotBeDeleted) {
    add_billboard(100.0f, 0.0f, 100.0f, 6.0f, 0.5f, "@flagger.png");
    first_editable_billboard = 1;
    add_billboard(140.0f, 0.0f, 140.0f, 6.0f, 0.5f, "@tree.png");
    editor.mode = MODE_BILLBOARDS;
    move_mouse_to(100.0f, 100.0f);
    EXPECT_EQ(key('x'), 1);
    EXPECT_EQ(billboard_list.count, 2);
    move_mouse_to(140.0f, 140.0f);
    EXPECT_EQ(key(0x7f), 1);
    EXPECT_EQ(billboard_list.count, 1);
    EXPECT_STREQ(billboard_at(0)->name, "@flagger.png");
}

// Covers the centre handle, the heading handle and the copy key, then repeats the move and the
// copy under the lock, where neither may have an effect.
TEST_F(ObjectEdits, StatuesMoveTurnAndCopyExceptUnderTheLock) {
    int32_t s = add_statue(120.0f, 0.25f, 120.0f, 0.0f, "@hay.hm", "@hay.png", NULL);
    editor.mode = MODE_STATUES;
    drag(120, 120, 110, 130);
    EXPECT_EQ(editor.selected_statue, s);
    EXPECT_FLOAT_EQ(statue_at(s)->x, 110.0f);
    EXPECT_FLOAT_EQ(statue_at(s)->z, 130.0f);
    EXPECT_FLOAT_EQ(statue_at(s)->y, 0.25f);
    // The heading handle is 4 marker units ahead along the arrow (-sin h, -cos h).
    drag(110, 126, 114, 130);
    EXPECT_NEAR(statue_at(s)->heading, atan2f(110.0f - 114.0f, 130.0f - 130.0f), 1e-5f);
    move_mouse_to(90.0f, 90.0f);
    EXPECT_EQ(key('d'), 1);
    ASSERT_EQ(statue_list.count, 2);
    EXPECT_FLOAT_EQ(statue_at(1)->x, 90.0f);
    EXPECT_EQ(statue_at(1)->model_name, statue_at(0)->model_name);
    EXPECT_EQ(statue_at(1)->texture_name, statue_at(0)->texture_name);
    // The copy appears at the mouse, but the original stays selected.
    EXPECT_EQ(editor.selected_statue, s);
    hf->edit_lock = 1;
    drag(110, 130, 60, 60);
    EXPECT_FLOAT_EQ(statue_at(s)->x, 110.0f);
    key('d');
    EXPECT_EQ(statue_list.count, 2);
}

// A heading of 4 is more than half a turn and stands for a scale code instead of an angle, so it
// has to survive both handles.
TEST_F(ObjectEdits, AStatueWithAScaleCodeMovesButDoesNotTurn) {
    int32_t s = add_statue(120.0f, 0.0f, 120.0f, 4.0f, NULL, NULL, NULL);
    editor.mode = MODE_STATUES;
    editor.selected_statue = s;
    // The drag state is set directly, without a press: handle 2 is the heading and handle 1 the
    // centre. The button state is put back by hand for the same reason.
    editor.drag_handle = 2;
    editor.button_state = 1;
    move_mouse_to(130.0f, 130.0f);
    ticks(1);
    EXPECT_FLOAT_EQ(statue_at(s)->heading, 4.0f);
    editor.drag_handle = 1;
    ticks(1);
    editor.button_state = 0;
    EXPECT_FLOAT_EQ(statue_at(s)->x, 130.0f);
    EXPECT_FLOAT_EQ(statue_at(s)->heading, 4.0f);
}

TEST_F(ObjectEdits, DecalTrailLaysADecalOnceTheMouseIsASpacingAway) {
    Decal d = make_decal(60.0f, 60.0f, 0.0f, 4.0f, 1.0f);
    array_append(&hf->decals, &d);
    // The grid refers to the decal by its index, so the decal has to be in the array first.
    terrain_decal_grid_add(hf, 0);
    editor.current_decal = 0;
    editor.mode = MODE_DECALS;
    editor_panel.decal_spacing.value = 0.75; // 0.75 x size 4 = 3 units
    move_mouse_to(128.0f, 128.0f);
    press();
    ASSERT_EQ(hf->decals.count, 2) << "a click on bare ground stamps a copy";
    const Decal* current = (const Decal*)hf->decals.data + editor.current_decal;
    EXPECT_FLOAT_EQ(current->x, 128.0f);
    // This is exactly the spacing of 3 units and lays nothing yet. Decals need more than the
    // spacing, whereas a billboard row is satisfied by the exact distance.
    move_mouse_to(131.0f, 128.0f);
    ticks(1);
    EXPECT_EQ(hf->decals.count, 2);
    move_mouse_to(131.25f, 128.0f);
    ticks(1);
    EXPECT_EQ(hf->decals.count, 3);
    release();
}

} // namespace
