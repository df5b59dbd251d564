// Statue picking, deleting and spacing; decal stamping levels, the group transform, selecting
// and deleting decals.
#include "editor_fixture.h"

namespace {

using StatueTools = EditorTest;

// drag_handle tells what was hit: 1 for a body, 2 for a heading handle, 0 for nothing.
TEST_F(StatueTools, PickingPrefersBodiesAndEarlierStatues) {
    add_statue(120.0f, 0.0f, 120.0f, 0.0f, NULL, NULL, NULL);
    add_statue(120.2f, 0.0f, 120.0f, 0.0f, NULL, NULL, NULL);
    // Statue 2's heading handle (4 units ahead along -z) lies on statue 3's body: the body wins.
    add_statue(130.0f, 0.0f, 124.0f, 0.0f, NULL, NULL, NULL);
    add_statue(130.0f, 0.0f, 120.0f, 0.0f, NULL, NULL, NULL);
    // This point is 0.125 from statue 0 and only 0.075 from statue 1, yet statue 0 is picked: list
    // order decides, not distance.
    move_mouse_to(120.125f, 120.0f);
    editor_pick_statue();
    EXPECT_EQ(editor.selected_statue, 0);
    EXPECT_EQ(editor.drag_handle, 1);
    move_mouse_to(130.0f, 120.0f);
    editor_pick_statue();
    EXPECT_EQ(editor.selected_statue, 3);
    EXPECT_EQ(editor.drag_handle, 1);
    // Four units ahead of statue 0 and clear of all bodies, so a heading handle is taken. Statue
    // 1's handle is just 0.2 away, and again the earlier statue wins.
    move_mouse_to(120.0f, 116.0f);
    editor_pick_statue();
    EXPECT_EQ(editor.selected_statue, 0);
    EXPECT_EQ(editor.drag_handle, 2);
    // A miss also clears the earlier selection.
    move_mouse_to(60.0f, 60.0f);
    editor_pick_statue();
    EXPECT_EQ(editor.selected_statue, -1);
    EXPECT_EQ(editor.drag_handle, 0);
}

// Statues below first_editable_statue cannot be deleted, even when they lie under the mouse in
// front of the others.
TEST_F(StatueTools, DeletingTakesTheFirstEditableStatueUnderTheMouse) {
    add_statue(120.0f, 0.0f, 120.0f, 0.0f, "@gate.hm", NULL, NULL); // a starting gate's
    first_editable_statue = 1;
    add_statue(120.0f, 0.0f, 120.0f, 0.0f, "@a.hm", NULL, NULL);
    add_statue(120.0f, 0.0f, 120.0f, 0.0f, "@b.hm", NULL, NULL);
    editor.mode = MODE_STATUES;
    move_mouse_to(120.0f, 120.0f);
    // Statues 1 and 2 are both under the mouse. The lower index goes and "@b.hm" moves down into
    // its place.
    key('x');
    ASSERT_EQ(statue_list.count, 2);
    EXPECT_STREQ(statue_at(0)->model_name, "@gate.hm");
    EXPECT_STREQ(statue_at(1)->model_name, "@b.hm");
    // The first press deletes "@b.hm"; the second finds only the gate's statue, which is out of
    // reach.
    key(0x7f);
    key(0x7f);
    EXPECT_EQ(statue_list.count, 1) << "the gate's statue stays";
    // With the limit lowered to 0 the gate's statue would be deletable, so only the lock can be
    // what keeps it.
    hf->edit_lock = 1;
    first_editable_statue = 0;
    key('x');
    EXPECT_EQ(statue_list.count, 1);
}

// The run goes from the selected statue to the last one like it, here 1 to 4. The two ends stay
// and those between are spread evenly by index: three steps from (100, 120) to (130, 130) are 10
// in x and 3.33 in z each. Statue 3 belongs to the run although its heading differs, and it keeps
// that heading.
TEST_F(StatueTools, InterpolateSpacesARunOfAlikeStatues) {
    // The ground rises 0.1 per sample along x, so a moved statue gets a new height: at x = 120 the
    // ground is at 12 and the statue's own 0.5 is added.
    for (int32_t z = 0; z < hf->grid_size; z++)
        for (int32_t x = 0; x < hf->grid_size; x++) set_height(x, z, 0.1f * (float)x);
    editor.mode = MODE_STATUES;
    add_statue(0.0f, 0.0f, 0.0f, 0.0f, "@other.hm", NULL, NULL);
    add_statue(100.0f, 0.5f, 120.0f, 0.3f, "@hay.hm", "@hay.png", NULL);
    add_statue(101.0f, 0.5f, 140.0f, 0.3f, "@hay.hm", "@hay.png", NULL);
    add_statue(102.0f, 0.5f, 100.0f, 1.0f, "@hay.hm", "@hay.png", NULL);
    add_statue(130.0f, 0.5f, 130.0f, 0.3f, "@hay.hm", "@hay.png", NULL);
    editor.selected_statue = 1;
    key('i');
    EXPECT_FLOAT_EQ(statue_at(2)->x, 110.0f);
    EXPECT_FLOAT_EQ(statue_at(2)->z, 123.333336f);
    EXPECT_FLOAT_EQ(statue_at(3)->x, 120.0f);
    EXPECT_FLOAT_EQ(statue_at(3)->z, 126.666664f);
    EXPECT_NEAR(statue_at(3)->y, 12.0f + 0.5f, 1e-4f) << "back on the ground";
    EXPECT_FLOAT_EQ(statue_at(3)->heading, 1.0f);
    EXPECT_FLOAT_EQ(statue_at(4)->x, 130.0f);

    // Statue 0 has another model than its neighbour, so there is no run to space out. The odd x
    // given to statue 3 would change if anything were moved.
    editor.selected_statue = 0;
    statue_at(3)->x = 5.0f;
    key('i');
    EXPECT_STREQ(editor.status, "Bad match for interpolate!");
    EXPECT_FLOAT_EQ(statue_at(3)->x, 5.0f);
    editor.selected_statue = 3; // only two statues to the end
    key('i');
    EXPECT_FLOAT_EQ(statue_at(3)->x, 5.0f);
}

// Decals are told apart by the address of their picture, so two images without any content are
// enough to stand for two different pictures.
class DecalTools : public EditorTest {
  protected:
    MipChainImage picture_a[1], picture_b[1];
    // Appends a decal at the end of the list and enters it in the grid under its new index,
    // without going through the editor's level and selection handling. The order of the calls is
    // therefore the order of the indices.
    int32_t add(float x, float z, MipChainImage* picture, float angle = 0.0f) {
        Decal d = make_decal(x, z, angle, 4.0f, 1.0f);
        d.pixels = picture;
        array_append(&hf->decals, &d);
        terrain_decal_grid_add(hf, hf->decals.count - 1);
        return hf->decals.count - 1;
    }
    // The reference points into the array, so it should not be kept across an append, which may
    // move the data.
    Decal& at(int32_t i) { return ((Decal*)hf->decals.data)[i]; }
    std::vector<int32_t> selected() {
        int32_t* s = (int32_t*)editor.selected_decals.data;
        return std::vector<int32_t>(s, s + editor.selected_decals.count);
    }
    // The grid lists every decal it should: each decal's own buckets hold its index.
    void expect_grid_consistent() {
        for (int32_t i = 0; i < hf->decals.count; i++) {
            const GrowableArray* found = terrain_decals_in_rect(hf, at(i).x - 0.1f, at(i).z - 0.1f,
                                                                at(i).x + 0.1f, at(i).z + 0.1f);
            std::vector<int32_t> list = list_of(found);
            EXPECT_NE(std::find(list.begin(), list.end(), i), list.end()) << i;
        }
    }
};

// The list is b b b b a a a b. Over and Under step past the whole run of decals that share the
// current one's picture: from 4 the run of a ends before 7, and from 6 it starts at 4. Top is the
// count, 8, and Bottom is 0.
TEST_F(DecalTools, InsertIndexFollowsTheLevel) {
    for (int i = 0; i < 4; i++) add(10.0f * i, 10.0f, picture_b);
    for (int i = 4; i < 7; i++) add(10.0f * i, 10.0f, picture_a);
    add(80.0f, 10.0f, picture_b);
    struct Case {
        int32_t level, n, index;
    } cases[] = {{LEVEL_OVER_CURRENT, 4, 7}, {LEVEL_UNDER_CURRENT, 6, 4},
                 {LEVEL_TOP, 5, 8},          {LEVEL_BOTTOM, 5, 0},
                 {LEVEL_OVER_CURRENT, 7, 8}, {LEVEL_UNDER_CURRENT, 2, 0}};
    for (const Case& c : cases) {
        editor_panel.level.selected = c.level;
        EXPECT_EQ(editor_decal_insert_index(c.n), c.index) << c.level << " " << c.n;
    }
}

// The current decal moves from (100, 100) to (140, 130), so each copy is shifted by (40, 30):
// decal 1 at (104, 100) gives (144, 130), and decal 2 at (100, 96) gives (140, 126). With the Top
// level the copies go behind the originals in the same order, as 3, 4 and 5.
TEST_F(DecalTools, StampingCopiesTheGroupAndSelectsTheCopies) {
    add(100.0f, 100.0f, picture_a);
    add(104.0f, 100.0f, picture_a);
    add(100.0f, 96.0f, picture_a);
    editor.current_decal = 0;
    int32_t one = 1, two = 2;
    array_append(&editor.selected_decals, &one);
    array_append(&editor.selected_decals, &two);
    editor_panel.orientation.selected = ORIENT_COPY;
    editor_panel.level.selected = LEVEL_TOP;
    move_mouse_to(140.0f, 130.0f);
    editor_place_decal(0);
    ASSERT_EQ(hf->decals.count, 6);
    EXPECT_EQ(editor.current_decal, 3);
    EXPECT_EQ(selected(), (std::vector<int32_t>{4, 5}));
    // The copies keep their places around the new decal.
    EXPECT_FLOAT_EQ(at(3).x, 140.0f);
    EXPECT_FLOAT_EQ(at(4).x, 144.0f);
    EXPECT_FLOAT_EQ(at(4).z, 130.0f);
    EXPECT_FLOAT_EQ(at(5).z, 126.0f);
    EXPECT_FLOAT_EQ(at(1).x, 104.0f) << "the originals stay";
    expect_grid_consistent();
}

TEST_F(DecalTools, GroupTurnsAboutTheCurrentDecalAndAnglesStayInRange) {
    add(100.0f, 100.0f, picture_a, 3.0f);
    add(104.0f, 100.0f, picture_a, 3.0f);
    int32_t one = 1;
    array_append(&editor.selected_decals, &one);
    // Both are copies, differing only in angle, so the transform is a pure turn about the current
    // decal's position.
    Decal from = at(0), to = at(0);
    to.angle = 3.0f + 1.5707964f;
    editor_transform_decals(&from, &to, 1.0f);
    // Turned a quarter about (100, 100): +x becomes -z.
    EXPECT_NEAR(at(1).x, 100.0f, 1e-4f);
    EXPECT_NEAR(at(1).z, 96.0f, 1e-4f);
    // 3.0 + 1.5708 is 4.5708, beyond pi, so a full turn is taken off and the angle becomes
    // -1.7124.
    EXPECT_NEAR(at(1).angle, 3.0f + 1.5707964f - 6.2831855f, 1e-5f);
    EXPECT_GE(at(1).angle, -3.1415927f);
    // The decal stores the sine of its angle, which has to be renewed whenever the angle changes.
    EXPECT_NEAR(at(1).sin_angle, sinf(at(1).angle), 1e-6f);
    // Gather: the offsets shrink by 15/16 without turning.
    Decal same = at(0);
    editor_transform_decals(&same, &same, 0.9375f);
    // The offset of -4 left by the turn shrinks to -3.75, which puts the decal at z = 96.25.
    EXPECT_NEAR(at(1).z, 100.0f - 4.0f * 0.9375f, 1e-4f);
    expect_grid_consistent();
}

// Decal 3 is the last one with picture a, so it takes over as current. Removing decal 0 shifts it
// to index 2, and it leaves the selection because the current decal is not also a selected one.
TEST_F(DecalTools, DeletingTheCurrentDecalHandsTheRoleToTheLastAlikeOne) {
    add(100.0f, 100.0f, picture_a);
    add(60.0f, 60.0f, picture_a);
    add(70.0f, 70.0f, picture_b);
    add(80.0f, 80.0f, picture_a);
    add(90.0f, 90.0f, picture_b);
    editor.current_decal = 0;
    int32_t three = 3;
    array_append(&editor.selected_decals, &three);
    editor.mode = MODE_DECALS;
    move_mouse_to(100.0f, 100.0f);
    key('x');
    ASSERT_EQ(hf->decals.count, 4);
    EXPECT_EQ(editor.current_decal, 2) << "the old decal 3, the last of picture a";
    EXPECT_EQ(selected(), std::vector<int32_t>{});
    // Each remaining decal has a new index, so the grid must have been renumbered too.
    expect_grid_consistent();
}

// One key press toggles all decals under the mouse, here 1 and 2. With Hide different on, only
// those sharing the current decal's picture can be reached, which leaves 1.
TEST_F(DecalTools, SelectingTogglesAndHideDifferentLimitsToTheCurrentPicture) {
    add(100.0f, 100.0f, picture_a);
    add(120.0f, 120.0f, picture_a);
    add(120.2f, 120.0f, picture_b);
    editor.current_decal = 0;
    editor.mode = MODE_DECALS;
    move_mouse_to(120.0f, 120.0f);
    key('m');
    EXPECT_EQ(selected(), (std::vector<int32_t>{1, 2}));
    key('m');
    EXPECT_EQ(selected(), std::vector<int32_t>{});
    editor_panel.hide_different.selected = 1;
    key('m');
    EXPECT_EQ(selected(), std::vector<int32_t>{1});
    // Picking with Hide different never hits the other picture: a click there stamps.
    editor_panel.orientation.selected = ORIENT_COPY;
    // Nearer to decal 2 at 120.2 than to decal 1 at 120, so only the picture limit can make decal
    // 1 the result.
    move_mouse_to(120.25f, 120.0f);
    press();
    EXPECT_EQ(editor.current_decal, 1) << "picture a's decal under the mouse";
    release();
    move_mouse_to(128.0f, 108.0f);
    // Emptied first so that the stamp adds a single decal and the count goes from 3 to 4.
    editor.selected_decals.count = 0;
    press();
    release();
    EXPECT_EQ(hf->decals.count, 4);
}

} // namespace
