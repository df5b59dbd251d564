// The flat shapes every marker of the top view is made of: rings, circles, arrows, the statue
// wireframes and a textured unit square.
#include <GL/gl.h>
#include <math.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// Everything here is drawn in immediate mode, mostly flat in the plane y = 0. Rings are the basic
// part: an arrow is two rings joined by quads, and a marker is a wide ring with a narrower one on
// top. Rings, circles and arrows use whatever colour and OpenGL state the caller has set, while
// the statue wires and the unit square set their own. A ring's width is split evenly about its
// radius, and its strip repeats the starting angle at the end to close the band.
void editor_draw_ring(float x, float z, float radius, float width) {
    float inner = radius - width / 2.0f, outer = radius + width / 2.0f;
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= 64; i++) {
        float a = (float)i * 3.14159265f / 32.0f;
        float s = sinf(a), c = cosf(a);
        glVertex3f(x + inner * s, 0.0f, z + inner * c);
        glVertex3f(x + outer * s, 0.0f, z + outer * c);
    }
    glEnd();
}

// The line loop joins the last vertex to the first, so the count stops one short of the full turn.
void editor_draw_circle(float x, float y, float z, float radius) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 64; i++) {
        float a = (float)i * 6.28318531f / 64.0f;
        glVertex3f(x + radius * sinf(a), y, z + radius * cosf(a));
    }
    glEnd();
}

// The arrow starts at the origin and points along -z: a is the radius of both rings, b the
// distance between their centres and w the stroke width. Callers place and turn it with the
// matrix.
void editor_draw_arrow(float a, float b, float w) {
    editor_draw_ring(0.0f, 0.0f, a, w);
    editor_draw_ring(0.0f, -b, a, w);
    // The barbs run at 45 degrees, so a stroke of width w measures w times the root of 2 along z;
    // c is half of that.
    float c = w * 1.4142135f * 0.5f;
    glBegin(GL_QUADS);
    // The shaft runs between the facing sides of the two rings. For a = 0.5 and b = 4 it goes from
    // z = -0.5 to -3.5, and the barbs reach back to x = -1 and 1 at z = -2.5.
    glVertex3f(w / 2, 0, -a);
    glVertex3f(w / 2, 0, a - b);
    glVertex3f(-w / 2, 0, a - b);
    glVertex3f(-w / 2, 0, -a);
    glVertex3f(0, 0, a - b + c);
    glVertex3f(0, 0, a - b - c);
    glVertex3f(-b / 4 - c, 0, a - 3 * b / 4);
    glVertex3f(-b / 4, 0, a - 3 * b / 4 + c);
    glVertex3f(0, 0, a - b - c);
    glVertex3f(0, 0, a - b + c);
    glVertex3f(b / 4, 0, a - 3 * b / 4 + c);
    glVertex3f(b / 4 + c, 0, a - 3 * b / 4);
    glEnd();
}

void editor_draw_marker_ring(float x, float z, const float outer[3], const float inner[3]) {
    float k = editor_marker_scale();
    glColor4f(outer[0], outer[1], outer[2], 1.0f);
    // This band spans 0.3125k to 0.6875k and the next one 0.375k to 0.625k, so a rim of 0.0625k in
    // the outer colour shows on both sides.
    editor_draw_ring(x, z, 0.5f * k, 0.375f * k);
    glColor4f(inner[0], inner[1], inner[2], 1.0f);
    editor_draw_ring(x, z, 0.5f * k, 0.25f * k);
}

void editor_draw_circle_item(const Billboard* billboard, const float a[3], const float b[3]) {
    glColor4f(a[0], a[1], a[2], 1.0f);
    editor_draw_circle(billboard->x, 0.0f, billboard->z,
                       0.5f * billboard->width_factor * billboard->height);
    // The colours are passed in reverse, so the marker's core matches the circle and its rim takes
    // the other colour.
    editor_draw_marker_ring(billboard->x, billboard->z, b, a);
}

void editor_draw_statue_wires(void) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    for (int32_t i = 0; i < statue_list.count; i++) {
        const Statue* s = statue_at(i);
        if (!s->model) continue;
        const float* r = s->rotation;
        // The row-major rotation in the upper left of a column-major 4 x 4 matrix.
        const float m[16] = {r[0], r[3], r[6], 0, r[1], r[4], r[7], 0,
                             r[2], r[5], r[8], 0, 0,    0,    0,    1};
        glPushMatrix();
        glBindTexture(GL_TEXTURE_2D, s->texture);
        // OpenGL applies the last matrix first, so the model is rotated about its own origin and
        // then moved into place.
        glTranslatef(s->x, s->y, s->z);
        glMultMatrixf(m);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        model_draw_wireframe(s->model);
        glPopMatrix();
    }
}

void editor_draw_unit_quad(TextureId texture) {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    // The texture's v runs against y, so v = 0 lies on the upper edge of the square.
    glTexCoord2f(0, 0);
    glVertex2f(0, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glEnd();
    // Only the texture mode is set back. Texturing stays on, and lighting and blending stay off,
    // for whatever is drawn next.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
