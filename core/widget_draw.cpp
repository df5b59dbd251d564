// Drawing the widgets: framed boxes one unit high at the pen, their labels and values, and the
// rectangle each records for the mouse.
#include <GL/gl.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "core/core_internal.h"

// Paints widgets as translucent rectangles and text in the current modelview frame, where a widget
// stands from y 0 to 1 and begins at x 0. ui_begin_page and ui_translate move that frame and keep
// origin and scale in step with it, and the draw functions turn those two into pixel rectangles
// stored in the widget. The key handlers test the mouse against what the last draw stored, so a
// click follows the layout drawn before it. Buttons, rows, choices and numbers get their framed
// text from ui_draw_label.
static const float border = 0.125f;

static const float normal_box[4] = {0.5f, 0.5f, 0.5f, 0.25f};
static const float normal_text[4] = {0.9f, 0.9f, 0.9f, 0.8f};
static const float selected_box[4] = {0.9f, 0.9f, 0.9f, 0.8f};
static const float selected_text[4] = {0.0f, 0.0f, 0.0f, 1.0f};
static const float row_box[4] = {0.3f, 0.3f, 0.3f, 0.25f};
static const float disabled_box[4] = {0.2f, 0.2f, 0.2f, 0.25f};
static const float label_box[4] = {0.0f, 0.0f, 0.0f, 0.25f};
static const float label_text[4] = {0.9f, 0.9f, 0.9f, 1.0f};
static const float bar_fill_selected[4] = {0.0f, 0.0f, 0.0f, 1.0f};
static const float bar_fill_normal[4] = {0.9f, 0.9f, 0.9f, 0.8f};

// Sets the blending it needs itself and leaves texturing and blending off, so whatever is drawn
// next has to enable what it relies on.
void ui_fill_rect(float r, float g, float b, float a, float x0, float y0, float x1, float y1) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, 0.0f);
    glVertex3f(x0, y1, 0.0f);
    glVertex3f(x1, y1, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glEnd();
    glDisable(GL_BLEND);
}

static void fill(const float c[4], float x0, float y0, float x1, float y1) {
    ui_fill_rect(c[0], c[1], c[2], c[3], x0, y0, x1, y1);
}

// The four border bars and then the whole box: with a translucent colour the border is blended
// twice and shows as a frame.
static void draw_box(const float colour[4], float length) {
    // The frame lies outside the box: length 10 covers x -0.125 to 10.125. Neighbouring boxes need
    // 2 * b between them for their frames to meet.
    const float b = border;
    fill(colour, -b, 1 + b, length + b, 1);
    fill(colour, -b, 0, length + b, -b);
    fill(colour, -b, 1, 0, 0);
    fill(colour, length, 1, length + b, 0);
    fill(colour, -b, 1 + b, length + b, -b);
}

static void draw_text_at(const float colour[4], float x, const char* text) {
    glPushMatrix();
    glTranslatef(x, 0.0f, 0.0f);
    draw_text_colour(colour[0], colour[1], colour[2], colour[3], text);
    glPopMatrix();
}

// The box grows when the text is wider than width, but the rectangle the callers record keeps the
// given width. alignment shares out the spare room, 0 for left and 1 for right: text 4 wide in a
// width of 10 starts at 3 with 0.5.
void ui_draw_label(const char* text, const float text_colour[4], const float box_colour[4],
                   float width, float alignment) {
    float text_width = measure_text_width(text);
    float length = text_width > width ? text_width : width;
    draw_box(box_colour, length);
    draw_text_at(text_colour, (length - text_width) * alignment, text);
}

void ui_draw_button(UiButton* button, int selected, const float origin[2], const float scale[2],
                    float width, float alignment) {
    ui_widget_rect(origin, scale, width, &button->rect);
    ui_draw_label(button->label, selected ? selected_text : normal_text,
                  selected ? selected_box : normal_box, width, alignment);
}

void ui_draw_button_colours(UiButton* button, const float origin[2], const float scale[2],
                            float width, float alignment, const float text_colour[4],
                            const float box_colour[4]) {
    ui_widget_rect(origin, scale, width, &button->rect);
    ui_draw_label(button->label, text_colour, box_colour, width, alignment);
}

// Selection wins over bit 0 of flags. The bit darkens the box of an unselected row, which still
// records its rectangle, so mouse tests find it too.
void ui_draw_list_row(UiButton* button, int selected, const float origin[2], const float scale[2],
                      float width, float alignment, int32_t flags) {
    const float* box = row_box;
    const float* text = normal_text;
    if (selected) {
        box = selected_box;
        text = selected_text;
    } else if (flags & 1) {
        box = disabled_box;
    }
    ui_widget_rect(origin, scale, width, &button->rect);
    ui_draw_label(button->label, text, box, width, alignment);
}

// split is the label's share of the width. With width 20 and split 0.5 the label box ends at
// 9.875, the value box runs from 10.125 to 20, and their frames meet at 10.
void ui_draw_choice(UiChoice* choice, int selected, const float origin[2], const float scale[2],
                    float width, float alignment, float split) {
    ui_widget_rect(origin, scale, width, &choice->rect);
    ui_draw_label(choice->label, label_text, label_box, width * split - border, alignment);

    // Stays empty when selected lies outside the entries, and the value box is then blank.
    char entry[1024] = "";
    if (choice->selected >= 0 && choice->selected < choice->count)
        snprintf(entry, sizeof entry, "%s", choice->entries[choice->selected]);
    // The two colour codes add nine bytes, so the 16 spare ones hold them around a full entry.
    char shown[1024 + 16];
    const char* match = NULL;
    if (type_ahead_owner == choice && type_ahead_text[0])
        match = ui_find_text(entry, type_ahead_text, 1);
    if (match) {
        // The typed text shows in red inside the entry it matched.
        snprintf(shown, sizeof shown, "%.*s\033[31m%s\033[0m%s", (int)(match - entry), entry,
                 type_ahead_text, match + strlen(type_ahead_text));
    } else {
        snprintf(shown, sizeof shown, "%s", entry);
    }
    glPushMatrix();
    glTranslatef(width * split + border, 0.0f, 0.0f);
    ui_draw_label(shown, selected ? selected_text : normal_text,
                  selected ? selected_box : normal_box, width * (1.0f - split) - border, alignment);
    glPopMatrix();
}

// For width 20, split 0.5 and a value column 4 wide, the label box ends at 5.625, the value box
// runs from 5.875 to 9.875 and the bar from 10.125 to 20.
void ui_draw_number(UiNumber* number, int selected, const float origin[2], const float scale[2],
                    float width, float alignment, float split) {
    const float b = border;
    float length = width * split;
    char text[64];
    // The column is measured for the maximum, or 1000.00 if that is larger, so the label does not
    // shift while the value changes.
    snprintf(text, sizeof text, "%.2f", number->max > 1000.0 ? number->max : 1000.0);
    float value_width = measure_text_width(text);
    snprintf(text, sizeof text, "%.2f", number->value);

    ui_widget_rect(origin, scale, width, &number->rect);
    ui_draw_label(number->label, label_text, label_box, length - value_width - 3 * b, alignment);
    glPushMatrix();
    glTranslatef(length - value_width - b, 0.0f, 0.0f);
    ui_draw_label(text, label_text, label_box, value_width, 1.0f);
    glPopMatrix();

    float bar = length + b;
    // ui_number_key maps mouse_x back to a value between these two pixel ends, so they must match
    // the bar drawn below.
    number->bar_start = (int32_t)((origin[0] + bar) * scale[0]);
    number->bar_end = (int32_t)((origin[0] + width) * scale[0]);
    const float* frame = selected ? selected_box : normal_box;
    fill(frame, bar - b, 1 + b, width + b, 1);
    fill(frame, bar - b, 0, width + b, -b);
    fill(frame, bar - b, 1, bar, 0);
    fill(frame, width, 1, width + b, 0);
    fill(frame, bar - b, 1 + b, width + b, -b);
    double p = (number->value - number->min) / (number->max - number->min);
    // The negated test also catches NaN, which 0 / 0 gives when value, min and max are equal. Both
    // clamps keep the fill inside the frame.
    if (!(p > 0.0)) p = 0.0;
    if (p > 1.0) p = 1.0;
    fill(selected ? bar_fill_selected : bar_fill_normal, bar, 1, bar + (width - bar) * (float)p, 0);
}

void ui_draw_text_field(UiTextField* field, int selected, const float origin[2],
                        const float scale[2], float width, float alignment, float split) {
    ui_widget_rect(origin, scale, width, &field->rect);
    ui_draw_label(field->label, label_text, label_box, width * split - border, alignment);
    glPushMatrix();
    glTranslatef(width * split + border, 0.0f, 0.0f);
    // Box and text are drawn apart because the caret block goes between them, over the box and
    // under the letters.
    draw_box(selected ? selected_box : normal_box, width * (1.0f - split) - border);
    if (selected) ui_draw_caret(field, 0.5f, 0.5f, 0.5f, field->caret);
    draw_text_at(selected ? selected_text : normal_text, 0.0f, field->text);
    glPopMatrix();
}

// The block is as wide as the character it stands on, or as a space at the end of the text.
// Position 2 in abcd starts at the width of ab and is as wide as c.
void ui_draw_caret(const UiTextField* field, float r, float g, float b, int32_t position) {
    int32_t length = (int32_t)strlen(field->text);
    if (position < 0 || position > length) return;
    char before[1024];
    snprintf(before, sizeof before, "%.*s", (int)position, field->text);
    char at[2] = {position < length ? field->text[position] : ' ', 0};
    float x = measure_text_width(before);
    float w = measure_text_width(at);
    ui_fill_rect(r, g, b, 1.0f, x, 0.0f, x + w, 1.0f);
}
