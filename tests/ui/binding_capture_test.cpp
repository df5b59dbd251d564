// The controls page and the binding capture: which rows start a capture, what a row shows, and
// the capture's choice between the first key pressed and a joystick axis (SDL virtual
// joysticks), on the game clock the main loop advances.
#include <string>

#include "menu_script.h"
#include "platform/platform_internal.h"

namespace {

// Fixture for the capture tests. The game clock is set to 100.0 and moves only when a test moves
// it, so the times in the tests are absolute: 100.4 is 0.4 s after the start. A test opens its own
// window, because the devices it needs differ.
class BindingCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0);
        reset_menus_for_test();
        game_clock_total = 100.0;
        saved_window = main_window;
    }
    void TearDown() override {
        // A capture holds axis handles open on the window's device, so it is ended before the axes
        // are closed and the window is destroyed.
        if (binding_capture_running()) end_binding_capture();
        close_control_axes();
        reset_control_bindings();
        if (window) kobl_close_window(window);
        main_window = saved_window;
        // Detaching a joystick shifts down the device indexes above it, so the loop goes from the
        // highest index to the lowest and skips none.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; i--)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    }
    // A window record that sees the attached virtual joysticks, as the game's main window.
    void open_window_with_stick(int axes) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = (Uint16)axes;
        // The device is looked up by this name below, and axis names begin with it, as in "Stick
        // axis 1".
        desc.name = "Stick";
        // The stick has to be attached before window_setup_devices runs, or the lookup by name
        // would find no device.
        ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
        window = window_alloc_record("test", 320, 200, 0);
        window_create_mutexes(window);
        window_setup_devices(window);
        main_window = window;
        JoystickDevice* device = (JoystickDevice*)find_device_by_name(window, "Stick");
        ASSERT_NE(device, nullptr);
        stick = device->joystick;
        ASSERT_NE(stick, nullptr);
    }
    void open_window_without_sticks() {
        window = window_alloc_record("test", 320, 200, 0);
        window_create_mutexes(window);
        window_setup_devices(window);
        main_window = window;
    }
    // What the main loop does with a key-down during a capture.
    void press_during_capture(uint32_t code, const char* name) {
        // A key that is already pending stays until the capture ends, so later presses change
        // neither the key nor the start of its wait.
        if (binding_capture.pending_key_name) return;
        binding_capture.pending_key_name = intern_string(name);
        binding_capture.pending_key_code = code;
        // The wait is measured from this time, which a test sets through game_clock_total before
        // the press.
        binding_capture.last_change = game_clock_total;
    }
    // An axis move is noticed at the poll that follows it, not when the test sets the axis. That
    // is why tests poll once to register a move and again to let the wait run out.
    void poll_at(double clock) {
        game_clock_total = clock;
        poll_binding_capture();
    }
    std::string row_text(const ControlBinding* b) {
        char text[1100];
        binding_value_text(b, text, sizeof text);
        return text;
    }
    // Returns -1 when the device is missing, so that a missing stick cannot pass for one with no
    // open handles.
    int open_handles() {
        KoblDevice* device = find_device_by_name(window, "Stick");
        return device ? device->open_count : -1;
    }

    KoblWindow* window = nullptr;
    KoblWindow* saved_window = nullptr;
    SDL_Joystick* stick = nullptr;
};

TEST_F(BindingCaptureTest, RowsStartTheirCapture) {
    open_window_without_sticks();
    // Item 0 of the page is not a binding, so one step down reaches the first binding and two
    // steps the second. The two long scripts differ in their number of steps but end on the same
    // row, because the selection stops at the last one.
    struct Case {
        const char* script;
        int32_t target; // binding index, -1 none
        int32_t page;
    } cases[] = {
        {"de", BIND_THROTTLE, MENU_CONTROLS},
        {"ddk", BIND_FRONT_BRAKE, MENU_CONTROLS},
        {"dddddddddddddddddddde", BIND_SCREENSHOT, MENU_CONTROLS},
        {"ddddddddddddddddddddddde", BIND_SCREENSHOT, MENU_CONTROLS},
        {"dddr", -1, MENU_CONTROLS},
        {"d ", -1, MENU_CONTROLS},
        {"e", -1, MENU_MAIN},
    };
    for (const Case& c : cases) {
        run_page_script(MENU_CONTROLS, c.script);
        ControlBinding* expected = c.target < 0 ? NULL : &control_bindings[c.target];
        EXPECT_EQ(binding_capture.target, expected) << c.script;
        EXPECT_EQ(menu_page, c.page) << c.script;
        // The next script must start with no capture running, or an old target could satisfy its
        // check.
        if (binding_capture_running()) end_binding_capture();
    }
}

TEST_F(BindingCaptureTest, AClickStartsTheCaptureOnlyInsideTheRow) {
    open_window_without_sticks();
    ControlBinding* clutch = &control_bindings[BIND_CLUTCH];
    clutch->rect = {10, 100, 400, 120};
    open_menu_page(MENU_CONTROLS);
    // The row is selected for both clicks, so only the mouse position decides. With the rect from
    // x 10 to 400, x = 5 misses although y = 110 is within the row, and x = 200 hits.
    selected_item = 1 + BIND_CLUTCH;
    mouse_x = 5;
    mouse_y = 110;
    press_keys("c");
    EXPECT_FALSE(binding_capture_running());
    mouse_x = 200;
    press_keys("c");
    EXPECT_EQ(binding_capture.target, clutch);
}

TEST_F(BindingCaptureTest, WhatARowShows) {
    // A copy is edited here, so the real binding keeps its values.
    ControlBinding b = control_bindings[BIND_LEFT];
    EXPECT_EQ(row_text(&b), "left");
    b.key_name = NULL;
    b.axis_name = "Stick axis 0";
    // The direction shown comes from the range. A max of -0.9375 against a min of -0.0625 reads
    // Negative. A max of 0.0 lies above that min and reads Positive, although the range covers no
    // positive reading.
    b.axis_min = -0.0625f;
    b.axis_max = -0.9375f;
    EXPECT_EQ(row_text(&b), "Stick axis 0 (Negative)");
    b.axis_max = 0.0f;
    EXPECT_EQ(row_text(&b), "Stick axis 0 (Positive)");
    b.axis_name = NULL;
    EXPECT_EQ(row_text(&b), "None");
    binding_capture.target = &b;
    EXPECT_EQ(row_text(&b), "<<PRESS A KEY>>");
    // The target points at a local variable, so it is cleared before that goes out of scope and
    // before TearDown looks for a running capture.
    binding_capture.target = NULL;
}

TEST_F(BindingCaptureTest, TheFirstNamedKeyIsBoundAQuarterSecondAfterThePress) {
    open_window_without_sticks();
    ControlBinding* b = &control_bindings[BIND_THROTTLE];
    start_binding_capture(b);
    // Without a key or a moved axis the capture keeps waiting, here for half a second.
    poll_at(100.5);
    EXPECT_TRUE(binding_capture_running()) << "no key yet";
    game_clock_total = 101.0;
    press_during_capture(0x1011, "W"); // as the keyboard names it
    press_during_capture(0x1012, "e"); // a second key is ignored
    // Exactly 0.25 s after the press is still too early: the wait has to be exceeded. Both times
    // are exact in binary, so rounding does not blur the limit.
    poll_at(101.25);
    EXPECT_TRUE(binding_capture_running());
    // The old key stays in the binding until the capture finishes.
    EXPECT_STREQ(b->key_name, "x");
    poll_at(101.2501);
    EXPECT_FALSE(binding_capture_running());
    // The name was given as "W" and is stored in lower case.
    EXPECT_STREQ(b->key_name, "w");
    EXPECT_EQ(b->key_code, 0x1011u);
    EXPECT_EQ(b->axis_name, nullptr);
    EXPECT_EQ(b->axis, nullptr);
}

TEST_F(BindingCaptureTest, AnAxisMovedToItsEndIsBoundWithTheTravelTrimmed) {
    open_window_with_stick(2);
    // The axis is put at rest before the capture starts, so the later move is measured from the
    // centre.
    SDL_JoystickSetVirtualAxis(stick, 1, 0);
    ControlBinding* b = &control_bindings[BIND_FRONT_BRAKE];
    start_binding_capture(b);
    // The capture opens both axes of the stick, since either could be the one that moves.
    EXPECT_EQ(open_handles(), 2);
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);
    // This poll sees the new extreme and starts its wait. At 100.3 it has held for 0.2 s, at 100.4
    // for 0.3 s, which is enough.
    poll_at(100.1);
    poll_at(100.3);
    EXPECT_TRUE(binding_capture_running()) << "the new extreme has not held for 0.25 s";
    poll_at(100.4);
    ASSERT_FALSE(binding_capture_running());
    EXPECT_STREQ(b->axis_name, "Stick axis 1");
    EXPECT_EQ(b->key_name, nullptr);
    EXPECT_EQ(b->key_code, 0u);
    ASSERT_NE(b->axis, nullptr);
    // The end is read back from the bound axis, so the range is checked against what SDL reports.
    // One sixteenth is trimmed at either end of the travel: an end of -1.0 gives -0.0625 to
    // -0.9375.
    float end = (float)kobl_read_axis(b->axis) / 32768.0f;
    EXPECT_FLOAT_EQ(b->axis_min, end * 0.0625f);
    EXPECT_FLOAT_EQ(b->axis_max, end * 0.9375f);
    EXPECT_NEAR(b->axis_min, -0.0625f, 1e-4);
    EXPECT_NEAR(b->axis_max, -0.9375f, 1e-4);
    EXPECT_EQ(row_text(b), "Stick axis 1 (Negative)");
    // The bound axis is the only handle left open.
    EXPECT_EQ(open_handles(), 1);
}

TEST_F(BindingCaptureTest, AnAxisMovedSoonAfterAKeyWins) {
    open_window_with_stick(1);
    ControlBinding* b = &control_bindings[BIND_LEFT];
    start_binding_capture(b);
    game_clock_total = 100.5;
    press_during_capture(0x1011, "w");
    // 30000 of 32768 is about 0.92 of full scale, far enough for the axis to count.
    SDL_JoystickSetVirtualAxis(stick, 0, 30000);
    poll_at(100.6);
    poll_at(100.8);
    // The key is now 0.3 s old and would have been bound by itself, but the axis move seen at
    // 100.6 restarted the wait. That one runs out between 100.8 and 100.9.
    EXPECT_TRUE(binding_capture_running());
    poll_at(100.9);
    EXPECT_FALSE(binding_capture_running());
    EXPECT_STREQ(b->axis_name, "Stick axis 0");
    EXPECT_EQ(b->key_name, nullptr);
    EXPECT_GT(b->axis_max, b->axis_min);
    EXPECT_EQ(row_text(b), "Stick axis 0 (Positive)");
}

TEST_F(BindingCaptureTest, SmallAxisMovesLeaveTheKeyToWin) {
    open_window_with_stick(1);
    ControlBinding* b = &control_bindings[BIND_LEFT];
    start_binding_capture(b);
    SDL_JoystickSetVirtualAxis(stick, 0, 16000); // less than half of full scale
    poll_at(100.1);
    // The clock still stands at 100.1 from the poll, so the key has waited 0.4 s by the poll at
    // 100.5.
    press_during_capture(0x1011, "w");
    poll_at(100.2);
    poll_at(100.5);
    EXPECT_FALSE(binding_capture_running());
    EXPECT_STREQ(b->key_name, "w");
    EXPECT_EQ(b->axis_name, nullptr);
    // With a key bound, the axis opened for the capture has no further use and its handle is
    // closed.
    EXPECT_EQ(open_handles(), 0);
}

TEST_F(BindingCaptureTest, EscLeavesTheBindingAndClosesEveryAxis) {
    open_window_with_stick(2);
    ControlBinding before = control_bindings[BIND_REAR_BRAKE];
    start_binding_capture(&control_bindings[BIND_REAR_BRAKE]);
    EXPECT_EQ(open_handles(), 2);
    // A key is pending when the capture ends, which shows that ending it early drops the key
    // instead of binding it.
    press_during_capture(0x1011, "w");
    end_binding_capture();
    EXPECT_FALSE(binding_capture_running());
    EXPECT_EQ(open_handles(), 0);
    // A poll long after the end must not bring the dropped key back.
    poll_at(200.0);
    const ControlBinding& after = control_bindings[BIND_REAR_BRAKE];
    // These compare pointers, not text, so they hold only if the names were left untouched.
    EXPECT_EQ(after.key_name, before.key_name);
    EXPECT_EQ(after.axis_name, before.axis_name);
}

TEST_F(BindingCaptureTest, RebindingAnAxisClosesTheOldOne) {
    open_window_with_stick(2);
    ControlBinding* b = &control_bindings[BIND_THROTTLE];
    start_binding_capture(b);
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    poll_at(100.1);
    poll_at(100.5);
    ASSERT_NE(b->axis, nullptr);
    EXPECT_EQ(open_handles(), 1);
    // The axis still stands at its end when the second capture starts. It does not move during the
    // capture, so the key wins.
    start_binding_capture(b);
    press_during_capture(0x1011, "w");
    poll_at(101.0);
    EXPECT_STREQ(b->key_name, "w");
    EXPECT_EQ(b->axis, nullptr);
    // Two handles could have stayed open here, the old binding's and the capture's own. Zero shows
    // that both are closed.
    EXPECT_EQ(open_handles(), 0);
}

} // namespace
