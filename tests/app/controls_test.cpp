// The routing of a tick's events and the rider controls built from them, on bindings given
// fixed codes (no window: the menus, editor, race and network are the stand-ins' or idle).
#include <gtest/gtest.h>

#include <string.h>

#include "app/app_internal.h"
#include "race/race.h"
#include "render/render.h"

namespace {

// A key's code: the platform's keyboard range, one scan code per binding.
KoblEventCode key_of(int32_t binding) {
    // The offset 0x10 keeps every binding's code clear of Esc at 0x01, and adding the binding's
    // index makes each code unique.
    return KOBL_EVENT_KEY + 0x10 + (KoblEventCode)binding;
}
const KoblEventCode ESC = KOBL_EVENT_KEY + 0x01;
// Tab arrives as a typed character, not as an offset from KOBL_EVENT_KEY like the keys above.
const KoblEventCode TAB = 9;

struct ControlsTest : ::testing::Test {
    void SetUp() override {
        // Every binding gets a known key and no axis, so neither the default keys nor a joystick
        // can influence a test.
        for (int32_t b = 0; b < CONTROL_BINDING_COUNT; b++) {
            control_bindings[b].key_code = key_of(b);
            control_bindings[b].axis = NULL;
        }
        // Held keys are remembered as values in the map entries, up to the entry with no binding
        // that ends the map. Without this, a key left pressed by one test would still steer in the
        // next.
        for (ControlMapEntry* e = control_map; e->binding; e++) e->value = 0.0f;
        memset(&menu_key_codes, 0, sizeof menu_key_codes);
        menu_key_codes.esc = ESC;
        menu_key_codes.close = KOBL_EVENT_CLOSE;
        menu_page = -1;
        selected_item = 0;
        menu_keys_blocked = 0;
        binding_capture = BindingCapture{};
        // The menus' capture, as far as the shell sees it: Esc ends it.
        shell_menu_hooks.end_binding_capture = [] { binding_capture.target = NULL; };
        loop_state.view = VIEW_RIDER;
        loop_state.paused = 0;
        // Kept equal to menu_page: a difference between the two counts as a page change and blocks
        // the menu keys.
        loop_state.remembered_page = -1;
        quit_requested = 0;
        track_folder = "flattest";
        track_cameras.count = 0;
        tv_camera_index = -1;
        standings_count = 0;
        // No slot holds a local player, so the next and previous bike keys are free to change the
        // followed slot.
        for (int32_t s = 0; s < RIDER_SLOTS; s++) slot_kind[s] = SLOT_PLAYED_BACK;
    }
    void TearDown() override {
        track_folder = NULL;
        shell_menu_hooks.end_binding_capture = NULL;
    }
    void press(KoblEventCode code) { handle_tick_event(code, 1); }
    void release(KoblEventCode code) { handle_tick_event(code, 0); }
    // Builds the whole vector anew from the held keys and picks one control from it.
    float control(int32_t c) {
        float v[CONTROL_COUNT];
        build_control_vector(v);
        return v[c];
    }
};

// Opposite keys add up, +1 and -1, instead of the later one winning. Releasing left therefore
// leaves right's -1 at once, without a new press.
TEST_F(ControlsTest, LeftAndRightTogetherSteerZero) {
    press(key_of(BIND_LEFT));
    EXPECT_EQ(control(CONTROL_STEER), 1.0f);
    press(key_of(BIND_RIGHT));
    EXPECT_EQ(control(CONTROL_STEER), 0.0f);
    release(key_of(BIND_LEFT));
    EXPECT_EQ(control(CONTROL_STEER), -1.0f);
}

TEST_F(ControlsTest, HeldKeysHoldEveryTickAndLeanForwardIsNegative) {
    press(key_of(BIND_UPSHIFT));
    press(key_of(BIND_LEAN_FORWARD));
    // Building the vector must not use up the held state: three builds after a single press give
    // the same values.
    for (int tick = 0; tick < 3; tick++) {
        float v[CONTROL_COUNT];
        build_control_vector(v);
        EXPECT_EQ(v[CONTROL_SHIFT], 1.0f);
        EXPECT_EQ(v[CONTROL_LEAN], -1.0f);
        EXPECT_EQ(v[CONTROL_THROTTLE], 0.0f);
    }
    release(key_of(BIND_UPSHIFT));
    EXPECT_EQ(control(CONTROL_SHIFT), 0.0f);
}

// Held values are tracked even while a menu takes the keys. If press and release were routed
// differently, a key pressed in the menu and released outside it would stay on for good.
TEST_F(ControlsTest, KeyReleasedAfterTheMenuClosedDoesNotStick) {
    press(ESC); // the main menu opens
    ASSERT_EQ(menu_page, 0);
    press(key_of(BIND_THROTTLE)); // goes to the menu, and still counts as held
    EXPECT_EQ(control(CONTROL_THROTTLE), 1.0f);
    press(ESC); // the menu closes
    ASSERT_EQ(menu_page, -1);
    release(key_of(BIND_THROTTLE));
    EXPECT_EQ(control(CONTROL_THROTTLE), 0.0f);
}

// With no menu, Esc opens page 0. On a page it closes the menu and puts the selection back to 0.
// During a capture it only clears the target, and both page and selection stay.
TEST_F(ControlsTest, EscOpensClosesOrOnlyEndsACapture) {
    struct {
        const char* name;
        int32_t page_before, selected_before;
        int capturing;
        int32_t page_after, selected_after;
    } cases[] = {
        {"no_menu", -1, 0, 0, 0, 0},
        {"in_menu", 3, 5, 0, -1, 0},
        {"capture", 10, 4, 1, 10, 4},
    };
    ControlBinding* target = &control_bindings[BIND_CLUTCH];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu_page = c.page_before;
        // Matches the page about to be tested, so Esc does not meet a page change left by the
        // previous case.
        loop_state.remembered_page = c.page_before;
        selected_item = c.selected_before;
        binding_capture = BindingCapture{};
        // A capture is active exactly while its target is set, and the target is the binding that
        // waits for a key.
        if (c.capturing) binding_capture.target = target;
        press(ESC);
        EXPECT_EQ(menu_page, c.page_after);
        EXPECT_EQ(selected_item, c.selected_after);
        EXPECT_EQ(binding_capture.target, nullptr);
    }
    EXPECT_EQ(target->key_code, key_of(BIND_CLUTCH)); // the capture left the binding alone
}

TEST_F(ControlsTest, ACaptureTakesTheFirstNamedKeyOnly) {
    binding_capture.target = &control_bindings[BIND_CLUTCH];
    // The capture stamps its last change from this clock, so a fixed value can be compared
    // exactly.
    game_clock_total = 12.5;
    const KoblEventCode a_key = KOBL_EVENT_KEY + 0x1E, s_key = KOBL_EVENT_KEY + 0x1F;
    press(a_key);
    ASSERT_NE(binding_capture.pending_key_name, nullptr);
    EXPECT_EQ(binding_capture.pending_key_code, a_key);
    EXPECT_EQ(binding_capture.last_change, 12.5);
    // A second key must not replace the pending one, even though the capture is still open.
    press(s_key);
    EXPECT_EQ(binding_capture.pending_key_code, a_key);
    press(TAB); // a typed character has no name: not even the game sees it
    // Had Tab reached the game, the view would now be the third-person one.
    EXPECT_EQ(loop_state.view, VIEW_RIDER);
    binding_capture = BindingCapture{};
}

// The editor comes between the rider's view and the third-person view, and only when its flag is
// set. The title view is not part of the cycle. The table checks the rule itself, the presses
// below its route through the event handling.
TEST_F(ControlsTest, TabCyclesTheViews) {
    const struct {
        int32_t view;
        int editor;
        int32_t after;
    } cases[] = {{VIEW_RIDER, 0, VIEW_THIRD_PERSON},
                 {VIEW_RIDER, 1, VIEW_EDITOR},
                 {VIEW_EDITOR, 1, VIEW_THIRD_PERSON},
                 {VIEW_THIRD_PERSON, 0, VIEW_TV},
                 {VIEW_TV, 0, VIEW_RIDER},
                 {VIEW_TITLE, 0, VIEW_TITLE}};
    for (const auto& c : cases) EXPECT_EQ(view_after_tab(c.view, c.editor), c.after) << c.view;
    loop_state.view = VIEW_TV;
    press(TAB);
    EXPECT_EQ(loop_state.view, VIEW_RIDER);
    loop_state.view = VIEW_TITLE;
    press(TAB);
    EXPECT_EQ(loop_state.view, VIEW_TITLE);
}

// Digit n asks for index n - 1, held to the last camera there is: with two cameras, '3' and '9'
// both end on index 1. '0' gives -1, the free camera.
TEST_F(ControlsTest, DigitsChooseTrackCamerasAndZeroTheFreeCamera) {
    track_cameras.count = 2;
    const struct {
        char digit;
        int32_t index;
    } cases[] = {{'1', 0}, {'3', 1}, {'9', 1}, {'2', 1}, {'0', -1}};
    for (const auto& c : cases) {
        press((KoblEventCode)c.digit);
        EXPECT_EQ(tv_camera_index, c.index) << c.digit;
    }
    track_cameras.count = 0;
}

// Only the press toggles, so the release leaves the pause alone. While a menu page is open the
// same key goes to the menu and the pause does not change.
TEST_F(ControlsTest, PauseTogglesAndAMenuKeepsGameKeysAway) {
    press(key_of(BIND_PAUSE));
    EXPECT_EQ(loop_state.paused, 1);
    release(key_of(BIND_PAUSE));
    EXPECT_EQ(loop_state.paused, 1);
    menu_page = 0;
    loop_state.remembered_page = 0;
    press(key_of(BIND_PAUSE));
    EXPECT_EQ(loop_state.paused, 1);
    menu_page = -1;
    press(key_of(BIND_PAUSE));
    EXPECT_EQ(loop_state.paused, 0);
}

// The fixture leaves the remembered page at -1, so page 4 looks like a change. The press sets the
// block and brings the remembered page up to 4.
TEST_F(ControlsTest, APageChangeSinceTheFrameStartBlocksMenuKeys) {
    menu_page = 4; // changed by a key of an earlier tick of this frame
    press(key_of(BIND_THROTTLE));
    EXPECT_EQ(menu_keys_blocked, 1);
    EXPECT_EQ(loop_state.remembered_page, 4);
}

TEST_F(ControlsTest, ChatOpensTheConsoleOutsideTheEditor) {
    press(key_of(BIND_CONSOLE));
    EXPECT_EQ(menu_page, 16);
    // Both page values go back together, so the editor case starts as if no menu had been opened.
    menu_page = -1;
    loop_state.remembered_page = -1;
    loop_state.view = VIEW_EDITOR;
    press(key_of(BIND_CONSOLE));
    EXPECT_EQ(menu_page, -1);
}

TEST_F(ControlsTest, CloseSetsTheQuitFlag) {
    press(KOBL_EVENT_CLOSE);
    EXPECT_EQ(quit_requested, 1);
    quit_requested = 0;
}

// The keys move by rank in the standings, not by slot number. From slot 2, next gives 9 and then
// stays; previous gives 2, then 7, then stays.
TEST_F(ControlsTest, NextAndPreviousBikeWalkTheStandingsAndStopAtTheEnds) {
    const int32_t order[3] = {7, 2, 9};
    for (int i = 0; i < 3; i++) {
        standings[i] = {order[i], 10 - i, 100};
        // The followed slots must hold riders that are not the local player, or the keys would be
        // refused as in the last step.
        slot_kind[order[i]] = SLOT_ROBOT;
    }
    standings_count = 3;
    followed_slot = 2;
    press(key_of(BIND_NEXT));
    EXPECT_EQ(followed_slot, 9);
    press(key_of(BIND_NEXT));
    EXPECT_EQ(followed_slot, 9); // the last pursuer stays
    press(key_of(BIND_PREV));
    press(key_of(BIND_PREV));
    press(key_of(BIND_PREV));
    EXPECT_EQ(followed_slot, 7); // the leader stays
    // Riding oneself, offline and without "spy", the keys do nothing.
    slot_kind[7] = SLOT_PLAYER;
    // Slot 7 leads and is now the player's own: if the key still worked, it would move on to slot
    // 2.
    press(key_of(BIND_NEXT));
    EXPECT_EQ(followed_slot, 7);
    // The standings are global, so the made-up order is emptied again.
    standings_count = 0;
}

// The reading is scaled to -1..1 and then placed between axis_min and axis_max. For the reversed
// axis a reading of 0 gives (0 - 1) / (-1 - 1) = 0.5, and the lowest reading gives full control.
TEST(ControlAxis, MapsItsRangeClampsAndSurvivesAnEmptyRange) {
    ControlBinding reversed = {};
    reversed.axis_min = 1.0f;
    reversed.axis_max = -1.0f;
    EXPECT_NEAR(control_axis_value(&reversed, -0x7fff), 1.0f, 1e-4f);
    EXPECT_NEAR(control_axis_value(&reversed, 0x7fff), 0.0f, 1e-4f);
    EXPECT_NEAR(control_axis_value(&reversed, 0), 0.5f, 1e-6f);
    ControlBinding half = {};
    half.axis_min = 0.0f;
    half.axis_max = 0.5f;
    // 1 / 0.5 = 2, held to 1. The next reading is about -0.5, which gives -1 and is held to 0.
    EXPECT_EQ(control_axis_value(&half, 0x7fff), 1.0f);  // beyond the top
    EXPECT_EQ(control_axis_value(&half, -0x4000), 0.0f); // below the bottom
    ControlBinding empty = {};
    empty.axis_min = empty.axis_max = 0.25f;
    // With equal ends the range is zero and cannot be divided by, so every reading must give 0.
    // 0x2000 is the close case, since it scales to almost exactly 0.25, the point where both ends
    // lie.
    for (int32_t reading : {-0x7fff, 0x2000, 0x7fff})
        EXPECT_EQ(control_axis_value(&empty, reading), 0.0f);
}

// The rows stand in the same order as control_map, because the loop walks both side by side. A new
// or moved map entry needs the same change here.
TEST(ControlMap, EveryMapEntrySumsIntoItsControl) {
    const struct {
        int32_t binding, control;
        float value;
    } expect[] = {{BIND_LEFT, CONTROL_STEER, 1},
                  {BIND_RIGHT, CONTROL_STEER, -1},
                  {BIND_THROTTLE, CONTROL_THROTTLE, 1},
                  {BIND_FRONT_BRAKE, CONTROL_FRONT_BRAKE, 1},
                  {BIND_REAR_BRAKE, CONTROL_REAR_BRAKE, 1},
                  {BIND_UPSHIFT, CONTROL_SHIFT, 1},
                  {BIND_DOWNSHIFT, CONTROL_SHIFT, -1},
                  {BIND_CLUTCH, CONTROL_CLUTCH, 1},
                  {BIND_DAB, CONTROL_SIT, 1},
                  {BIND_BACK_UP, CONTROL_BACK_UP, 1},
                  {BIND_LEAN_FORWARD, CONTROL_LEAN, -1},
                  {BIND_LEAN_BACKWARD, CONTROL_LEAN, 1}};
    int32_t n = 0;
    // This test has no fixture, so values still held from other tests are cleared first.
    for (ControlMapEntry* e = control_map; e->binding; e++) e->value = 0.0f;
    for (const auto& x : expect) {
        ControlMapEntry* e = &control_map[n++];
        ASSERT_EQ(e->binding, &control_bindings[x.binding]);
        // One entry at a time is held and then released, so each must reach its own control with
        // the right sign and leave all the others at zero.
        e->value = 1.0f;
        float v[CONTROL_COUNT];
        build_control_vector(v);
        for (int32_t c = 0; c < CONTROL_COUNT; c++)
            EXPECT_EQ(v[c], c == x.control ? x.value : 0.0f) << x.binding << " " << c;
        e->value = 0.0f;
    }
    // The end mark must follow directly after the last row, which shows that the map has no entry
    // this table leaves out.
    EXPECT_EQ(control_map[n].binding, nullptr);
}

TEST(ControlBindings, DefaultKeysAndSettingsKeys) {
    // The tests above overwrite the key codes in this global table, so the defaults are put back
    // before they are checked.
    reset_control_bindings();
    EXPECT_STREQ(control_bindings[BIND_DAB].key_name, "right ctrl");
    EXPECT_STREQ(control_bindings[BIND_REWIND].key_name, "\\");
    EXPECT_STREQ(control_bindings[BIND_CONSOLE].label, "Chat");
    // Label and settings key are separate texts found by the same index: the binding shown as
    // "Chat" is stored under "console_key".
    EXPECT_STREQ(control_binding_keys[BIND_CONSOLE], "console_key");
    EXPECT_STREQ(control_binding_keys[BIND_DAB], "dab_key");
    EXPECT_EQ(control_bindings[BIND_LEFT].axis_name, nullptr);
}

} // namespace
