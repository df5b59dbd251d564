// The riding-line debug view: every line the robots have learned, as white strips that fade
// with the distance from the eye.
#include <GL/gl.h>

#include "render/render_internal.h"

// Draws the lines supplied through the visit_lines hook, which is given draw_line_strip as its
// callback and the eye as context. Nothing happens unless debug_level is 2 and the hook is set.
SceneLineHooks scene_line_hooks;

static void draw_line_strip(const float* points, int32_t count, int32_t stride, void* context) {
    const float* eye = (const float*)context;
    glBegin(GL_LINE_STRIP);
    for (int32_t i = 0; i < count; i++) {
        const float* p = points + (size_t)i * (size_t)stride;
        float dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
        // Falls with the squared distance: 0.9 at 10 units away, down to the floor of 0.0625 from
        // about 30.6.
        float alpha = 1.0f - 0.001f * (dx * dx + dy * dy + dz * dz);
        alpha = alpha < 0.0625f ? 0.0625f : alpha > 1.0f ? 1.0f : alpha;
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        glVertex3f(p[0], p[1], p[2]);
    }
    glEnd();
}

void draw_riding_lines(const float eye[3]) {
    if (debug_level != 2 || !scene_line_hooks.visit_lines) return;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth writes the see-through strips cannot hide what is drawn after them.
    glDepthMask(GL_FALSE);
    float from[3] = {eye[0], eye[1], eye[2]};
    scene_line_hooks.visit_lines(draw_line_strip, from);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
