// The console page: the newest 50 lines of the message ring, or older ones while scrolled
// back, over a darkened game, and the chat line below them.
#include <GL/gl.h>

#include "ui/ui_internal.h"

static const float console_width = 70.666664f;
static const float console_grey = 0.75f;

int32_t console_row_line(int32_t row) {
    int32_t line =
        (console_ring.next_line + row - console_scroll - CONSOLE_VIEW_ROWS) % CONSOLE_LINES;
    return line < 0 ? line + CONSOLE_LINES : line;
}

void draw_console_screen(void) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    ui_fill_rect(0.0f, 0.0f, 0.0f, 0.75f, -view_half_width, view_half_height, view_half_width,
                 -view_half_height);
    glPopMatrix();
    float origin[2], scale[2];
    ui_begin_page(53.0f, 0.67f, -1.0f, origin, scale);
    const float g = console_grey;
    for (int32_t row = 0; row < CONSOLE_VIEW_ROWS; row++) {
        // While scrolled back the bottom row says that newer lines wait below.
        if (row == CONSOLE_VIEW_ROWS - 1 && console_scroll > 0)
            draw_text_centred_shadow(g, g, g, 1.0f, 0.0f, console_width, "^    ^    ^    ^    ^");
        else
            draw_text_shadow(g, g, g, 1.0f, console_ring.lines[console_row_line(row)]);
        ui_translate(origin, 0.0f, -1.0f);
    }
    ui_translate(origin, -0.67f, -0.375f);
    ui_draw_text_field(&chat_line_field, 1, origin, scale, console_width, 1.0f, 0.009481132f);
    ui_end();
}
