// The editor's key and mouse-button handling: the status line, zoom and strength keys, mode
// keys, the lock key, panel routing and the panning keys.
#include "editor_fixture.h"

namespace {

using EditorKeys = EditorTest;

// A key the editor does not use returns 0 but is still reported in the status. The character in
// quotes appears for a printable code and is left out for code 7. Code 8 is undo, whose own
// message replaces the report.
TEST_F(EditorKeys, TypedKeysShowInTheStatusUntilAnActionReplacesIt) {
    EXPECT_EQ(key('a'), 0) << "not an editor key in Raise mode";
    EXPECT_STREQ(editor.status, "Pressed 0x61 ('a')");
    key(7);
    EXPECT_STREQ(editor.status, "Pressed 0x07");
    key(8);
    EXPECT_STREQ(editor.status, "No more undo levels!");
}

TEST_F(EditorKeys, TabIsLeftToTheMainLoop) {
    EXPECT_EQ(editor_handle_key(9, 1), 0);
    EXPECT_EQ(editor.mode, MODE_RAISE);
}

// Zoom moves by 0.5 a press and strength by 0.25. Both keys stop zoom or strength at a limit,
// except zoom upwards: 1 + 20 x 0.5 = 11.
TEST_F(EditorKeys, ZoomAndStrengthKeys) {
    editor_panel.zoom.value = 1.0;
    for (int i = 0; i < 20; i++) EXPECT_EQ(key('='), 1);
    EXPECT_DOUBLE_EQ(editor_panel.zoom.value, 11.0) << "no upper bound on the key";
    // Forty steps down from 11 would reach -9, so the last dozen presses run against the lower
    // bound of -3.
    for (int i = 0; i < 40; i++) key('-');
    EXPECT_DOUBLE_EQ(editor_panel.zoom.value, -3.0);

    // The first two cases overshoot and are held at the ends of the range: 4.9 + 0.25 becomes 5,
    // not 5.15. The other two take a full step.
    struct Case {
        double start;
        uint32_t key;
        double after;
    } cases[] = {{4.9, ']', 5.0}, {-4.9, '[', -5.0}, {1.0, ']', 1.25}, {1.0, '[', 0.75}};
    for (const Case& c : cases) {
        editor_panel.strength.value = c.start;
        key(c.key);
        EXPECT_DOUBLE_EQ(editor_panel.strength.value, c.after) << c.start << " " << (char)c.key;
    }
}

// Walks the nine digit keys, then shows that a change of mode commits a pending stroke, while the
// key of the current mode leaves it pending.
TEST_F(EditorKeys, DigitsSelectModesAndCommitOnlyOnAChange) {
    const EditorMode modes[9] = {MODE_SMOOTH,
                                 MODE_SNAP,
                                 MODE_GRADIENT_LINEAR_PAINT,
                                 MODE_GRADIENT_LINEAR_ADD,
                                 MODE_GRADIENT_RADIAL_PAINT,
                                 MODE_GRADIENT_RADIAL_ADD,
                                 MODE_GRADIENT_PLACEMENT,
                                 MODE_GRADIENT_EDIT,
                                 MODE_TIMING_GATE};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(key('1' + i), 1);
        EXPECT_EQ(editor.mode, modes[i]) << i;
    }
    // A pending gradient stroke survives pressing the key of the current mode only.
    key('3');
    editor_new_gradient();
    stroke_at(120.0f, 120.0f);
    // Changed by hand so that the heights differ from before even if the stroke painted no visible
    // change; the commit on the next mode change then adds one undo level.
    set_height(0, 0, 3.0f);
    ASSERT_EQ(editor.dirty, 1);
    key('3');
    EXPECT_EQ(editor.dirty, 1);
    // Read after the second press of 3, so the extra level can only come from key 4.
    int32_t depth = editor.undo_depth;
    key('4');
    EXPECT_EQ(editor.dirty, 0);
    EXPECT_EQ(editor.undo_depth, depth + 1);
}

// The lock key works as a toggle: it stores the mouse position, and a second press clears it. A
// negative lock_x means that nothing is locked.
TEST_F(EditorKeys, LockKeyOnlyInLockableModes) {
    editor.mode = MODE_STATUES;
    move_mouse_to(120.0f, 130.0f);
    key('l');
    EXPECT_LT(editor.lock_x, 0.0f);
    editor.mode = MODE_RAISE;
    key('l');
    EXPECT_FLOAT_EQ(editor.lock_x, 120.0f);
    EXPECT_FLOAT_EQ(editor.lock_z, 130.0f);
    key('l');
    EXPECT_LT(editor.lock_x, 0.0f);
    // Asks for each mode in turn. The expected set is written as ranges, so it depends on the
    // order of the EditorMode values: a mode inserted inside a range would count as lockable here.
    for (EditorMode m = 0; m < EDITOR_MODE_COUNT; m++) {
        bool expected = m <= MODE_SMUDGE ||
                        (m >= MODE_GRADIENT_LINEAR_PAINT && m <= MODE_GRADIENT_EDIT) ||
                        m == MODE_TILEMAP_EDIT;
        EXPECT_EQ(editor_mode_is_lockable(m), expected) << m;
    }
}

// While the mouse is over a control, keys are used up there and do not reach the editor's own
// commands. Key 1 would otherwise select Smooth.
TEST_F(EditorKeys, OverThePanelEveryKeyGoesToTheHoveredControl) {
    show_control(CONTROL_DUMMY);
    move_mouse_pixels(50, 10);
    hf->modified = 3;
    EXPECT_EQ(key('s'), 1);
    EXPECT_EQ(hf->modified, 3) << "no save from over the panel";
    EXPECT_STRNE(editor.status, "Saved!");
    EXPECT_EQ(key('1'), 1);
    EXPECT_EQ(editor.mode, MODE_RAISE);
}

// A press on a control already changes the mode but returns 0, so the main loop sees it as well.
// The release returns 1 in either case.
TEST_F(EditorKeys, LeftPressOnAControlIsLeftToTheMainLoopAndItsReleaseIsUsed) {
    show_control(MODE_LOWER);
    move_mouse_pixels(50, 10);
    EXPECT_EQ(press(), 0);
    // The button state remembers which control took the press, as an offset plus the control's
    // number; a mode's number also serves as that of its button. On the ground the state is
    // plainly 1.
    EXPECT_EQ(editor.button_state, (int32_t)EDITOR_BUTTON_ON_CONTROL + (int32_t)MODE_LOWER);
    EXPECT_EQ(editor.mode, MODE_LOWER);
    EXPECT_EQ(release(), 1);
    EXPECT_EQ(editor.button_state, 0);
    hide_panel();
    move_mouse_to(128.0f, 128.0f);
    EXPECT_EQ(press(), 1);
    EXPECT_EQ(editor.button_state, 1);
    EXPECT_EQ(release(), 1);
}

// At 0.125 units a pixel the window's 256 pixels of height show 32 units, and a quarter of that is
// the step of 8 in both directions.
TEST_F(EditorKeys, PanningKeysMoveAQuarterOfTheView) {
    float x = editor.view_x, z = editor.view_z;
    struct Case {
        uint32_t key;
        float dx, dz;
    } cases[] = {{TEST_KEY_LEFT, -8, 0},
                 {TEST_KEY_RIGHT, 8, 0},
                 {TEST_KEY_UP, 0, -8},
                 {TEST_KEY_DOWN, 0, 8}};
    for (const Case& c : cases) {
        // Each case starts from the same view, or the steps would add up.
        editor.view_x = x;
        editor.view_z = z;
        EXPECT_EQ(key(c.key), 1);
        editor_handle_key(c.key, 0);
        EXPECT_FLOAT_EQ(editor.view_x, x + c.dx) << c.key;
        EXPECT_FLOAT_EQ(editor.view_z, z + c.dz) << c.key;
    }
}

// Pixel (256,128) is the window centre and maps to the view centre. A pixel is 1 unit wide at zoom
// 0 and half a unit at zoom 1, so 256 pixels to the right are 256 and then 128 units.
TEST_F(EditorKeys, ScreenToWorldFollowsZoomAndViewCentre) {
    float wx, wz;
    editor_screen_to_world(256, 128, &wx, &wz);
    EXPECT_FLOAT_EQ(wx, 128.0f);
    EXPECT_FLOAT_EQ(wz, 128.0f);
    editor_panel.zoom.value = 0.0; // the whole field spans the window height
    editor_screen_to_world(256 + 256, 0, &wx, &wz);
    EXPECT_FLOAT_EQ(wx, 128.0f + 256.0f);
    EXPECT_FLOAT_EQ(wz, 0.0f);
    editor_panel.zoom.value = 1.0;
    editor_screen_to_world(256 + 256, 0, &wx, &wz);
    EXPECT_FLOAT_EQ(wx, 128.0f + 128.0f);
    EXPECT_FLOAT_EQ(wz, 64.0f);
}

// The direction of a cell's cut depends on its index sum. Here 4 + 5 is odd; an even cell, as in
// the snapping test, is cut from its low corner instead.
TEST_F(EditorKeys, TerrainHeightOnBothTrianglesAndTheDiagonal) {
    // A cell (4, 5) of odd index sum with distinct corners: cut from (5, 5) to (4, 6).
    set_height(4, 5, 1.0f);
    set_height(5, 5, 2.0f);
    set_height(4, 6, 4.0f);
    set_height(5, 6, 8.0f);
    // The lower triangle starts at corner (4,5) and gives 1 + 0.25 + 0.75 = 2. The upper one below
    // starts at (5,6) and gives 8 - 1 - 1.5 = 5.5. The middle is the mean of 2 and 4; the other
    // cut would give 4.5.
    EXPECT_FLOAT_EQ(editor_terrain_height(hf, 4.25f, 5.25f), 1.0f + 0.25f * 1.0f + 0.25f * 3.0f);
    EXPECT_FLOAT_EQ(editor_terrain_height(hf, 4.75f, 5.75f),
                    8.0f + 0.25f * (4.0f - 8.0f) + 0.25f * (2.0f - 8.0f));
    // On the diagonal both triangles agree.
    EXPECT_FLOAT_EQ(editor_terrain_height(hf, 4.5f, 5.5f), 3.0f);
    // Outside the field the border samples count.
    set_height(0, 0, 6.0f);
    EXPECT_FLOAT_EQ(editor_terrain_height(hf, -10.0f, -3.0f), 6.0f);
}

} // namespace

namespace {

// The key counts as used, and its own message takes the place of the report of the pressed key.
TEST_F(EditorKeys, ExportKeyShowsItsStatus) {
    EXPECT_EQ(key('p'), 1);
    EXPECT_STREQ(editor.status, "Pov!");
}

} // namespace

namespace {

// Events may still arrive once the editor is freed. They must return 0, even the press on open
// ground that otherwise returns 1, and leave the heights alone; the height field itself can still
// be read afterwards.
TEST_F(EditorKeys, AfterTheTrackIsFreedEventsAndTicksAreIgnored) {
    editor_free();
    EXPECT_EQ(key(8), 0);
    EXPECT_EQ(press(), 0);
    ticks(40);
    release();
    EXPECT_EQ(height(128, 128), 0.0f);
}

} // namespace
