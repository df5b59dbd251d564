// The "Customize Controls" page: the 20 bindings, one row each, and the start of a capture
// that rebinds the chosen row to the next key or joystick axis.
#include <stdio.h>

#include "ui/ui_internal.h"

// Draws the bindings as rows and lets the keyboard or mouse pick one to rebind. Drawing stores
// each row's rectangle in its binding, and those same rectangles serve the hover list and the
// click test, so the mouse works against the last frame drawn. Choosing a row only starts a
// capture; while it runs, the row's text changes to a prompt.
UiButton controls_back_button = {"Back to Main Menu", {-1, -1, -1, -1}};

// Item 0 is the back button, so binding n is item n + 1 here, in the hover list and in the key
// handler.
enum { CONTROLS_ITEMS = CONTROL_BINDING_COUNT + 1 };

#define BINDING_RECTS(a)                                                                           \
    &control_bindings[a].rect, &control_bindings[a + 1].rect, &control_bindings[a + 2].rect,       \
        &control_bindings[a + 3].rect, &control_bindings[a + 4].rect
const UiRect* const controls_hover[] = {
    &controls_back_button.rect, BINDING_RECTS(0),  BINDING_RECTS(5),
    BINDING_RECTS(10),          BINDING_RECTS(15), NULL,
};
#undef BINDING_RECTS

void binding_value_text(const ControlBinding* binding, char* out, size_t size) {
    if (binding_capture.target == binding)
        snprintf(out, size, "<<PRESS A KEY>>");
    else if (binding->key_name)
        snprintf(out, size, "%.1023s", binding->key_name);
    else if (binding->axis_name)
        snprintf(out, size, "%.1000s %s", binding->axis_name,
                 binding->axis_max >= 0.0f ? "(Positive)" : "(Negative)");
    else
        snprintf(out, size, "None");
}

void draw_binding_row(ControlBinding* binding, int selected, const float origin[2],
                      const float scale[2], float width, float align, float split) {
    static const float value_text[4] = {0.9f, 0.9f, 0.9f, 0.8f}, value_box[4] = {0, 0, 0, 0.5f};
    static const float chosen_text[4] = {1, 1, 1, 1}, chosen_box[4] = {0.2f, 0.2f, 0.8f, 0.8f};
    const float spacing = 0.125f;
    char text[1040];
    binding_value_text(binding, text, sizeof text);
    // The whole row, label and value, is what the mouse selects and clicks.
    binding->rect.x0 = (int32_t)(origin[0] * scale[0]);
    // The top edge lies one unit above the origin, which makes the clickable box one unit tall.
    binding->rect.y0 = (int32_t)((origin[1] + 1.0f) * scale[1]);
    binding->rect.x1 = (int32_t)((origin[0] + width) * scale[0]);
    binding->rect.y1 = (int32_t)(origin[1] * scale[1]);
    // Label, gap and value together end one spacing short of width: the value starts at width *
    // split and is width - label_width - 0.25 wide.
    float label_width = width * split - spacing;
    ui_draw_label(binding->label, menu_title_text, menu_title_box, label_width, align);
    // Moving a copy leaves the caller's origin untouched, and the opposite move at the end returns
    // to the row's left edge.
    float origin_copy[2] = {origin[0], origin[1]};
    ui_translate(origin_copy, label_width + spacing, 0.0f);
    ui_draw_label(text, selected ? chosen_text : value_text, selected ? chosen_box : value_box,
                  width - label_width - 2.0f * spacing, align);
    ui_translate(origin_copy, -(label_width + spacing), 0.0f);
}

void handle_controls_menu_key(uint32_t key) {
    move_menu_selection(key, CONTROLS_ITEMS);
    if (selected_item == 0) {
        if (ui_button_pressed(&controls_back_button, key)) open_menu_page(MENU_MAIN);
        return;
    }
    ControlBinding* binding = &control_bindings[selected_item - 1];
    // The row itself is the button: the keyboard's enter, or a click inside it.
    if (key == menu_key_codes.enter || key == menu_key_codes.keypad_enter ||
        (key == menu_key_codes.cursor_left && ui_mouse_in_rect(&binding->rect)))
        start_binding_capture(binding);
}

void draw_controls_menu(void) {
    float origin[2], scale[2];
    begin_titled_page("Customize Controls", &controls_back_button, origin, scale);
    ui_translate(origin, 0.0f, -1.875f);
    for (int32_t i = 0; i < CONTROL_BINDING_COUNT; i++) {
        draw_binding_row(&control_bindings[i], selected_item == i + 1, origin, scale,
                         menu_full_width, 0.0f, 0.25f);
        ui_translate(origin, 0.0f, -menu_row_pitch);
    }
    ui_end();
}
