// Joysticks as input devices, through SDL's virtual joysticks; the cursor device; device ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_test_support.h"

namespace {

// Drives the device layer from both ends: through SDL virtual joysticks, and through records
// handed straight to dinput_take_record. A test attaches its joysticks first and then calls
// open_window, because the devices are built from what SDL reports at that moment. The results are
// read back as axis values, as names and ids, or as events with their time stamps. The window and
// the stamps are shared by the helpers, and TearDown undoes everything in reverse order.
class InputDevices : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS), 0);
        // Drops whatever is still queued in SDL, so that events() later returns only what the test
        // itself caused.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The window goes first, while the joysticks its devices have opened are still attached.
        kobl_close_window(window);
        // Counts down because a detach shifts the indices above it; going up would skip a
        // joystick.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; i--)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    }
    void attach(const char* name, int axes, int buttons) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        // SDL refuses a description whose version field does not match, so zeroing alone is not
        // enough.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = (Uint16)axes;
        desc.nbuttons = (Uint16)buttons;
        desc.name = name;
        // A failed ASSERT leaves only this helper; the test goes on and fails later on the missing
        // device.
        ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
    }
    void open_window() {
        window = make_record_window();
        window_setup_devices(window);
    }
    JoystickDevice* joystick(const char* name) {
        // The cast is good for joystick names only, since "cursor" is found in the same list. A
        // name that is not found stays null for the caller to check.
        return (JoystickDevice*)find_device_by_name(window, name);
    }
    std::vector<std::string> axis_names() {
        std::vector<std::string> names;
        for (const char* const* name = kobl_axis_names(window); *name; name++)
            names.push_back(*name);
        return names;
    }
    // Every pending event: (code, pressed) pairs and their stamps.
    std::vector<std::pair<KoblEventCode, int>> events() {
        // Entry i of stamps belongs to pair i of the result; the next call replaces both.
        return take_timed_events(window, &stamps);
    }

    KoblWindow* window = nullptr;
    std::vector<int64_t> stamps;
};

TEST_F(InputDevices, NamesDuplicatesAndTheAxisList) {
    // Blanks and dots drop out of the name, so "Game Pad 1.0" becomes "GamePad10", and the second
    // joystick of that name gets "#2".
    attach("Game Pad 1.0", 3, 12);
    attach("Game Pad 1.0", 2, 4);
    attach("Wheel", 1, 0);
    open_window();
    ASSERT_NE(joystick("GamePad10"), nullptr);
    ASSERT_NE(joystick("GamePad10#2"), nullptr);
    ASSERT_NE(joystick("Wheel"), nullptr);
    EXPECT_EQ(joystick("GamePad10")->device.axis_count, 3);
    EXPECT_EQ(joystick("GamePad10")->device.button_count, 12);
    EXPECT_EQ(joystick("GamePad10#2")->device.axis_count, 2);
    EXPECT_EQ(window->device_list->name, std::string("cursor")); // made last, heads the list
    // Axes are listed in the order the joysticks were attached, although the device list has its
    // newest entry at the head. The cursor's two axes do not appear.
    std::vector<std::string> expected = {"GamePad10 axis 0",   "GamePad10 axis 1",
                                         "GamePad10 axis 2",   "GamePad10#2 axis 0",
                                         "GamePad10#2 axis 1", "Wheel axis 0"};
    EXPECT_EQ(axis_names(), expected);
    for (const std::string& name : expected) {
        KoblAxis* axis = kobl_open_axis(window, name.c_str());
        EXPECT_NE(axis, nullptr) << name;
        if (axis) kobl_close_axis(axis);
    }
    uint32_t ids[] = {joystick("GamePad10")->device.device_id,
                      joystick("GamePad10#2")->device.device_id,
                      joystick("Wheel")->device.device_id};
    for (uint32_t id : ids) {
        EXPECT_NE(id, 0u);
        // Only bits 16 to 30 may be set. The low 16 bits stay free so that a button's code can be
        // the id plus its index.
        EXPECT_EQ(id & 0x8000FFFFu, 0u);
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(InputDevices, AxisValuesInTheirRange) {
    attach("Stick", 2, 2);
    open_window();
    SDL_Joystick* stick = joystick("Stick")->joystick;
    KoblAxis* axis = kobl_open_axis(window, "Stick.axis[1]");
    ASSERT_NE(axis, nullptr);
    // The lowest value is raised by one, from -32768 to -32767, so the range is the same on both
    // sides of zero.
    const int32_t cases[][2] = {{20000, 20000}, {-32768, -32767}, {32767, 32767}, {0, 0}};
    for (const auto& c : cases) {
        // SDL applies a virtual value at its next joystick update, and the test asks for none, so
        // kobl_read_axis has to bring it in.
        SDL_JoystickSetVirtualAxis(stick, 1, (Sint16)c[0]);
        EXPECT_EQ(kobl_read_axis(axis), c[1]) << c[0];
    }
    kobl_close_axis(axis);
    // With two axes the valid indices are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(kobl_open_axis(window, "Stick.axis[2]"), nullptr);
    EXPECT_EQ(kobl_open_axis(window, "Stick axis -1"), nullptr);
    EXPECT_EQ(kobl_open_axis(window, "Stock.axis[0]"), nullptr);
    EXPECT_EQ(kobl_open_axis(window, "mouse-x"), nullptr); // names no device here
    axis = kobl_open_axis(window, "Stick axis 0");
    ASSERT_NE(axis, nullptr);
    kobl_close_axis(axis);
}

TEST_F(InputDevices, TwoHandlesKeepTheDeviceOpen) {
    attach("Stick", 2, 2);
    open_window();
    JoystickDevice* stick = joystick("Stick");
    // Both spellings name the same axis, yet each open gives a handle of its own and counts once
    // in open_count.
    KoblAxis* first = kobl_open_axis(window, "Stick.axis[0]");
    KoblAxis* second = kobl_open_axis(window, "Stick axis 0");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(stick->device.open_count, 2);
    EXPECT_EQ(stick->acquired, 1);
    kobl_close_axis(first);
    EXPECT_EQ(stick->device.open_count, 1);
    // The device stays acquired while one handle is left and is let go when the count falls from 1
    // to 0.
    EXPECT_EQ(stick->acquired, 1);
    kobl_close_axis(second);
    EXPECT_EQ(stick->device.open_count, 0);
    EXPECT_EQ(stick->acquired, 0);
}

TEST_F(InputDevices, ButtonEventsOnlyOnceAButtonIsNamed) {
    attach("Pad", 2, 8);
    open_window();
    JoystickDevice* pad = joystick("Pad");
    // Pressed and released before any lookup, so the button is up again when the press further
    // down has to count as a change.
    SDL_JoystickSetVirtualButton(pad->joystick, 3, 1);
    EXPECT_TRUE(events().empty());
    SDL_JoystickSetVirtualButton(pad->joystick, 3, 0);
    EXPECT_TRUE(events().empty());

    KoblEventCode code = 0;
    // Looking up a button name has a side effect: it turns on events for the device, as
    // events_flag shows.
    ASSERT_EQ(kobl_lookup_key(window, &code, "Pad button 3"), 1);
    EXPECT_EQ(code, pad->device.device_id + 3);
    EXPECT_NE(pad->device.events_flag, 0);
    // The clock is read on both sides of the press, so the stamp can be bounded without knowing
    // the exact millisecond.
    int64_t before = now_ms();
    SDL_JoystickSetVirtualButton(pad->joystick, 3, 1);
    auto pressed = events();
    int64_t after = now_ms();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].first, code);
    EXPECT_EQ(pressed[0].second, 1);
    EXPECT_GE(stamps[0], before);
    EXPECT_LE(stamps[0], after);
    // The same state again is no change.
    dinput_take_record(pad, 4 * pad->device.axis_count + 3, 0x80, SDL_GetTicks());
    EXPECT_TRUE(events().empty());
    SDL_JoystickSetVirtualButton(pad->joystick, 3, 0);
    auto released = events();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].first, code);
    EXPECT_EQ(released[0].second, 0);
    EXPECT_STREQ(kobl_key_name(window, code), "Pad button 3");
}

TEST_F(InputDevices, LongNamesCanBeBound) {
    std::string long_name(80, 'L');
    attach(long_name.c_str(), 1, 2);
    attach(long_name.c_str(), 1, 2);
    open_window();
    // Names are cut to 63 characters. The duplicate's suffix takes the place of the last two, 61 +
    // 2 = 63, so it is not cut off and the two names stay different.
    std::string first(63, 'L'), second = std::string(61, 'L') + "#2";
    ASSERT_NE(joystick(first.c_str()), nullptr);
    ASSERT_NE(joystick(second.c_str()), nullptr);
    std::vector<std::string> names = axis_names();
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        // A listed name has to open as it stands, even with the axis suffix behind a name of full
        // length.
        KoblAxis* axis = kobl_open_axis(window, name.c_str());
        EXPECT_NE(axis, nullptr) << name;
        if (axis) kobl_close_axis(axis);
    }
    KoblEventCode code = 0;
    EXPECT_EQ(kobl_lookup_key(window, &code, (second + " button 1").c_str()), 1);
    EXPECT_EQ(code, joystick(second.c_str())->device.device_id + 1);
    EXPECT_EQ(kobl_lookup_key(window, &code, (first + ".key[0]").c_str()), 1);
    EXPECT_EQ(code, joystick(first.c_str())->device.device_id);
}

TEST_F(InputDevices, ReleaseOfADeviceWithANegativeNameSumStaysARelease) {
    attach("\xC3\xA9\xC3\xA9 pad", 0, 2); // bytes above 0x7F count as negative
    open_window();
    // Only the blank is dropped from the name; the bytes above 0x7F stay.
    JoystickDevice* pad = joystick("\xC3\xA9\xC3\xA9pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->device.device_id & 0x80000000u, 0u);
    EXPECT_NE(pad->device.device_id, 0u);
    KoblEventCode code = 0;
    ASSERT_EQ(kobl_lookup_key(window, &code, "\xC3\xA9\xC3\xA9pad button 1"), 1);
    SDL_JoystickSetVirtualButton(pad->joystick, 1, 1);
    std::vector<std::pair<KoblEventCode, int>> expected = {{code, 1}};
    EXPECT_EQ(events(), expected);
    SDL_JoystickSetVirtualButton(pad->joystick, 1, 0);
    expected = {{code, 0}};
    EXPECT_EQ(events(), expected);
}

TEST_F(InputDevices, TakenIdsMoveToTheNextFreeValue) {
    window = make_record_window();
    uint32_t id = choose_device_id(window, "Twin");
    KoblDevice first = {};
    first.name = "Twin";
    first.device_id = id;
    window_add_device(window, &first);
    // The step is 0x10000, the lowest bit of the id part, so the low 16 bits stay clear for button
    // indices.
    EXPECT_EQ(choose_device_id(window, "Twin"), id + 0x10000u);
    // Three bytes of 0xFF sum to -258: the id still lies in 15 bits.
    uint32_t negative = choose_device_id(window, "\xFF\xFF\xFF");
    // 32768 - 258 is 32510, or 0x7EFE; shifted by 16 it gives 0x7EFE0000, with bit 31 clear.
    EXPECT_EQ(negative, (uint32_t)(32768 - 258) << 16);
    // The device lives on this test's stack, so it must leave the list before TearDown closes the
    // window.
    window->device_list = NULL;
}

TEST_F(InputDevices, RelativeAxesGiveTheMovementOnce) {
    attach("Ball", 1, 1);
    open_window();
    JoystickDevice* ball = joystick("Ball");
    KoblAxis* axis = kobl_open_axis(window, "Ball.axis[0]");
    ASSERT_NE(axis, nullptr);
    // Set by hand so that the records below count as movement and not as positions.
    ball->flags |= JOYSTICK_RELATIVE;
    dinput_take_record(ball, 0, 5, SDL_GetTicks());
    dinput_take_record(ball, 0, 7, SDL_GetTicks());
    // The two records add up, 5 + 7 = 12, and reading takes the sum away, so the next read gives
    // 0.
    EXPECT_EQ(kobl_read_axis(axis), 12);
    EXPECT_EQ(kobl_read_axis(axis), 0);
    kobl_close_axis(axis);
}

TEST_F(InputDevices, StampsAheadOfTheClockMoveTheDeviceBack) {
    attach("Pad", 0, 2);
    open_window();
    JoystickDevice* pad = joystick("Pad");
    KoblEventCode code = 0;
    ASSERT_EQ(kobl_lookup_key(window, &code, "Pad button 0"), 1);
    SDL_Delay(100); // room below the clock for the moved-back stamp
    int64_t before = now_ms();
    // Buttons come after the axes in a record's offsets, so on a device without axes offset 0 is
    // button 0. The value 0x80 means down and 0 means up.
    dinput_take_record(pad, 0, 0x80, (uint32_t)before + 50);
    int64_t after = now_ms();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_GE(stamps[0], before);
    EXPECT_LE(stamps[0], after);
    // The adjustment is the stamp less the clock during the call. That clock lies between before
    // and after, so the result is 50 less at most the time that passed.
    EXPECT_GE(pad->adjustment_ms, 50 - (after - before));
    EXPECT_LE(pad->adjustment_ms, 50);
    int32_t adjustment = pad->adjustment_ms;
    uint32_t later = (uint32_t)now_ms() + 10;
    dinput_take_record(pad, 0, 0, later);
    ASSERT_EQ(events().size(), 1u);
    // Ten ahead less an adjustment near 50 falls behind the clock, so this stamp is only shifted
    // and the adjustment stays as it was.
    EXPECT_EQ(stamps[0], (int64_t)later - adjustment);
}

TEST_F(InputDevices, CursorDeviceAndItsAliases) {
    open_window();
    KoblDevice* cursor = find_device_by_name(window, "cursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->axis_count, 2);
    KoblAxis* x = kobl_open_axis(window, "cursor-x");
    KoblAxis* y = kobl_open_axis(window, "cursor-y");
    // Not an ASSERT, so that if one axis fails to open the other is still closed.
    EXPECT_TRUE(x && y);
    if (x) kobl_close_axis(x);
    if (y) kobl_close_axis(y);
    EXPECT_EQ(kobl_open_axis(window, "cursor.axis[2]"), nullptr);
    KoblEventCode code = 0;
    ASSERT_EQ(kobl_lookup_key(window, &code, "cursor-right"), 1);
    EXPECT_EQ(code, (KoblEventCode)KOBL_EVENT_MOUSE_RIGHT);
}

} // namespace
