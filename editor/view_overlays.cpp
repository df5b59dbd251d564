// What the top view draws over the ground for the current mode: the brush outline, the Snap
// cell, the timing gates, billboards, statue and decal arrows and the gradients.
#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// The current mode decides what is drawn: editor_draw_mode_overlay switches on editor.mode and
// passes its point on to the helpers that need one. Outlines and arrows lie in the plane y = 0 at
// world x and z, and these three colours, swapped between rim and core, tell selected items from
// the rest. The helpers turn texturing off and do not turn it on again, so whatever is drawn next
// must set the state it needs. Sizes come from the zoom through editor_units_per_pixel and
// editor_marker_scale.
static const float black[3] = {0, 0, 0};
static const float white[3] = {1, 1, 1};
static const float grey[3] = {0.5f, 0.5f, 0.5f};

// Arc vertices around c from angle a0 to a1 (raised by whole turns until not below a0), every
// pi/32 and at the exact end.
static void arc(float cx, float cz, float r, float a0, float a1) {
    while (a1 < a0) a1 += 6.28318531f;
    // Sine goes to x and cosine to z, so angle 0 points along +z, which matches the atan2f(x, z)
    // calls that supply the angles.
    for (float a = a0; a < a1; a += 0.09817477f) glVertex3f(cx + r * sinf(a), 0, cz + r * cosf(a));
    glVertex3f(cx + r * sinf(a1), 0, cz + r * cosf(a1));
}

// A negative lock_x means that no point is locked, and the brush is a plain circle. Otherwise the
// outline encloses the segment from the locked point to the given one.
static void capsule_or_circle(float px, float pz, float r) {
    if (editor.lock_x < 0.0f) {
        editor_draw_circle(px, 0.0f, pz, r);
        return;
    }
    float lx = editor.lock_x, lz = editor.lock_z;
    float a = atan2f(lx - px, lz - pz);
    const float half = 1.5707963f;
    glBegin(GL_LINE_LOOP);
    // The first half circle bulges away from the locked point and the second away from the given
    // point. The line loop joins their ends, which draws the two straight sides.
    arc(px, pz, r, a + half, a + 3 * half);
    arc(lx, lz, r, a - half, a + half);
    glEnd();
}

void editor_draw_brush(float px, float pz) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    float u = editor_units_per_pixel();
    // The panel's radius is in pixels: 20 pixels at 0.5 units per pixel make a brush of 10 units,
    // so the outline keeps its screen size when zooming.
    float r = (float)editor_panel.radius.value * u;
    float focus = (float)editor_panel.focus.value;
    // The focus is a fraction of the radius and adds an inner outline; at 0 there is just the
    // outer one.
    if (focus > 0.0f) capsule_or_circle(px, pz, r * focus);
    capsule_or_circle(px, pz, r);
}

static void draw_snap_cell(float px, float pz) {
    float s = editor.heightfield->grid_spacing;
    // The strength is an exponent, and the cell is the grid spacing doubled until it is no smaller
    // than that power of two. Strength 3 asks for 8: a spacing of 1 gives 8, a spacing of 3 gives
    // 12.
    float amount = powf(2.0f, (float)editor_panel.strength.value);
    while (s < amount) s *= 2.0f;
    // Rounding down ties the cell to multiples of s, also below zero: with s = 8, x = -1 falls in
    // the cell that starts at -8.
    float x0 = floorf(px / s) * s, z0 = floorf(pz / s) * s;
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_LINE_LOOP);
    glVertex3f(x0, 0, z0);
    glVertex3f(x0, 0, z0 + s);
    glVertex3f(x0 + s, 0, z0 + s);
    glVertex3f(x0 + s, 0, z0);
    glEnd();
}

static void draw_gates(void) {
    glDisable(GL_TEXTURE_2D);
    for (int32_t i = 0; i < timing_gate_count; i++) {
        const TimingGate* g = &timing_gates[i];
        int selected = i == editor.selected_gate;
        float c = selected ? 1.0f : 0.0f;
        glColor4f(c, c, c, 1);
        float a = atan2f(g->direction[0], g->direction[2]);
        glBegin(GL_LINE_LOOP);
        // The arc covers a quarter turn to either side of the direction, and the centre vertex
        // closes it along the diameter. This is the same half disc that editor_pick_timing_gate
        // accepts.
        arc(g->x, g->z, g->radius, a - 1.5707963f, a + 1.5707963f);
        glVertex3f(g->x, 0, g->z);
        glEnd();
        editor_draw_marker_ring(g->x, g->z, selected ? black : grey, selected ? white : black);
        float length = hypotf(g->direction[0], g->direction[2]);
        // The second ring marks handle 2 of the gate picker and is left out under the same
        // condition, a direction with no horizontal part.
        if (length > 0.0f)
            editor_draw_marker_ring(g->x + g->radius * g->direction[0] / length,
                                    g->z + g->radius * g->direction[2] / length,
                                    selected ? black : grey, selected ? white : black);
    }
    // The numbers get a pass of their own, after every outline has been drawn. Each is the gate's
    // index, counted from 0.
    for (int32_t i = 0; i < timing_gate_count; i++) {
        const TimingGate* g = &timing_gates[i];
        char number[16];
        snprintf(number, sizeof number, "%d", i);
        glPushMatrix();
        glTranslatef(g->x, g->y, g->z);
        // Turns the text's upward axis to -z, so that it lies flat for the view from above.
        glRotatef(-90.0f, 1, 0, 0);
        glScalef(25, 25, 25);
        draw_text_white(number);
        glPopMatrix();
    }
}

static void draw_billboards(void) {
    glDisable(GL_TEXTURE_2D);
    for (int32_t i = first_editable_billboard; i < billboard_list.count; i++)
        editor_draw_circle_item(billboard_at(i), black, grey);
    // The selected billboard is drawn a second time over its first drawing. The index is checked
    // because it may be -1 or past the end of the list.
    if (editor.selected_billboard >= 0 && editor.selected_billboard < billboard_list.count)
        editor_draw_circle_item(billboard_at(editor.selected_billboard), white, black);
}

static void draw_pointer(float x, float z, float angle, const float first[3],
                         const float second[3]) {
    float k = editor_marker_scale();
    glPushMatrix();
    glTranslatef(x, 0, z);
    // The angle is in radians and OpenGL takes degrees. The arrow points along -z before turning,
    // so its far ring lands at -4k sin and -4k cos of the angle, exactly where editor_pick_statue
    // looks for the heading handle.
    glRotatef(angle * 57.29577951308232f, 0, 1, 0);
    glScalef(k, k, k);
    glColor4f(first[0], first[1], first[2], 1);
    // The same arrow is drawn twice, wide and then narrow, so the first colour remains as a border
    // around the second.
    editor_draw_arrow(0.5f, 4.0f, 0.375f);
    glColor4f(second[0], second[1], second[2], 1);
    editor_draw_arrow(0.5f, 4.0f, 0.25f);
    glPopMatrix();
}

static void draw_statue_arrows(void) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    for (int32_t i = 0; i < statue_list.count; i++) {
        const Statue* s = statue_at(i);
        int selected = i == editor.selected_statue;
        draw_pointer(s->x, s->z, s->heading, selected ? black : grey, selected ? white : black);
    }
}

void editor_draw_decal_markers(float px, float pz) {
    Heightfield* hf = editor.heightfield;
    if (!hf->decals.data) return;
    // The result holds indices into hf->decals. The query covers a square of 200 units a side, so
    // its corners still have to be cut off by the distance test in the loop.
    const GrowableArray* listed =
        terrain_decals_in_rect(hf, px - 100, pz - 100, px + 100, pz + 100);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    const Decal* decals = (const Decal*)hf->decals.data;
    int current_valid = editor.current_decal >= 0 && editor.current_decal < hf->decals.count;
    int hide = editor_panel.hide_different.selected == 1;
    const int32_t* selection = (const int32_t*)editor.selected_decals.data;
    for (int32_t k = 0; k < listed->count; k++) {
        int32_t i = ((const int32_t*)listed->data)[k];
        const Decal* d = &decals[i];
        if (hypotf(d->x - px, d->z - pz) > 100.0f) continue;
        if (hide) {
            // When different decals are hidden, one must share both texture and pixels with the
            // current decal to be shown; without a valid current decal none is.
            if (!current_valid) continue;
            const Decal* c = &decals[editor.current_decal];
            if (c->texture != d->texture || c->pixels != d->pixels) continue;
        }
        int selected = 0;
        for (int32_t s = 0; s < editor.selected_decals.count; s++) selected |= selection[s] == i;
        // The current decal is tested first, so its colours win when it is also part of the
        // selection.
        if (i == editor.current_decal)
            draw_pointer(d->x, d->z, d->angle, black, white);
        else if (selected)
            draw_pointer(d->x, d->z, d->angle, black, grey);
        else
            draw_pointer(d->x, d->z, d->angle, grey, black);
    }
}

static void draw_all_gradients(void) {
    for (int32_t i = 0; i < editor.gradients.count; i++) editor_draw_gradient(i);
}

void editor_draw_mode_overlay(float px, float pz) {
    switch (editor.mode) {
    case MODE_RAISE:
    case MODE_LOWER:
    case MODE_SMOOTH:
    case MODE_SMUDGE:
    case MODE_TILEMAP_EDIT:
        editor_draw_brush(px, pz);
        break;
    case MODE_SNAP:
        draw_snap_cell(px, pz);
        break;
    case MODE_GRADIENT_LINEAR_PAINT:
    case MODE_GRADIENT_LINEAR_ADD:
    case MODE_GRADIENT_RADIAL_PAINT:
    case MODE_GRADIENT_RADIAL_ADD:
        draw_all_gradients();
        editor_draw_brush(px, pz);
        break;
    case MODE_GRADIENT_PLACEMENT:
        draw_all_gradients();
        break;
    case MODE_GRADIENT_EDIT:
        // Without a selected gradient this mode shows neither the gradients nor the graph.
        if (!editor_selected_gradient()) break;
        draw_all_gradients();
        editor_draw_profile_graph();
        break;
    case MODE_TIMING_GATE:
        draw_gates();
        break;
    case MODE_BILLBOARDS:
        draw_billboards();
        break;
    case MODE_STATUES:
        draw_statue_arrows();
        break;
    case MODE_DECALS:
        editor_draw_decal_markers(px, pz);
        break;
    default:
        break;
    }
}
