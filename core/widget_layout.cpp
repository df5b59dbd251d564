// The widget kit's frames and rectangles: where a menu page lands on screens of any shape, and
// the pixel rectangles that the widgets record for the mouse tests of the next events.
#include <GL/gl.h>

#include "core/core_internal.h"

MenuKeyCodes menu_key_codes;
int32_t mouse_x;
int32_t mouse_y;
int32_t mouse_button_held;
int32_t screen_width;
int32_t screen_height;
char type_ahead_text[256];
UiChoice* type_ahead_owner;

void ui_page_layout(float height, float x, float y, float hw, float hh, int32_t pixel_width,
                    int32_t pixel_height, UiPageLayout* layout) {
    // The page is a 4:3 area, height units high: of full height and centred on wide screens,
    // of full width and centred vertically on narrow ones.
    if (hw / hh > 4.0f / 3.0f) {
        layout->translate[0] = -4.0f / 3.0f * hh;
        layout->translate[1] = hh;
        layout->gl_scale = 2.0f * hh / height;
        layout->origin[0] = x + (hw - 4.0f / 3.0f * hh) * height / (2.0f * hh);
        layout->origin[1] = y;
        layout->scale[0] = (float)pixel_height / height;
    } else {
        layout->translate[0] = -hw;
        layout->translate[1] = 0.75f * hw;
        layout->gl_scale = 1.5f * hw / height;
        layout->origin[0] = x;
        layout->origin[1] = y - (hh - 0.75f * hw) * (4.0f / 3.0f * height) / (2.0f * hw);
        layout->scale[0] = (float)pixel_width / (4.0f / 3.0f * height);
    }
    layout->translate[2] = -1.0f;
    layout->scale[1] = -layout->scale[0];
}

void ui_begin_page(float height, float x, float y, float origin[2], float scale[2]) {
    UiPageLayout layout;
    ui_page_layout(height, x, y, view_half_width, view_half_height, screen_width, screen_height,
                   &layout);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(layout.translate[0], layout.translate[1], layout.translate[2]);
    glScalef(layout.gl_scale, layout.gl_scale, layout.gl_scale);
    glTranslatef(x, y, 0.0f);
    origin[0] = layout.origin[0];
    origin[1] = layout.origin[1];
    scale[0] = layout.scale[0];
    scale[1] = layout.scale[1];
}

void ui_begin_fullscreen(float height) {
    float s = 2.0f * view_half_height / height;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(-view_half_width, view_half_height - s, -1.0f);
    glScalef(s, s, s);
}

void ui_translate(float origin[2], float dx, float dy) {
    glTranslatef(dx, dy, 0.0f);
    origin[0] += dx;
    origin[1] += dy;
}

void ui_end(void) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void ui_widget_rect(const float origin[2], const float scale[2], float width, UiRect* rect) {
    rect->x0 = (int32_t)(origin[0] * scale[0]);
    rect->y0 = (int32_t)((origin[1] + 1.0f) * scale[1]);
    rect->x1 = (int32_t)((origin[0] + width) * scale[0]);
    rect->y1 = (int32_t)(origin[1] * scale[1]);
}

void ui_clear_rect(UiRect* rect) {
    rect->x0 = rect->y0 = rect->x1 = rect->y1 = -1;
}

int ui_mouse_in_rect(const UiRect* rect) {
    // Strict on every side, so a hidden rectangle (all -1) never holds the mouse.
    return rect->x0 < mouse_x && mouse_x < rect->x1 && rect->y0 < mouse_y && mouse_y < rect->y1;
}

int32_t ui_hovered_index(const UiRect* const* rects) {
    for (int32_t i = 0; rects[i]; i++)
        if (ui_mouse_in_rect(rects[i])) return i;
    return -1;
}
