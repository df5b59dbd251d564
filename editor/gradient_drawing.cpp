// Gradients in the top view: the axis with its end rings and reach circle, and in Gradient
// Edit the profile graph laid out on the ground from the gradient's start.
#include <GL/gl.h>
#include <math.h>

#include "editor/editor_internal.h"

// Draws line art in world coordinates on the ground plane: one function for a gradient given by
// index, one for the profile of the selected gradient. The profile graph puts distance along +x
// and height along -z from the gradient's start, one world unit for each unit of either. Point
// picking in the gradient code uses the same mapping, so the two must change together.
void editor_draw_gradient(int32_t index) {
    EditorGradient* g = editor_gradient_at(index);
    if (!g) return;
    int highlighted = index == editor.selected_gradient && editor.mode == MODE_GRADIENT_PLACEMENT;
    float alpha = highlighted ? 1.0f : 0.25f;
    float k = editor_marker_scale();
    // Covers the texture and blend switches and the blend function, which glPopAttrib brings back.
    // The current colour is not included and stays changed.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, alpha);
    glBegin(GL_LINES);
    glVertex3f(g->x0, 0, g->z0);
    glVertex3f(g->x1, 0, g->z1);
    // A cross with arms of two marker units tells the start from the other end.
    glVertex3f(g->x0 - 2 * k, 0, g->z0);
    glVertex3f(g->x0 + 2 * k, 0, g->z0);
    glVertex3f(g->x0, 0, g->z0 - 2 * k);
    glVertex3f(g->x0, 0, g->z0 + 2 * k);
    glEnd();
    const float ends[2][2] = {{g->x0, g->z0}, {g->x1, g->z1}};
    for (const auto& e : ends) {
        glColor4f(0, 0, 0, alpha);
        editor_draw_ring(e[0], e[1], 0.5f * k, 0.375f * k);
        glColor4f(1, 1, 1, alpha);
        editor_draw_ring(e[0], e[1], 0.5f * k, 0.25f * k);
    }
    if (index == editor.selected_gradient) {
        // The circle shows the axis length, for example 50 for an axis from (0, 0) to (30, 40). In
        // Gradient Edit with a point selected it shows that point's distance instead, and an index
        // past the last point draws no circle.
        float radius = hypotf(g->x1 - g->x0, g->z1 - g->z0);
        int draw = 1;
        if (editor.mode == MODE_GRADIENT_EDIT && editor.selected_point >= 0) {
            draw = editor.selected_point < g->points.count;
            if (draw) radius = gradient_point(g, editor.selected_point)->distance;
        }
        glColor4f(1, 1, 1, 0.25f);
        if (draw) editor_draw_circle(g->x0, 0.0f, g->z0, radius);
    }
    glPopAttrib();
}

// Draws level lines for heights 0 to 100 and upright lines counted from d_first rather than from
// zero: with d_first 3 and step 10 they stand at 3, 13, 23. Steps of 10 and 2.5 add up exactly in
// floats, so the line at 100 is not lost to rounding.
static void grid_lines(float d_first, float d_last, float step, float alpha) {
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_LINES);
    for (float z = 0.0f; z >= -100.0f; z -= step) {
        glVertex3f(d_first, 0, z);
        glVertex3f(d_last, 0, z);
    }
    for (float j = 0.0f; j <= d_last - d_first; j += step) {
        glVertex3f(d_first + j, 0, 0);
        glVertex3f(d_first + j, 0, -100);
    }
    glEnd();
}

void editor_draw_profile_graph(void) {
    EditorGradient* g = editor_selected_gradient();
    if (!g || g->points.count < 1) return;
    int32_t n = g->points.count;
    float d_first = gradient_point(g, 0)->distance, d_last = gradient_point(g, n - 1)->distance;
    glPushMatrix();
    glTranslatef(g->x0, 0, g->z0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 0.25f);
    glBegin(GL_QUADS);
    glVertex3f(d_first, 0, 0);
    glVertex3f(d_first, 0, -100);
    glVertex3f(d_last, 0, -100);
    glVertex3f(d_last, 0, 0);
    glEnd();
    grid_lines(d_first, d_last, 10.0f, 0.25f);
    grid_lines(d_first, d_last, 2.5f, 0.0625f);
    glDisable(GL_BLEND);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_LINE_LOOP);
    // The outline starts and ends at height 0, and the line loop closes it along the base.
    glVertex3f(d_first, 0, 0);
    for (int32_t i = 0; i < n; i++) {
        const GradientPoint* p = gradient_point(g, i);
        // Curves are sampled every 0.25 units with t from 0 up to but not including 1; the next
        // point adds the end. Between 10 and 12 that gives 8 vertices, t 0 to 0.875. Points at one
        // distance run the loop zero times, so nothing is divided by zero. The last point has no
        // next one and takes the plain branch.
        if (*gradient_segment_type(g, i) == SEGMENT_CURVE && i < n - 1) {
            float next = gradient_point(g, i + 1)->distance;
            for (float d = p->distance; d < next; d += 0.25f)
                glVertex3f(d, 0,
                           -editor_gradient_curve(i, (d - p->distance) / (next - p->distance)));
        } else {
            glVertex3f(p->distance, 0, -p->height);
        }
    }
    glVertex3f(d_last, 0, 0);
    glEnd();
    static const float black[3] = {0, 0, 0}, white[3] = {1, 1, 1}, grey[3] = {0.5f, 0.5f, 0.5f};
    for (int32_t i = 0; i < n; i++) {
        const GradientPoint* p = gradient_point(g, i);
        // A selected_point of -1 matches no index, so no ring stands out.
        int selected = i == editor.selected_point;
        editor_draw_marker_ring(p->distance, -p->height, selected ? black : grey,
                                selected ? white : black);
    }
    glPopMatrix();
}
