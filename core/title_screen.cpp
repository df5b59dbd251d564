// The title screen: the title picture filling the view, an optional message and the build tag.
// It is also the picture of every progress frame.
#include <GL/gl.h>

#include "core/core_internal.h"

KoblWindow* main_window;
TextureId title_texture;

void draw_textured_quad(TextureId texture, float x0, float y0, float x1, float y1) {
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x0, y0, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x0, y1, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x1, y1, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void draw_title_backdrop(const char* message) {
    float hw = view_half_width, hh = view_half_height;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);

    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -1.0f);
    ui_fill_rect(0.0f, 0.0f, 0.0f, 1.0f, -hw, -hh, hw, hh);
    // The 2:1 picture covers the view; what lies outside it is cut off.
    if (title_texture) {
        if (hw > 2.0f * hh)
            draw_textured_quad(title_texture, -hw, hw / 2.0f, hw, -hw / 2.0f);
        else
            draw_textured_quad(title_texture, -2.0f * hh, hh, 2.0f * hh, -hh);
    }
    glPopMatrix();

    if (message && message[0]) {
        ui_begin_fullscreen(25.0f);
        draw_text_colour(1.0f, 1.0f, 1.0f, 1.0f, message);
        ui_end();
    }
}

void draw_title_screen(const char* message) {
    float hw = view_half_width, hh = view_half_height;
    draw_title_backdrop(message);
    glLoadIdentity();
    glTranslatef(hw, -hh, -1.0f);
    glScalef(hh / 16.0f, hh / 16.0f, hh / 16.0f);
    draw_text_right_shadow(0.75f, 0.75f, 0.75f, 1.0f, 0.0f, VT_BUILD_TAG);
}
