// Gradients: a height profile of points joined by lines or cubic curves, laid along an axis;
// the profile's evaluation, the linear and radial heights, creating, flattening and picking.
#include <math.h>

#include "editor/editor_internal.h"

// Turns a ground position into a height in two steps: the linear or radial function reduces it to
// a distance from the gradient's start, and the profile lookup turns that distance into a height.
// Evaluation works on the selected gradient and yields 0 when there is none. Each gradient keeps
// its points and segment types in two parallel arrays that must stay the same length, with points
// in order of distance for the lookup to work. Creating, flattening and picking change those
// arrays and the editor's selection together.
EditorGradient* editor_gradient_at(int32_t index) {
    if (index < 0 || index >= editor.gradients.count) return NULL;
    return (EditorGradient*)editor.gradients.data + index;
}

EditorGradient* editor_selected_gradient(void) {
    return editor_gradient_at(editor.selected_gradient);
}

// Does no range check, unlike editor_gradient_at: the caller must keep i within 0 and count - 1.
GradientPoint* gradient_point(EditorGradient* g, int32_t i) {
    return (GradientPoint*)g->points.data + i;
}

// Entry i describes the stretch from point i to point i + 1, so the last entry shapes nothing
// until a point follows it.
uint8_t* gradient_segment_type(EditorGradient* g, int32_t i) {
    return (uint8_t*)g->segment_types.data + i;
}

// More than two points count as not flat even when all their heights are 0; an empty profile
// counts as flat.
int gradient_is_flat(EditorGradient* g) {
    if (g->points.count > 2) return 0;
    for (int32_t i = 0; i < g->points.count; i++)
        if (gradient_point(g, i)->height != 0.0f) return 0;
    return 1;
}

void gradient_clear_points(EditorGradient* g) {
    g->points.count = 0;
    g->segment_types.count = 0;
}

int gradient_append_point(EditorGradient* g, float distance, float height, uint8_t type) {
    GradientPoint p = {distance, height};
    if (!array_append(&g->points, &p)) return 0;
    if (!array_append(&g->segment_types, &type)) {
        // Takes the point back out so that both arrays keep the same length.
        g->points.count = g->segment_types.count;
        return 0;
    }
    return 1;
}

void gradient_remove_point(EditorGradient* g, int32_t i) {
    array_remove(&g->points, i);
    array_remove(&g->segment_types, i);
}

// Needs a point after j, so j may be at most count - 2.
static float segment_slope(EditorGradient* g, int32_t j) {
    GradientPoint* a = gradient_point(g, j);
    GradientPoint* b = gradient_point(g, j + 1);
    float run = b->distance - a->distance;
    // Points at one distance make a step, not a slope.
    return run != 0.0f ? (b->height - a->height) / run : 0.0f;
}

// Gives the tangent that curves use at point i. An end point takes the slope of its only segment.
// Beside a straight segment the point takes that line's slope, the left one first, so the curve
// meets the line without a kink. Between two curves it is the average: slopes 1 and 3 give 2.
float editor_gradient_slope(int32_t i) {
    EditorGradient* g = editor_selected_gradient();
    if (!g || g->points.count < 2) return 0.0f;
    int32_t n = g->points.count;
    if (i <= 0) return segment_slope(g, 0);
    if (i >= n - 1) return segment_slope(g, n - 2);
    if (*gradient_segment_type(g, i - 1) != SEGMENT_CURVE) return segment_slope(g, i - 1);
    if (*gradient_segment_type(g, i) != SEGMENT_CURVE) return segment_slope(g, i);
    return (segment_slope(g, i - 1) + segment_slope(g, i)) / 2.0f;
}

// A cubic Hermite curve through points i and i + 1, with t from 0 to 1 between them. The slopes
// are per unit of distance, so they are multiplied by the length to fit t. Heights 0 and 10 with
// both slopes 0 give 7.5 - 2.5 = 5 at t 0.5.
float editor_gradient_curve(int32_t i, float t) {
    EditorGradient* g = editor_selected_gradient();
    if (!g || i < 0 || i >= g->points.count) return 0.0f;
    GradientPoint* a = gradient_point(g, i);
    if (i >= g->points.count - 1) return a->height;
    GradientPoint* b = gradient_point(g, i + 1);
    float length = b->distance - a->distance;
    float m0 = editor_gradient_slope(i) * length;
    float m1 = editor_gradient_slope(i + 1) * length;
    return a->height + m0 * t + (3.0f * (b->height - a->height) - 2.0f * m0 - m1) * t * t +
           (2.0f * (a->height - b->height) + m0 + m1) * t * t * t;
}

float editor_gradient_height(float s) {
    EditorGradient* g = editor_selected_gradient();
    if (!g || g->points.count == 0) return 0.0f;
    int32_t n = g->points.count;
    // Before the first point and from the last one on, the profile holds the end height.
    if (s < gradient_point(g, 0)->distance) return gradient_point(g, 0)->height;
    for (int32_t i = 0; i + 1 < n; i++) {
        GradientPoint* a = gradient_point(g, i);
        GradientPoint* b = gradient_point(g, i + 1);
        // The range leaves out its far end, so points at one distance match nothing and cannot
        // cause a division by zero. With points (10, 0) and (10, 5), a distance of exactly 10
        // falls in the segment after them and gives 5.
        if (!(a->distance <= s && s < b->distance)) continue;
        float f = (s - a->distance) / (b->distance - a->distance);
        if (*gradient_segment_type(g, i) == SEGMENT_CURVE) return editor_gradient_curve(i, f);
        return a->height + f * (b->height - a->height);
    }
    return gradient_point(g, n - 1)->height;
}

static float axis_length(const EditorGradient* g) {
    float ax = g->x1 - g->x0, az = g->z1 - g->z0;
    return sqrtf(ax * ax + az * az);
}

// Projects the position onto the axis. With the axis from (0, 0) to (50, 0), the position (20, 30)
// gives 1000 / 50 = 20; positions behind the start give a negative distance.
float editor_gradient_linear_height(float x, float z) {
    EditorGradient* g = editor_selected_gradient();
    if (!g || g->points.count == 0) return 0.0f;
    float length = axis_length(g);
    // A gradient of no length has no direction: everything lies at its start.
    float s = length > 0.0f
                  ? ((x - g->x0) * (g->x1 - g->x0) + (z - g->z0) * (g->z1 - g->z0)) / length
                  : 0.0f;
    return editor_gradient_height(s);
}

float editor_gradient_radial_height(float x, float z) {
    EditorGradient* g = editor_selected_gradient();
    if (!g || g->points.count == 0) return 0.0f;
    float vx = x - g->x0, vz = z - g->z0;
    float ax = g->x1 - g->x0, az = g->z1 - g->z0;
    float length = axis_length(g);
    float s;
    // Ahead of the start the distance is measured from the start point itself, giving round
    // contours. On the dividing line both branches give the same distance, so the height does not
    // jump there.
    if (vx * ax + vz * az >= 0.0f || length == 0.0f) {
        s = sqrtf(vx * vx + vz * vz);
    } else {
        // Behind the start the contours run parallel to the axis.
        float ux = ax / length, uz = az / length;
        // Removing the part along the axis leaves the sideways distance. With the axis along +x
        // from the origin, (-40, 30) gives 30, not 50.
        float along = vx * ux + vz * uz;
        float dx = vx - along * ux, dz = vz - along * uz;
        s = sqrtf(dx * dx + dz * dz);
    }
    return editor_gradient_height(s);
}

void editor_new_gradient(void) {
    EditorGradient g = {};
    editor_screen_to_world(screen_width / 2, screen_height / 2, &g.x0, &g.z0);
    g.x1 = g.x0 + 50.0f;
    g.z1 = g.z0;
    array_init(&g.points, sizeof(GradientPoint));
    array_init(&g.segment_types, sizeof(uint8_t));
    // From here the list's entry owns the two arrays; they are freed here only if the append
    // fails.
    if (!array_append(&editor.gradients, &g)) {
        array_free(&g.points);
        array_free(&g.segment_types);
        return;
    }
    // Must come before the flattening, which works on the selected gradient.
    editor.selected_gradient = editor.gradients.count - 1;
    editor_flatten_gradient();
}

// Replaces the profile with two points of height 0, at distance 0 and at the axis length. The
// point selection is dropped because its index belonged to the old points.
void editor_flatten_gradient(void) {
    EditorGradient* g = editor_selected_gradient();
    if (!g) return;
    editor_mark_modified();
    gradient_clear_points(g);
    gradient_append_point(g, 0.0f, 0.0f, SEGMENT_LINE);
    gradient_append_point(g, axis_length(g), 0.0f, SEGMENT_LINE);
    editor.selected_point = -1;
}

static void select_point(EditorGradient* g, int32_t i) {
    editor.selected_point = i;
    editor.drag_handle = 1;
    editor_panel.segment_type.selected = *gradient_segment_type(g, i);
}

// Works in the coordinates of the profile graph. A click within reach of a point selects it, the
// lowest index winning if several are in reach. Otherwise a click between two neighbouring points
// inserts a new one there, which takes over the type of the segment it splits. A click outside the
// profile's span changes no point.
void editor_pick_gradient_point(void) {
    EditorGradient* g = editor_selected_gradient();
    if (!g) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    float r = editor_pick_radius();
    int32_t n = g->points.count;
    for (int32_t i = 0; i < n; i++) {
        GradientPoint* p = gradient_point(g, i);
        float dx = g->x0 + p->distance - px, dz = g->z0 - p->height - pz;
        if (sqrtf(dx * dx + dz * dz) <= r) {
            select_point(g, i);
            return;
        }
    }
    editor.drag_handle = 0;
    if (n < 2) return;
    for (int32_t i = 1; i < n; i++) {
        if (!(g->x0 + gradient_point(g, i - 1)->distance < px &&
              px < g->x0 + gradient_point(g, i)->distance))
            continue;
        // Reverses the graph's mapping: with the start at (100, 200), a click at (120, 170)
        // becomes distance 20 and height 30.
        GradientPoint p = {px - g->x0, g->z0 - pz};
        uint8_t type = *gradient_segment_type(g, i - 1);
        // Insert by appending and moving the tail up one place.
        if (!array_append(&g->points, &p)) return;
        if (!array_append(&g->segment_types, &type)) {
            g->points.count = g->segment_types.count;
            return;
        }
        // Runs from the end down so that no entry is overwritten before it has been copied.
        // Inserting at 1 among three points moves 2 to 3, then 1 to 2.
        for (int32_t k = g->points.count - 1; k > i; k--) {
            *gradient_point(g, k) = *gradient_point(g, k - 1);
            *gradient_segment_type(g, k) = *gradient_segment_type(g, k - 1);
        }
        *gradient_point(g, i) = p;
        *gradient_segment_type(g, i) = type;
        select_point(g, i);
        return;
    }
}

// The inner arrays go first, because their pointers live in the storage of the outer list.
void editor_free_gradients(void) {
    for (int32_t i = 0; i < editor.gradients.count; i++) {
        EditorGradient* g = editor_gradient_at(i);
        array_free(&g->points);
        array_free(&g->segment_types);
    }
    array_free(&editor.gradients);
}
