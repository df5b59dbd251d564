// The widget kit's page frames, rectangles, hit tests and key handling.
#include <gtest/gtest.h>
#include <string.h>

#include "core/core_internal.h"

namespace {

// Checks the widget kit through its global input state: a test places the mouse, passes a key code
// to a widget's handler, then reads back the widget. These codes mean something to the handlers
// because the fixture copies them into menu_key_codes before a test body runs. They lie above
// 0x1000, so they cannot collide with the characters and control codes (8, 9, 127) that the same
// handlers take. Layout and hit tests come first, followed by buttons, numbers, choices and text
// fields.
enum : uint32_t {
    KEY_LEFT = 0x114B,
    KEY_RIGHT = 0x114D,
    KEY_HOME = 0x1147,
    KEY_END = 0x114F,
    KEY_ENTER = 0x101C,
    KEY_PAD_ENTER = 0x111C,
    KEY_CURSOR_LEFT = 0x2000,
};

class WidgetTest : public ::testing::Test {
  protected:
    // The mouse position and the type-ahead text are globals that outlive a test. Choices are
    // locals on the stack, so a stale type_ahead_owner could equal the address of a later test's
    // choice and let old text carry on. The mouse starts at -100, outside the rectangles used
    // here, so a click misses until a test moves it.
    void SetUp() override {
        memset(&menu_key_codes, 0, sizeof menu_key_codes);
        menu_key_codes.left = KEY_LEFT;
        menu_key_codes.right = KEY_RIGHT;
        menu_key_codes.home = KEY_HOME;
        menu_key_codes.end = KEY_END;
        menu_key_codes.enter = KEY_ENTER;
        menu_key_codes.keypad_enter = KEY_PAD_ENTER;
        menu_key_codes.cursor_left = KEY_CURSOR_LEFT;
        type_ahead_owner = NULL;
        type_ahead_text[0] = 0;
        mouse_x = mouse_y = -100;
    }
};

// Where the page's top-left and its right edge land in pixels.
void page_edges(float hw, float hh, int32_t w, int32_t h, float* left_px, float* right_px,
                float* top_px, float* bottom_px) {
    // The page is 15 units high and 20 wide (4:3), with origin in units and scale in pixels per
    // unit. The vertical scale is negative, so going down the page subtracts units. At 1280 x 1024
    // a unit is 64 pixels and origin[1] is -0.5, which puts the top at 32 and the bottom at (-0.5
    // - 15) * -64 = 992.
    UiPageLayout layout;
    ui_page_layout(15.0f, 0.0f, 0.0f, hw, hh, w, h, &layout);
    *left_px = layout.origin[0] * layout.scale[0];
    *right_px = (layout.origin[0] + 20.0f) * layout.scale[0];
    *top_px = layout.origin[1] * layout.scale[1];
    *bottom_px = (layout.origin[1] - 15.0f) * layout.scale[1];
}

// The page takes the largest 4:3 area that fits: 900 high gives 1200 wide with 200 pixels free at
// either side, and 1280 wide gives 960 high with 32 free above and below.
TEST_F(WidgetTest, PageIsCentredFourThreeOnWideAndNarrowScreens) {
    float hw, hh, left, right, top, bottom;
    // 16:9: full height, centred, 20 units wide for 15 high.
    projection_extents(1600, 900, 110, &hw, &hh);
    page_edges(hw, hh, 1600, 900, &left, &right, &top, &bottom);
    EXPECT_NEAR(left, (1600 - 1200) / 2.0f, 0.01);
    EXPECT_NEAR(right, 1600 - (1600 - 1200) / 2.0f, 0.01);
    EXPECT_NEAR(top, 0.0f, 0.01);
    EXPECT_NEAR(bottom, 900.0f, 0.01);
    // 5:4: full width, bands above and below.
    projection_extents(1280, 1024, 110, &hw, &hh);
    page_edges(hw, hh, 1280, 1024, &left, &right, &top, &bottom);
    EXPECT_NEAR(left, 0.0f, 0.01);
    EXPECT_NEAR(right, 1280.0f, 0.01);
    EXPECT_NEAR(top, (1024 - 960) / 2.0f, 0.01);
    EXPECT_NEAR(bottom, 1024 - (1024 - 960) / 2.0f, 0.01);
}

TEST_F(WidgetTest, PageFrameSpansTheViewAtDepthOne) {
    float hw, hh;
    projection_extents(1600, 900, 110, &hw, &hh);
    UiPageLayout layout;
    ui_page_layout(15.0f, 2.0f, -3.0f, hw, hh, 1600, 900, &layout);
    // The frame starts at the top-left corner of the 4:3 area, not of the window, and the offsets
    // 2 and -3 do not move it. They go into origin instead, where -3 arrives unchanged because a
    // 16:9 window leaves no band above the page.
    EXPECT_FLOAT_EQ(layout.translate[0], -4.0f / 3.0f * hh);
    EXPECT_FLOAT_EQ(layout.translate[1], hh);
    EXPECT_FLOAT_EQ(layout.translate[2], -1.0f);
    EXPECT_FLOAT_EQ(layout.gl_scale * 15.0f, 2.0f * hh); // 15 units fill the height
    EXPECT_FLOAT_EQ(layout.origin[1], -3.0f);
    EXPECT_FLOAT_EQ(layout.scale[0], 60.0f);
    EXPECT_FLOAT_EQ(layout.scale[1], -60.0f);
}

TEST_F(WidgetTest, WidgetRectangleFromPenAndScale) {
    const float origin[2] = {2.0f, -3.0f}, scale[2] = {60.0f, -60.0f};
    UiRect r;
    // The pen marks the bottom left of a row one unit high. The bottom is -3 * -60 = 180, the top
    // (-3 + 1) * -60 = 120, and the right edge (2 + 4.5) * 60 = 390.
    ui_widget_rect(origin, scale, 4.5f, &r);
    EXPECT_EQ(r.x0, 120);
    EXPECT_EQ(r.y0, 120);
    EXPECT_EQ(r.x1, 390);
    EXPECT_EQ(r.y1, 180);
}

TEST_F(WidgetTest, HitTestsAreStrictAndHiddenRectanglesNeverHit) {
    UiRect a = {10, 10, 20, 20}, hidden;
    ui_clear_rect(&hidden);
    // The list ends at NULL. The hidden rectangle still takes up index 0, so a hit on the second
    // one must report 1.
    const UiRect* list[] = {&hidden, &a, NULL};
    struct Case {
        // Points on an edge (10 or 20) count as misses. The last two would catch a cleared
        // rectangle that still took in a point at -1 or 0.
        int32_t x, y, index;
    } cases[] = {{15, 15, 1}, {10, 15, -1}, {20, 15, -1}, {15, 20, -1}, {-1, -1, -1}, {0, 0, -1}};
    for (const Case& c : cases) {
        mouse_x = c.x;
        mouse_y = c.y;
        EXPECT_EQ(ui_hovered_index(list), c.index) << c.x << "," << c.y;
        EXPECT_EQ(ui_mouse_in_rect(&hidden), 0);
    }
}

TEST_F(WidgetTest, ButtonPressedByEnterBlankOrClickInside) {
    UiButton b = {"Go", {10, 10, 20, 20}};
    // The mouse is still off screen here, so the keys must work without hovering, while the click
    // is refused until the mouse moves inside.
    EXPECT_TRUE(ui_button_pressed(&b, KEY_ENTER));
    EXPECT_TRUE(ui_button_pressed(&b, KEY_PAD_ENTER));
    EXPECT_TRUE(ui_button_pressed(&b, ' '));
    EXPECT_FALSE(ui_button_pressed(&b, KEY_CURSOR_LEFT));
    mouse_x = mouse_y = 15;
    EXPECT_TRUE(ui_button_pressed(&b, KEY_CURSOR_LEFT));
    EXPECT_FALSE(ui_button_pressed(&b, 'x'));
}

// A number 0..100, step 1, whose 200-pixel bar starts at x = 100.
UiNumber number_with_bar() {
    // The rectangle (50 to 320) is wider than the bar (100 to 300). Clicks at 80 and 90 are
    // therefore both inside the widget, and only their distance from the bar tells them apart.
    UiNumber n = {"Level", 50, 1, 0, 100, {50, 0, 320, 30}, 100, 300};
    return n;
}

// The value is the mouse's share of the bar times the range: x = 201 gives 101 / 200 * 100 = 50.5,
// which rounds to 51.
TEST_F(WidgetTest, NumberClickMapsTheBarToTheRange) {
    struct Case {
        int32_t x;
        uint32_t key;
        double value;
    } cases[] = {
        {150, KEY_CURSOR_LEFT, 25}, // 50 pixels in: a quarter
        {90, KEY_CURSOR_LEFT, 0},   // 10 pixels before the bar: clamped to the minimum
        {80, KEY_CURSOR_LEFT, 50},  // 20 pixels before: outside the bar's reach
        {315, UI_DRAG_KEY, 100},    // dragging past the end
        {201, UI_DRAG_KEY, 51},     // rounds to the nearest step
        {150, 'x', 50},             // other keys do nothing
    };
    for (const Case& c : cases) {
        // A fresh number per case starts at 50, so an expected 50 means the key left it alone.
        UiNumber n = number_with_bar();
        mouse_x = c.x;
        mouse_y = 15;
        ui_number_key(&n, c.key);
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.x;
    }
    UiNumber n = number_with_bar();
    mouse_x = 150;
    mouse_y = 40; // below the number's rectangle
    ui_number_key(&n, KEY_CURSOR_LEFT);
    EXPECT_DOUBLE_EQ(n.value, 50);
}

TEST_F(WidgetTest, NumberKeysStepWithinTheRangeAtSinglePrecision) {
    UiNumber n = {"Max", 5, 1, 0, 5, {-1, -1, -1, -1}, 0, 0};
    ui_number_key(&n, KEY_RIGHT);
    EXPECT_DOUBLE_EQ(n.value, 5);
    ui_number_key(&n, KEY_LEFT);
    EXPECT_DOUBLE_EQ(n.value, 4);
    // The sum is rounded to float: 0.1 + 0.1 must give 0.2f, which differs from the double 0.2 by
    // far more than EXPECT_DOUBLE_EQ tolerates.
    UiNumber f = {"Fine", 0.1, 0.1, 0, 1, {-1, -1, -1, -1}, 0, 0};
    ui_number_key(&f, KEY_RIGHT);
    EXPECT_DOUBLE_EQ(f.value, (double)0.2f);
}

// Text without a number returns 0 and keeps the value. A number out of range is still accepted and
// clamped, and 42.5 stays as typed, not rounded to the step of 1 as a bar click is.
TEST_F(WidgetTest, NumberFromText) {
    UiNumber n = {"Max", 5, 1, 0, 100, {-1, -1, -1, -1}, 0, 0};
    EXPECT_EQ(ui_number_set_from_text(&n, "abc"), 0);
    EXPECT_DOUBLE_EQ(n.value, 5);
    EXPECT_EQ(ui_number_set_from_text(&n, "1e9"), 1);
    EXPECT_DOUBLE_EQ(n.value, 100);
    EXPECT_EQ(ui_number_set_from_text(&n, "-3"), 1);
    EXPECT_DOUBLE_EQ(n.value, 0);
    EXPECT_EQ(ui_number_set_from_text(&n, "42.5"), 1);
    EXPECT_DOUBLE_EQ(n.value, 42.5);
}

// The type-ahead tests depend on these letters: h occurs in the last entry alone, m in the middle
// one alone, and d in both of those.
const char* hardness[] = {"Soft", "Medium", "Hard"};

// Typed letters match anywhere in an entry, ignoring case. A letter that would leave no match is
// not added to the text, and backspace empties the whole text, not one letter, without moving the
// selection.
TEST_F(WidgetTest, ChoiceTypeAheadSelectsAndRefuses) {
    UiChoice c = {"Tyres", hardness, 3, 0, {-1, -1, -1, -1}};
    ui_choice_key(&c, 'h');
    ui_choice_key(&c, 'a');
    EXPECT_EQ(c.selected, 2);
    EXPECT_STREQ(type_ahead_text, "ha");
    EXPECT_EQ(type_ahead_owner, &c);
    ui_choice_key(&c, 'x'); // no entry holds "hax"
    EXPECT_EQ(c.selected, 2);
    EXPECT_STREQ(type_ahead_text, "ha");
    ui_choice_key(&c, 8);
    EXPECT_STREQ(type_ahead_text, "");
    EXPECT_EQ(c.selected, 2);
}

// The steps build on one another, so their order matters. Tab searches onward from the current
// selection with the typed text kept, whereas an arrow key moves by one and clears that text.
// Enter and a click step forward, wrapping from 2 to 0.
TEST_F(WidgetTest, ChoiceTabFindsTheNextMatchAndNavigationWraps) {
    UiChoice c = {"Tyres", hardness, 3, 0, {0, 0, 10, 10}};
    ui_choice_key(&c, 'd'); // "Medium" and "Hard" hold a d: the first from the selection
    EXPECT_EQ(c.selected, 1);
    ui_choice_key(&c, 9);
    EXPECT_EQ(c.selected, 2);
    ui_choice_key(&c, 9); // round again past "Soft"
    EXPECT_EQ(c.selected, 1);
    ui_choice_key(&c, KEY_RIGHT);
    EXPECT_EQ(c.selected, 2);
    EXPECT_STREQ(type_ahead_text, "");
    ui_choice_key(&c, KEY_ENTER);
    EXPECT_EQ(c.selected, 0);
    ui_choice_key(&c, KEY_LEFT);
    EXPECT_EQ(c.selected, 2);
    mouse_x = mouse_y = 5;
    ui_choice_key(&c, KEY_CURSOR_LEFT);
    EXPECT_EQ(c.selected, 0);
}

TEST_F(WidgetTest, AnotherChoiceTakesOverTheTypedText) {
    UiChoice a = {"A", hardness, 3, 0, {-1, -1, -1, -1}};
    UiChoice b = {"B", hardness, 3, 0, {-1, -1, -1, -1}};
    ui_choice_key(&a, 'm');
    EXPECT_STREQ(type_ahead_text, "m");
    // If the text were not restarted for the new owner, this would search for "mh", find nothing
    // and be refused.
    ui_choice_key(&b, 'h');
    EXPECT_EQ(type_ahead_owner, &b);
    EXPECT_STREQ(type_ahead_text, "h");
    EXPECT_EQ(b.selected, 2);
}

// Unlike type-ahead, the lookup by name respects case, and a failed lookup returns 0 and keeps the
// selection.
TEST_F(WidgetTest, ChoiceByName) {
    UiChoice c = {"Tyres", hardness, 3, 0, {-1, -1, -1, -1}};
    EXPECT_EQ(ui_choice_set_by_name(&c, "Hard"), 1);
    EXPECT_EQ(c.selected, 2);
    EXPECT_EQ(ui_choice_set_by_name(&c, "hard"), 0);
    EXPECT_EQ(c.selected, 2);
}

TEST_F(WidgetTest, TextFieldEditing) {
    struct Case {
        const char* start;
        int32_t caret, insert;
        uint32_t key;
        const char* text;
        int32_t caret_after;
    } cases[] = {
        {"999", 0, 1, '1', "199", 1}, // insert into a full field drops the last character
        {"999", 0, 0, '1', "199", 1}, // overwrite
        {"12", 1, 1, '5', "152", 2},        {"12", 2, 1, '5', "125", 3},
        {"999", 3, 1, '1', "999", 3}, // caret at the max length: refused
        {"123", 2, 1, 8, "13", 1},    // backspace
        {"123", 0, 1, 8, "123", 0},         {"123", 1, 1, 127, "13", 1}, // delete
        {"123", 3, 1, 127, "123", 3},       {"123", 0, 1, KEY_LEFT, "123", 0},
        {"123", 3, 1, KEY_RIGHT, "123", 3}, {"123", 1, 1, KEY_RIGHT, "123", 2},
        {"123", 2, 1, KEY_HOME, "123", 0},  {"123", 0, 1, KEY_END, "123", 3},
        {"123", 1, 1, 7, "123", 1},      // not printable
        {"123", 1, 1, 0x1234, "123", 1}, // a key, not a character
    };
    for (const Case& c : cases) {
        // Three characters, the field's max length, plus the terminator. A longer start text in
        // the table would overflow this buffer in strcpy.
        char buffer[4] = {};
        strcpy(buffer, c.start);
        UiTextField f = {"Name", 3, buffer, c.caret, c.insert, {-1, -1, -1, -1}};
        ui_text_field_key(&f, c.key);
        EXPECT_STREQ(buffer, c.text) << c.start << " key " << c.key;
        EXPECT_EQ(f.caret, c.caret_after) << c.start << " key " << c.key;
        // The last byte must stay zero even when inserting into a full field, where "1999" is cut
        // to "199".
        EXPECT_EQ(buffer[3], 0);
    }
}

TEST_F(WidgetTest, TextFieldSetCutsToTheMaxLength) {
    char buffer[5];
    // Filling with x makes bytes that the field fails to write show up. After "abcd", setting "z"
    // must also clear the old "cd" behind the new terminator.
    memset(buffer, 'x', sizeof buffer);
    UiTextField f = {"Name", 4, buffer, 0, 1, {-1, -1, -1, -1}};
    ui_text_field_set(&f, "abcdefg");
    EXPECT_STREQ(buffer, "abcd");
    ui_text_field_set(&f, "z");
    EXPECT_STREQ(buffer, "z");
    for (int i = 1; i < 5; i++) EXPECT_EQ(buffer[i], 0); // zero beyond the text
}

} // namespace
