// Text and widgets drawn into a real window: glyph quads, colours and escapes, widget boxes and
// the rectangles they record.
#include "text_gl_window.h"

namespace {

TEST_F(GlScreen, TextDrawsInItsColourAndItsEscapes) {
    open(320, 240);
    EXPECT_FLOAT_EQ(measure_text_width("AB"), 1.0f); // 4 x 8 pixel cells
    begin();
    ui_begin_fullscreen(10.0f); // one line is 24 pixels
    draw_text_colour(1.0f, 0.0f, 0.0f, 1.0f, "AB\033[32mC\033[1;34mD");
    ui_end();
    EXPECT_EQ(pixel(6, 12), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(18, 12), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(30, 12), (Rgb{0, 191, 0})); // palette green
    EXPECT_EQ(pixel(42, 12), (Rgb{0, 0, 255})); // bright blue
    EXPECT_EQ(pixel(54, 12), (Rgb{0, 0, 0}));   // past the text
    EXPECT_EQ(pixel(6, 36), (Rgb{0, 0, 0}));    // below the first line
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlScreen, ShadowAndRightAlignment) {
    open(320, 240);
    begin();
    ui_begin_fullscreen(10.0f);
    glTranslatef(5.0f, -2.0f, 0.0f);
    draw_text_right_shadow(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, "AB"); // ends at x = 5 units
    ui_end();
    EXPECT_EQ(pixel(5 * 24 - 3, 2 * 24 + 12), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(5 * 24 - 27, 2 * 24 + 12), (Rgb{0, 0, 0}));
    // The shadow, half transparent black, shows only where the text does not: on black it
    // stays black, so only the text's own pixels are lit.
    EXPECT_EQ(pixel(5 * 24 + 1, 2 * 24 + 12), (Rgb{0, 0, 0}));
}

TEST_F(GlScreen, BlankTextDrawsNothing) {
    open(320, 240);
    begin();
    ui_begin_fullscreen(10.0f);
    draw_text_colour(1.0f, 1.0f, 1.0f, 1.0f, "   ");
    ui_end();
    EXPECT_EQ(pixel(6, 12), (Rgb{0, 0, 0}));
}

TEST_F(GlScreen, ButtonBoxAndRectangleOnAPage) {
    open(320, 240);
    begin();
    float origin[2], scale[2];
    ui_begin_page(15.0f, 0.0f, 0.0f, origin, scale); // 4:3: 16 pixels a unit
    EXPECT_FLOAT_EQ(scale[0], 16.0f);
    ui_translate(origin, 1.0f, -2.0f);
    UiButton button = {"Go", {}};
    ui_draw_button(&button, 1, origin, scale, 5.0f, 0.0f);
    ui_end();
    EXPECT_EQ(button.rect.x0, 16);
    EXPECT_EQ(button.rect.y0, 16);
    EXPECT_EQ(button.rect.x1, 96);
    EXPECT_EQ(button.rect.y1, 32);
    // Inside the box, right of the label: the selected box colour once over black.
    Rgb inside = pixel(80, 24);
    EXPECT_NEAR(inside[0], 184, 2);
    EXPECT_EQ(inside[0], inside[2]);
    // The label is drawn in the selected text colour, black.
    EXPECT_EQ(pixel(20, 24), (Rgb{0, 0, 0}));
    // Outside, nothing.
    EXPECT_EQ(pixel(120, 24), (Rgb{0, 0, 0}));
    mouse_x = 50;
    mouse_y = 24;
    EXPECT_TRUE(ui_mouse_in_rect(&button.rect));
}

TEST_F(GlScreen, ALongLabelWidensItsBox) {
    open(320, 240);
    begin();
    ui_begin_fullscreen(10.0f); // 24 pixels a unit
    glTranslatef(0.5f, -2.0f, 0.0f);
    const float white[4] = {1, 1, 1, 1}, box[4] = {0, 0, 1, 1};
    ui_draw_label("ABCDEFGH", white, box, 1.0f, 0.0f); // 4 units of text in a 1-unit box
    ui_end();
    // The right bar sits past the text, at 4 to 4.125 units from the pen.
    EXPECT_EQ(pixel((int32_t)((0.5f + 4.06f) * 24), 2 * 24 + 12), (Rgb{0, 0, 255}));
    EXPECT_EQ(pixel((int32_t)((0.5f + 3.5f) * 24), 2 * 24 + 12), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel((int32_t)((0.5f + 4.3f) * 24), 2 * 24 + 12), (Rgb{0, 0, 0}));
}

TEST_F(GlScreen, NumberRecordsItsBar) {
    open(320, 240);
    begin();
    float origin[2], scale[2];
    ui_begin_page(15.0f, 0.0f, 0.0f, origin, scale);
    ui_translate(origin, 0.0f, -2.0f); // the pen's line runs from y = -2 to -1: pixels 16 to 32
    UiNumber number = {"Fov", 90, 1, 10, 170, {}, 0, 0};
    ui_draw_number(&number, 0, origin, scale, 10.0f, 0.0f, 0.5f);
    ui_end();
    // The bar runs from 5.125 units to 10: pixels 82 to 160.
    EXPECT_EQ(number.bar_start, 82);
    EXPECT_EQ(number.bar_end, 160);
    // Half full: the fill reaches (82 + 160) / 2 or so, the rest is the frame's colour.
    EXPECT_GT(pixel(100, 24)[0], pixel(150, 24)[0]);
    EXPECT_GT(pixel(150, 24)[0], 0);
}

TEST_F(GlScreen, ChoiceAndTextFieldDraw) {
    open(320, 240);
    begin();
    float origin[2], scale[2];
    ui_begin_page(15.0f, 0.0f, 0.0f, origin, scale);
    const char* entries[] = {"Soft", "Hard"};
    ui_translate(origin, 0.0f, -2.0f);
    UiChoice choice = {"Tyres", entries, 2, 1, {}};
    type_ahead_owner = &choice;
    strcpy(type_ahead_text, "ar");
    ui_draw_choice(&choice, 1, origin, scale, 10.0f, 0.0f, 0.5f);
    ui_translate(origin, 0.0f, -2.0f);
    char text[9] = "name";
    UiTextField field = {"Name", 8, text, 4, 1, {}};
    ui_draw_text_field(&field, 1, origin, scale, 10.0f, 0.0f, 0.5f);
    ui_end();
    EXPECT_EQ(choice.rect.x1, 160);
    EXPECT_EQ(choice.rect.y0, 16);
    EXPECT_EQ(field.rect.y0, 48);
    // The typed part of the entry shows in red: "H" then "ar" from 5.125 + 0.5 units.
    EXPECT_EQ(pixel((int32_t)((5.125f + 0.75f) * 16), 24), (Rgb{191, 0, 0}));
    // The caret, grey, after the text (the blocks of the black text would hide it elsewhere).
    EXPECT_NEAR(pixel((int32_t)((5.125f + 2.25f) * 16), 56)[0], 128, 2);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    type_ahead_owner = nullptr;
    type_ahead_text[0] = 0;
}

} // namespace
