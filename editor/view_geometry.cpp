// The view's geometry that every tool shares: screen to world, the marker and pick sizes, the
// triangulated terrain height and picking a timing gate by the handles the view draws.
#include <math.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// The window height in pixels; a frame not yet drawn counts as one pixel.
static float window_height(void) {
    return screen_height > 0 ? (float)screen_height : 1.0f;
}

// The zoom is an exponent: 0 shows the field's full size, 3 an eighth of it.
float editor_visible_height(void) {
    return editor.heightfield->field_size / powf(2.0f, (float)editor_panel.zoom.value);
}

float editor_units_per_pixel(void) {
    return editor_visible_height() / window_height();
}

// Markers take one hundredth of the visible height, so they keep their size on screen until
// zooming in brings them to the floor of one unit. A visible height of 400 gives 4, one of 60
// gives 1.
float editor_marker_scale(void) {
    float k = 0.01f * editor_visible_height();
    return k > 1.0f ? k : 1.0f;
}

// Equals the radius at which editor_draw_marker_ring centres its ring, so the clickable disc
// follows the drawn marker at any zoom.
float editor_pick_radius(void) {
    return 0.5f * editor_marker_scale();
}

// Both axes are divided by the window height, so a pixel covers the same distance in x and z
// whatever the window's shape. With 600 pixels showing 300 units, a point 100 pixels right of the
// middle lies 50 units beyond view_x.
void editor_screen_to_world(int32_t x, int32_t y, float* wx, float* wz) {
    float h = window_height();
    float v = editor_visible_height();
    *wx = (float)(x - screen_width / 2) / h * v + editor.view_x;
    *wz = (float)(y - screen_height / 2) / h * v + editor.view_z;
}

void editor_mouse_world(float* wx, float* wz) {
    editor_screen_to_world(mouse_x, mouse_y, wx, wz);
}

// Indices beyond the grid are clamped, so the edge heights continue outwards and a lookup off the
// terrain stays inside the array.
static float sample(const Heightfield* hf, int32_t a, int32_t b) {
    int32_t g = hf->grid_size;
    a = a < 0 ? 0 : a >= g ? g - 1 : a;
    b = b < 0 ? 0 : b >= g ? g - 1 : b;
    return hf->heights[(size_t)b * g + a];
}

float editor_terrain_height(const Heightfield* hf, float x, float z) {
    float fx0 = x / hf->grid_spacing, fz0 = z / hf->grid_spacing;
    // Rounding down rather than towards zero keeps the fractions below within 0 to 1 for negative
    // coordinates too.
    int32_t i = (int32_t)floorf(fx0), j = (int32_t)floorf(fz0);
    float fx = fx0 - (float)i, fz = fz0 - (float)j;
    float h00 = sample(hf, i, j), h10 = sample(hf, i + 1, j);
    float h01 = sample(hf, i, j + 1), h11 = sample(hf, i + 1, j + 1);
    // The diagonal alternates from cell to cell. In odd cells it joins h10 and h01, in even cells
    // h00 and h11, and each return interpolates from the corner that is not on the diagonal or
    // shares its right angle. At fx 0.25 and fz 0.5 an odd cell uses the triangle at h00.
    if ((i + j) & 1) {
        if (fx + fz <= 1.0f) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
        return h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
    }
    if ((1.0f - fx) + fz <= 1.0f) return h10 + (1.0f - fx) * (h00 - h10) + fz * (h11 - h10);
    return h01 + fx * (h11 - h01) + (1.0f - fz) * (h00 - h01);
}

float editor_distance_to_segment(float x, float z, float ax, float az, float px, float pz) {
    float qx = px - ax, qz = pz - az;
    float wx = x - ax, wz = z - az;
    float wq = wx * qx + wz * qz, qq = qx * qx + qz * qz;
    float fx, fz;
    // This test comes first so that a segment of zero length, where both products are 0, ends here
    // and never reaches the division by qq.
    if (wq >= qq) {
        fx = px;
        fz = pz;
    } else if (wq <= 0.0f) {
        fx = ax;
        fz = az;
    } else {
        fx = ax + qx * wq / qq;
        fz = az + qz * wq / qq;
    }
    return sqrtf((x - fx) * (x - fx) + (z - fz) * (z - fz));
}

static int within(float ax, float az, float bx, float bz, float r) {
    float dx = ax - bx, dz = az - bz;
    return dx * dx + dz * dz < r * r;
}

void editor_pick_timing_gate(void) {
    float px, pz;
    editor_mouse_world(&px, &pz);
    float r = editor_pick_radius();
    // A gate's centre gives handle 1 and the ring at its radius handle 2. Both are tried for each
    // gate before any gate's area, so a handle can still be picked inside another gate's half
    // disc.
    for (int32_t i = 0; i < timing_gate_count; i++) {
        const TimingGate* g = &timing_gates[i];
        if (within(px, pz, g->x, g->z, r)) {
            editor.selected_gate = i;
            editor.drag_handle = 1;
            return;
        }
        float dx = g->direction[0], dz = g->direction[2];
        float length = sqrtf(dx * dx + dz * dz);
        // A gate with no horizontal direction has no second handle, and the check also keeps the
        // division valid.
        if (length > 0.0f &&
            within(px, pz, g->x + g->radius * dx / length, g->z + g->radius * dz / length, r)) {
            editor.selected_gate = i;
            editor.drag_handle = 2;
            return;
        }
    }
    // The area is the half disc on the side the direction points to. A hit there selects the gate
    // with handle 0, meaning that no handle was grabbed.
    for (int32_t i = 0; i < timing_gate_count; i++) {
        const TimingGate* g = &timing_gates[i];
        float dx = px - g->x, dz = pz - g->z;
        if (dx * dx + dz * dz < g->radius * g->radius &&
            dx * g->direction[0] + dz * g->direction[2] > 0.0f) {
            editor.selected_gate = i;
            editor.drag_handle = 0;
            return;
        }
    }
    editor.drag_handle = 0;
    editor.selected_gate = -1;
}
