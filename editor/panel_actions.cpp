// The panel's larger actions: copying a gradient beside itself, shaping a gradient's profile
// from the terrain under its axis and snapping a statue onto a gradient's axis or circles.
#include <math.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// Carries out panel commands on the selected gradient: copying it, rebuilding its profile from the
// ground and snapping the selected statue to it. A profile is a list of points with a distance
// from the start and a height, and segment type i describes the stretch from point i to point i +
// 1. The rebuild samples the terrain at rising distances, then merges straight runs into Line
// segments and finally thins the remaining curve points, an order in which the later steps rely on
// the segment types set earlier.
void editor_copy_gradient(void) {
    if (!editor_selected_gradient()) {
        editor.status = "No gradient selected";
        return;
    }
    // The source is kept as an index and looked up again after the new gradient exists, since a
    // growing list may move its entries.
    int32_t source = editor.selected_gradient;
    editor_new_gradient();
    EditorGradient* s = editor_gradient_at(source);
    EditorGradient* n = editor_selected_gradient();
    // If no new gradient became the selection, going on would clear the source's own points before
    // they were copied.
    if (!n || n == s) return;
    float ax = s->x1 - s->x0, az = s->z1 - s->z0;
    float length = sqrtf(ax * ax + az * az);
    // A gradient of no length has no sideways direction: the copy lies on it.
    float ux = length > 0.0f ? ax / length : 0.0f, uz = length > 0.0f ? az / length : 0.0f;
    // The copy lies 10 units to the side: a gradient along +x is copied towards -z, one along +z
    // towards +x.
    n->x0 = s->x0 + 10.0f * uz;
    n->z0 = s->z0 - 10.0f * ux;
    n->x1 = s->x1 + 10.0f * uz;
    n->z1 = s->z1 - 10.0f * ux;
    gradient_clear_points(n);
    for (int32_t i = 0; i < s->points.count; i++)
        gradient_append_point(n, gradient_point(s, i)->distance, gradient_point(s, i)->height,
                              *gradient_segment_type(s, i));
}

// The two points must differ in distance, or this divides by zero.
static float slope_between(EditorGradient* g, int32_t i, int32_t j) {
    GradientPoint* a = gradient_point(g, i);
    GradientPoint* b = gradient_point(g, j);
    return (b->height - a->height) / (b->distance - a->distance);
}

void editor_set_gradient_from_terrain(void) {
    editor_mark_modified();
    EditorGradient* g = editor_selected_gradient();
    if (!g) return;
    const Heightfield* hf = editor.heightfield;
    // At this level the coarse cell is one sample wide, so the profile follows the reference
    // heights at full detail.
    int32_t level = hf->log2_tiles;
    float ax = g->x1 - g->x0, az = g->z1 - g->z0;
    float length = sqrtf(ax * ax + az * az);
    float s = hf->grid_spacing;
    gradient_clear_points(g);
    // The end is appended separately so that the last distance equals the axis length: length 10
    // with spacing 4 gives 0, 4, 8 and 10. For a length of zero the loop body, with its division,
    // never runs and one point remains.
    for (float d = 0.0f; d < length; d += s)
        gradient_append_point(
            g, d,
            editor_lod_height_at_pos(hf, level, g->x0 + ax * d / length, g->z0 + az * d / length),
            SEGMENT_LINE);
    gradient_append_point(g, length, editor_lod_height_at_pos(hf, level, g->x1, g->z1),
                          SEGMENT_LINE);
    for (int32_t i = 0; i < g->segment_types.count; i++)
        *gradient_segment_type(g, i) = SEGMENT_CURVE;

    // Long straight runs become single Line segments.
    float straight = s * 2.8284271f;
    int32_t e = g->points.count - 1;
    // Works back from the last point, extending a run while the next slope nearly equals the slope
    // of the run so far. If points 2 to 5 are in line and e is 5, b stops at 1: the run starts at
    // b + 1 = 2 and has 5 - 1 - 2 = 2 interior points.
    while (e > 1) {
        int32_t b = e - 2;
        while (b >= 0 &&
               fabsf(slope_between(g, b + 1, e) - slope_between(g, b, b + 1)) < 0.00012207031f)
            b--;
        int32_t interior = e - b - 2;
        if (interior > 0 &&
            gradient_point(g, e)->distance - gradient_point(g, b + 1)->distance >= straight) {
            // Removing from the top down keeps the lower indices valid, among them b + 1, where
            // the next run ends.
            for (int32_t k = e - 1; k > b + 1; k--) gradient_remove_point(g, k);
            *gradient_segment_type(g, b + 1) = SEGMENT_LINE;
            e = b + 1;
        } else {
            e = e - 1;
        }
    }
    // Thinning: curve points that a straight line would nearly match go.
    for (float tolerance = 1.0f / 128.0f; tolerance <= 0.25f; tolerance *= 2.0f) {
        // The tolerance doubles in six passes from 1/128 to 1/4, so the points nearest to a line
        // go first and the rest are judged against the neighbours left. Going down the list, a
        // removal does not disturb the indices still to come.
        for (int32_t i = g->points.count - 2; i >= 1; i--) {
            // A point touching a Line segment stays, because it is an end of that straight run.
            if (*gradient_segment_type(g, i - 1) != SEGMENT_CURVE ||
                *gradient_segment_type(g, i) != SEGMENT_CURVE)
                continue;
            GradientPoint* a = gradient_point(g, i - 1);
            GradientPoint* p = gradient_point(g, i);
            GradientPoint* c = gradient_point(g, i + 1);
            // For neighbours at distances 0 and 4 with heights 0 and 1, a point at distance 1 is
            // compared with 0.25. At height 0.3 it is 0.05 off and goes in the pass with tolerance
            // 1/16.
            float f = (p->distance - a->distance) / (c->distance - a->distance);
            float line = a->height + f * (c->height - a->height);
            if (fabsf(p->height - line) < tolerance) gradient_remove_point(g, i);
        }
    }
    editor.selected_point = -1;
}

void editor_snap_statue_to_gradient(void) {
    EditorGradient* g = editor_selected_gradient();
    if (editor.heightfield->edit_lock || !g || editor.selected_statue < 0 ||
        editor.selected_statue >= statue_list.count)
        return;
    Statue* statue = statue_at(editor.selected_statue);
    float px = statue->x - g->x0, pz = statue->z - g->z0;
    float r = sqrtf(px * px + pz * pz);
    float ax = g->x1 - g->x0, az = g->z1 - g->z0;
    float aa = ax * ax + az * az;
    // At the start itself or on a gradient of no length there is nothing to snap to.
    if (r == 0.0f || aa == 0.0f) return;
    // The profile points act as circles round the start, and the start itself is the first
    // candidate with radius 0. A statue at 12 with points at 10 and 15 picks 10, with an error of
    // 2.
    float nearest = 0.0f, error = r;
    for (int32_t i = 0; i < g->points.count; i++) {
        float d = gradient_point(g, i)->distance;
        if (fabsf(d - r) < error) {
            nearest = d;
            error = fabsf(d - r);
        }
    }
    // The foot of the perpendicular on the axis; t is not clamped, so the statue may also snap to
    // the line beyond either end.
    float t = (px * ax + pz * az) / aa;
    float fx = g->x0 + t * ax, fz = g->z0 + t * az;
    float e = sqrtf((fx - statue->x) * (fx - statue->x) + (fz - statue->z) * (fz - statue->z));
    float nx, nz, theta;
    // The smaller move wins and a tie goes to the circle. With the axis along +x, a statue 6 and 8
    // from the start has r = 10 and is 8 off the axis; a point at distance 9 is nearer, so it
    // moves to 5.4 and 7.2.
    if (e < fabsf(nearest - r)) {
        nx = fx;
        nz = fz;
        // The heading follows the axis from the foot back to the start; in the circle case it is
        // the tangent, at right angles to the radius.
        theta = atan2f(-t * ax, -t * az);
    } else {
        nx = g->x0 + px * (nearest / r);
        nz = g->z0 + pz * (nearest / r);
        theta = atan2f(-pz, px);
    }
    // A heading that is a scale code stays, but the statue is still moved.
    if (editor_turn_statue(statue, theta)) reseat_statue(statue);
    statue->x = nx;
    statue->z = nz;
    statue->y = 0.0f;
    reseat_statue(statue);
    editor_mark_modified();
}
