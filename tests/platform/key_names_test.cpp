// Key and button names both ways, loose forms, "0x.." codes, aliases and the string pool.
#include <gtest/gtest.h>

#include <string>

#include "platform_test_support.h"

namespace {

// Checks the mapping between key names and event codes in both directions: kobl_lookup_key turns a
// name into a code, and kobl_key_name turns a code into a name. Keyboard codes are 0x1000 plus a
// scancode, mouse buttons start at 0x2000, and a device button is the device's id plus its index.
// The KeyNames tests each get a fresh window, which holds the device list that button names are
// searched in. The string pool and the loose comparison are tested without a window.
struct NameCase {
    const char* name;
    uint32_t code;
};

// Every name of the fixed table with the code it must give.
const NameCase builtin_names[] = {
    {"Esc", 0x1001},
    {"0", 0x100B},
    {"1", 0x1002},
    {"2", 0x1003},
    {"3", 0x1004},
    {"4", 0x1005},
    {"5", 0x1006},
    {"6", 0x1007},
    {"7", 0x1008},
    {"8", 0x1009},
    {"9", 0x100A},
    {"A", 0x101E},
    {"B", 0x1030},
    {"C", 0x102E},
    {"D", 0x1020},
    {"E", 0x1012},
    {"F", 0x1021},
    {"G", 0x1022},
    {"H", 0x1023},
    {"I", 0x1017},
    {"J", 0x1024},
    {"K", 0x1025},
    {"L", 0x1026},
    // The fixed table swaps M and N; the keyboard's names come first and name the real keys.
    {"M", 0x1032},
    {"N", 0x1031},
    {"O", 0x1018},
    {"P", 0x1019},
    {"Q", 0x1010},
    {"R", 0x1013},
    {"S", 0x101F},
    {"T", 0x1014},
    {"U", 0x1016},
    {"V", 0x102F},
    {"W", 0x1011},
    {"X", 0x102D},
    {"Y", 0x1015},
    {"Z", 0x102C},
    {"-", 0x100C},
    {"=", 0x100D},
    {"[", 0x101A},
    {"]", 0x101B},
    {";", 0x1027},
    {"'", 0x1028},
    {"`", 0x1029},
    {"\\", 0x102B},
    {",", 0x1033},
    {".", 0x1034},
    {"/", 0x1035},
    {"Backspace", 0x100E},
    {"Tab", 0x100F},
    {"Enter", 0x101C},
    {"Left Ctrl", 0x101D},
    {"Left Shift", 0x102A},
    {"Right Shift", 0x1036},
    {"Space", 0x1039},
    {" ", 0x1039},
    {"Caps Lock", 0x103A},
    {"Right Ctrl", 0x111D},
    {"Insert", 0x1152},
    {"Delete", 0x1153},
    {"Home", 0x1147},
    {"End", 0x114F},
    {"Page Up", 0x1149},
    {"Page Down", 0x1151},
    {"Up", 0x1148},
    {"Down", 0x1150},
    {"Left", 0x114B},
    {"Right", 0x114D},
    {"F1", 0x103B},
    {"F2", 0x103C},
    {"F3", 0x103D},
    {"F4", 0x103E},
    {"F5", 0x103F},
    {"F6", 0x1040},
    {"F7", 0x1041},
    {"F8", 0x1042},
    {"F9", 0x1043},
    {"F10", 0x1044},
    {"F11", 0x1057},
    {"F12", 0x1058},
    {"Pause", 0x1045},
    {"Num Lock", 0x1145},
    {"Keypad /", 0x1135},
    {"Keypad *", 0x1037},
    {"Keypad -", 0x104A},
    {"Keypad 7", 0x1047},
    {"Keypad 8", 0x1048},
    {"Keypad 9", 0x1049},
    {"Keypad +", 0x104E},
    {"Keypad 4", 0x104B},
    {"Keypad 5", 0x104C},
    {"Keypad 6", 0x104D},
    {"Keypad 1", 0x104F},
    {"Keypad 2", 0x1050},
    {"Keypad 3", 0x1051},
    {"Keypad Enter", 0x111C},
    {"Keypad 0", 0x1052},
    {"Keypad .", 0x1053},
};

class KeyNames : public ::testing::Test {
  protected:
    void SetUp() override { window = make_record_window(); }
    void TearDown() override { kobl_close_window(window); }
    KoblWindow* window = nullptr;
};

TEST_F(KeyNames, EveryFixedNameGivesItsKey) {
    // Pins the number of rows, so that one lost or added by accident is noticed.
    EXPECT_EQ(sizeof builtin_names / sizeof builtin_names[0], 98u);
    for (const NameCase& c : builtin_names) {
        // Cleared on each pass, so a code left from the previous name cannot pass for a result.
        KoblEventCode code = 0;
        EXPECT_EQ(kobl_lookup_key(window, &code, c.name), 1) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        // Every key of the fixed table is a key SDL can report.
        EXPECT_NE(scancode_to_sdl((int32_t)c.code - 0x1000), SDL_SCANCODE_UNKNOWN) << c.name;
    }
}

TEST_F(KeyNames, SpecialAndLooseForms) {
    // Case does not matter, and an underscore or a tab matches a blank. A hex name is added to
    // 0x1000, so "0x2a" gives 0x102A, and 0x1ff is the highest one taken.
    const NameCase cases[] = {
        {"left ctrl", 0x101D},   {"LEFT_CTRL", 0x101D},  {"keypad_enter", 0x111C},
        {"Close", 0xDEAD},       {"mouse left", 0x2000}, {"MOUSE_RIGHT", 0x2002},
        {"0x2a", 0x102A},        {"0x1ff", 0x11FF},      {"page\tup", 0x1149},
        {"scroll lock", 0x1046}, {"right alt", 0x1138},
    };
    for (const NameCase& c : cases) {
        KoblEventCode code = 0;
        EXPECT_EQ(kobl_lookup_key(window, &code, c.name), 1) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST_F(KeyNames, UnknownNamesLeaveTheCodeAlone) {
    // Each name just misses a rule: 0x200 is one past the highest hex code, two blanks do not
    // match one, and a trailing blank counts as part of the name.
    for (const char* name :
         {"0x200", "page  down", "Left Ctrl ", "", "Nothing", "Mouse button 1"}) {
        // A value no lookup here should give, so any write to the code on failure shows.
        KoblEventCode code = 0x1234;
        EXPECT_EQ(kobl_lookup_key(window, &code, name), 0) << name;
        EXPECT_EQ(code, 0x1234u) << name;
    }
}

TEST_F(KeyNames, NamesOfCodes) {
    EXPECT_STREQ(kobl_key_name(window, 0x101D), "Left Ctrl");
    EXPECT_STREQ(kobl_key_name(window, 0x1039), "Space");
    EXPECT_STREQ(kobl_key_name(window, 0xDEAD), "Close");
    EXPECT_STREQ(kobl_key_name(window, 0x2001), "Mouse Middle");
    // A key without a name of its own is written as its code less 0x1000 in hex, a form that the
    // lookup reads back.
    EXPECT_STREQ(kobl_key_name(window, 0x11FF), "0x1ff");
    EXPECT_EQ(kobl_key_name(window, 0x11FF), kobl_key_name(window, 0x11FF)); // pooled
    // 'a' is 0x61, below the keyboard codes that start at 0x1000, so it has no name.
    EXPECT_EQ(kobl_key_name(window, 'a'), nullptr);
    EXPECT_EQ(kobl_key_name(window, 0x50000), nullptr); // no such device
}

TEST_F(KeyNames, EveryKeyCodeNameLooksUpToTheSameCode) {
    // Covers all 512 keyboard codes, 0x1000 to 0x11FF. Two codes with the same name would fail
    // here, since a lookup can give only one of them.
    for (uint32_t code = 0x1000; code < 0x1200; code++) {
        const char* name = kobl_key_name(window, code);
        ASSERT_NE(name, nullptr);
        KoblEventCode back = 0;
        EXPECT_EQ(kobl_lookup_key(window, &back, name), 1) << name;
        EXPECT_EQ(back, code) << name;
    }
}

int activations;
// The comma operator counts the call and then returns 7, a value that is easy to recognise when it
// turns up in events_flag.
int count_activation(KoblDevice*) {
    return ++activations, 7;
}

TEST_F(KeyNames, DeviceButtons) {
    KoblDevice device = {};
    device.window = window;
    device.name = "Joystick1";
    device.device_id = choose_device_id(window, device.name);
    // Buttons run from 0 to 11, which makes "button 12" below the first index refused.
    device.button_count = 12;
    device.activate_for_events = count_activation;
    window_add_device(window, &device);
    ASSERT_NE(device.device_id, 0u);
    EXPECT_EQ(device.device_id & 0xFFFFu, 0u);

    KoblEventCode code = 0;
    // Adding the device does not activate it; the first lookup of one of its buttons does.
    EXPECT_EQ(device.events_flag, 0);
    ASSERT_EQ(kobl_lookup_key(window, &code, "Joystick1.key[3]"), 1);
    EXPECT_EQ(code, device.device_id + 3);
    EXPECT_EQ(device.events_flag, 7); // whatever activation gave
    // Cleared so that the second spelling has to write the code itself.
    code = 0;
    ASSERT_EQ(kobl_lookup_key(window, &code, "Joystick1 button 3"), 1);
    EXPECT_EQ(code, device.device_id + 3);
    EXPECT_EQ(kobl_lookup_key(window, &code, "Joystick1 button 12"), 0);
    EXPECT_EQ(kobl_lookup_key(window, &code, "Joystick1 button -1"), 0);
    EXPECT_EQ(kobl_lookup_key(window, &code, "Joystick2 button 1"), 0);
    EXPECT_STREQ(kobl_key_name(window, device.device_id + 3), "Joystick1 button 3");
    // Unlinks the device before this stack frame ends; TearDown would otherwise close a window
    // that still points at it.
    window->device_list = NULL;
}

TEST_F(KeyNames, AliasesAreOneLevelAndTheFirstStays) {
    EXPECT_EQ(kobl_alias("test-fire", "Space"), 1);
    // The second definition is refused with 0, which is why the lookup below gives Space, 0x1039,
    // and not Enter, 0x101C.
    EXPECT_EQ(kobl_alias("test-fire", "Enter"), 0);
    // An alias of an alias can be defined; it is the lookup that stops after one step and finds no
    // key called "test-fire".
    EXPECT_EQ(kobl_alias("test-fire-2", "test-fire"), 1);
    KoblEventCode code = 0;
    ASSERT_EQ(kobl_lookup_key(window, &code, "test-fire"), 1);
    EXPECT_EQ(code, 0x1039u);
    EXPECT_EQ(kobl_lookup_key(window, &code, "test-fire-2"), 0); // not followed twice
}

TEST(StringPool, OneCopyPerText) {
    // A string object has an address of its own, so the pointer checks can tell a pooled copy from
    // the caller's buffer.
    std::string text = "pooled text";
    const char* first = kobl_intern_string(text.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, text.c_str());
    EXPECT_EQ(kobl_intern_string("pooled text"), first);
    // A text that only begins like a pooled one must get an entry of its own.
    EXPECT_NE(kobl_intern_string("pooled text 2"), first);
    EXPECT_STREQ(first, "pooled text");
}

TEST(LooseNameCompare, BlanksUnderscoresAndCase) {
    EXPECT_EQ(loose_name_compare("left_ctrl", "Left Ctrl"), 0);
    EXPECT_EQ(loose_name_compare("LEFT\tCTRL", "Left Ctrl"), 0);
    // One separator matches exactly one other, so two blanks against one is a difference.
    EXPECT_NE(loose_name_compare("left  ctrl", "Left Ctrl"), 0);
    // The sign gives the order, as with strcmp.
    EXPECT_LT(loose_name_compare("abc", "abd"), 0);
    EXPECT_NE(loose_name_compare("abc", "ab"), 0);
}

} // namespace
