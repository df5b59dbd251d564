// The object modes' picks made here and their per-tick drags: gradient ends and profile
// points, timing gates, billboard rows, statues, tile strokes and decals.
#include <math.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// Turns the mouse's ground position into changes of the selected object. The pick functions choose
// an object or one of its handles, and editor_object_drag then runs once a tick, reads the mouse
// once and passes the point to the drag of the current mode. What a drag does mostly hangs on
// editor.drag_handle: 1 moves the object or its start, 2 turns it or moves its far end.
// Billboards, tiles and decals also lay new items as the mouse travels, measured from the last one
// laid or the last point painted. Reach tests compare squared distances with squared radii, which
// spares the root.
static float squared_distance(float ax, float az, float bx, float bz) {
    return (ax - bx) * (ax - bx) + (az - bz) * (az - bz);
}

// ---- Gradient Placement -------------------------------------------------------------------------
void editor_pick_gradient_end(void) {
    // The selected gradient's own ends are tried first, so they win over another gradient's end
    // lying in the same place. A pick that selects another gradient leaves drag_handle at 0, so
    // its end is not dragged until a further pick grabs it.
    EditorGradient* g = editor_selected_gradient();
    if (!g) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    float r2 = editor_pick_radius() * editor_pick_radius();
    if (squared_distance(px, pz, g->x0, g->z0) <= r2) {
        editor.drag_handle = 1;
        return;
    }
    if (squared_distance(px, pz, g->x1, g->z1) <= r2) {
        editor.drag_handle = 2;
        return;
    }
    editor.drag_handle = 0;
    // The loop runs on after a match, so of several gradients in reach the last in the list is
    // selected. The selected point is dropped because its index belonged to the previous
    // gradient's profile.
    for (int32_t i = 0; i < editor.gradients.count; i++) {
        EditorGradient* other = editor_gradient_at(i);
        if (squared_distance(px, pz, other->x0, other->z0) <= r2 ||
            squared_distance(px, pz, other->x1, other->z1) <= r2) {
            editor.selected_gradient = i;
            editor.selected_point = -1;
        }
    }
}

static void drag_gradient_end(float px, float pz) {
    EditorGradient* g = editor_selected_gradient();
    if (!g || editor.drag_handle == 0) return;
    editor_mark_modified();
    int flat = gradient_is_flat(g);
    if (editor.drag_handle == 1) {
        // The end must move before the start is overwritten, since the shift is measured from the
        // old start. With the start at x 10, the end at 50 and the mouse at 13, the end goes to 53
        // and then the start to 13.
        if (!flat) {
            // A shaped gradient moves whole.
            g->x1 += px - g->x0;
            g->z1 += pz - g->z0;
        }
        g->x0 = px;
        g->z0 = pz;
        return;
    }
    if (flat) {
        g->x1 = px;
        g->z1 = pz;
        return;
    }
    // A shaped gradient turns towards the mouse and keeps the length of its profile.
    float dx = px - g->x0, dz = pz - g->z0;
    // With the mouse 30 and 40 away from the start, length is 50; if the last profile point lies
    // at distance 100, the end lands 60 and 80 away. A mouse exactly on the start gives no
    // direction, and an empty profile has no last point to read, so both leave the end alone.
    float length = sqrtf(dx * dx + dz * dz);
    if (length == 0.0f || g->points.count == 0) return;
    float reach = gradient_point(g, g->points.count - 1)->distance;
    g->x1 = g->x0 + dx / length * reach;
    g->z1 = g->z0 + dz / length * reach;
}

// ---- Gradient Edit
// --------------------------------------------------------------------------------
static void drag_gradient_point(float px, float pz) {
    EditorGradient* g = editor_selected_gradient();
    int32_t i = editor.selected_point;
    if (!g || editor.drag_handle != 1 || i < 0 || i >= g->points.count) return;
    editor_mark_modified();
    // The profile graph: distance along +x from the start, height along -z.
    float d = px - g->x0, h = g->z0 - pz;
    float step = (float)editor_panel.granularity.value;
    // Rounds to the nearest multiple: a distance of 7.4 with a step of 2 becomes 8. A step of 0
    // leaves the point free and keeps the division from being reached.
    if (step > 0.0f) {
        d = floorf(d / step + 0.5f) * step;
        h = floorf(h / step + 0.5f) * step;
    }
    GradientPoint* p = gradient_point(g, i);
    // The end points change height but not distance, so the profile keeps its length, which
    // drag_gradient_end uses as the reach of the axis.
    if (i == 0 || i == g->points.count - 1) {
        p->height = h;
        return;
    }
    // Strict comparisons keep the distances rising without duplicates, which slope calculations
    // need because they divide by the difference. A point snapped to exactly its neighbour's
    // distance therefore counts as dragged onto it.
    if (gradient_point(g, i - 1)->distance < d && d < gradient_point(g, i + 1)->distance) {
        p->distance = d;
        p->height = h;
        return;
    }
    // Dragged onto or past a neighbour: the point goes.
    gradient_remove_point(g, i);
    // Index i now belongs to the following point; letting go here stops the next tick from
    // dragging that one too.
    editor.drag_handle = 0;
    editor.selected_point = -1;
}

// ---- Timing gates
// -----------------------------------------------------------------------------------
static void drag_timing_gate(float px, float pz) {
    int32_t i = editor.selected_gate;
    if (editor.heightfield->edit_lock || i < 0 || i >= timing_gate_count) return;
    TimingGate* g = &timing_gates[i];
    if (editor.drag_handle == 1) {
        g->x = px;
        g->y = 0.0f;
        g->z = pz;
    } else if (editor.drag_handle == 2) {
        // The direction is left unnormalised, and the radius is its length: a mouse 3 and 4 away
        // from the gate gives a radius of 5.
        g->direction[0] = px - g->x;
        g->direction[1] = 0.0f;
        g->direction[2] = pz - g->z;
        g->radius = sqrtf(g->direction[0] * g->direction[0] + g->direction[2] * g->direction[2]);
    } else {
        return;
    }
    editor_mark_modified();
}

// ---- Billboards
// ----------------------------------------------------------------------------------- The billboard
// under the mouse, searched from the one after the selected billboard round the list, so repeated
// clicks cycle through billboards stacked in one place; -1 none.
static int32_t find_billboard(float px, float pz) {
    int32_t n = billboard_list.count;
    if (n <= 0) return -1;
    int32_t start = editor.selected_billboard;
    // The selection may be -1 or lie past the end of a shortened list, so it is clamped first.
    // With 5 billboards and number 3 selected the search visits 4, 0, 1, 2 and 3, so the selected
    // one is found again only when no other is in reach.
    start = start < 0 ? 0 : start >= n ? n - 1 : start;
    float r2 = editor_pick_radius() * editor_pick_radius();
    for (int32_t k = 1; k <= n; k++) {
        int32_t i = (start + k) % n;
        if (squared_distance(billboard_at(i)->x, billboard_at(i)->z, px, pz) < r2) return i;
    }
    return -1;
}

static void copy_selected_billboard(float px, float pz) {
    editor_mark_modified();
    // The pattern is copied first: appending may move the list.
    Billboard pattern = *billboard_at(editor.selected_billboard);
    int32_t index =
        add_billboard(px, pattern.offset, pz, pattern.height, pattern.width_factor, pattern.name);
    // The copy becomes the reference from which drag_billboard_row measures the next gap. It is
    // looked up by its index because the tint is not among add_billboard's arguments and has to be
    // set afterwards.
    editor.last_billboard = index;
    Billboard* b = billboard_at(index);
    for (int k = 0; k < 3; k++) b->tint[k] = pattern.tint[k];
}

void editor_pick_billboard(void) {
    float px, pz;
    editor_mouse_world(&px, &pz);
    int32_t found = find_billboard(px, pz);
    if (found >= 0) {
        editor.selected_billboard = found;
        // With no last billboard, drag_billboard_row returns at once, so holding the button after
        // selecting lays no row.
        editor.last_billboard = -1;
        editor_panel.billboard_height.value = billboard_at(found)->offset;
        return;
    }
    if (editor.selected_billboard >= 0 && editor.selected_billboard < billboard_list.count)
        copy_selected_billboard(px, pz);
}

static void drag_billboard_row(float px, float pz) {
    int32_t n = billboard_list.count;
    if (editor.selected_billboard < 0 || editor.selected_billboard >= n ||
        editor.last_billboard < 0 || editor.last_billboard >= n)
        return;
    const Billboard* last = billboard_at(editor.last_billboard);
    // The spacing counts billboard widths: a setting of 2 with height 5 and width factor 1.5 gives
    // 15 units.
    float spacing = (float)editor_panel.billboard_spacing.value * last->height * last->width_factor;
    float s2 = spacing * spacing;
    if (squared_distance(px, pz, last->x, last->z) < s2) return;
    // The gap is kept from the whole list, not just from the row being laid, so a row crossing
    // older billboards skips the places near them.
    for (int32_t i = 0; i < n; i++)
        if (squared_distance(px, pz, billboard_at(i)->x, billboard_at(i)->z) < s2) return;
    copy_selected_billboard(px, pz);
}

void editor_delete_billboard(void) {
    float px, pz;
    editor_mouse_world(&px, &pz);
    int32_t found = find_billboard(px, pz);
    // The flaggers and particles before the first editable billboard stay.
    if (found < first_editable_billboard) return;
    array_remove(&billboard_list, found);
    editor_mark_modified();
}

// ---- Statues
// ----------------------------------------------------------------------------------------
int editor_turn_statue(Statue* statue, float theta) {
    const float pi = 3.14159265f, two_pi = 6.28318531f;
    // Wraps the angle into -pi to pi: 4 becomes about -2.283, one full turn less.
    float f = (theta + pi) / two_pi;
    theta = (f - floorf(f)) * two_pi - pi;
    float h = statue->heading;
    if (h >= 3.25f) return 0; // a scale code, not an angle
    // A heading at or below -two_pi belongs to a second range, kept by taking two full turns off
    // the new angle: 1 is stored as about -11.566, still below -two_pi. The wrapped angle stays
    // under 3.25, so turning never produces a scale code.
    statue->heading = h > -two_pi ? theta : theta - 2.0f * two_pi;
    return 1;
}

static int selected_statue_valid(void) {
    return editor.selected_statue >= 0 && editor.selected_statue < statue_list.count;
}

static void drag_statue(float px, float pz) {
    if (editor.heightfield->edit_lock || !selected_statue_valid()) return;
    Statue* s = statue_at(editor.selected_statue);
    if (editor.drag_handle == 1) {
        s->x = px;
        s->y = 0.0f;
        s->z = pz;
        reseat_statue(s);
        editor_mark_modified();
        statue_grid_rebuild();
    } else if (editor.drag_handle == 2) {
        // The angle runs from the mouse to the statue, with x as the first argument, so it is 0
        // when the mouse lies straight towards -z. A statue holding a scale code is left as it was
        // and the track is not marked modified.
        if (!editor_turn_statue(s, atan2f(s->x - px, s->z - pz))) return;
        reseat_statue(s);
        editor_mark_modified();
    }
}

void editor_copy_statue(void) {
    if (editor.heightfield->edit_lock || !selected_statue_valid()) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    Statue pattern = *statue_at(editor.selected_statue);
    add_statue(px, pattern.offset, pz, pattern.heading, pattern.model_name, pattern.texture_name,
               pattern.shape ? pattern.shape_name : NULL);
    statue_grid_rebuild();
    editor_mark_modified();
}

// ---- Tile strokes
// -------------------------------------------------------------------------------------
static void drag_tile_stroke(float px, float pz) {
    int32_t ticks = editor.stroke_ticks++;
    // Paints on ticks 0, 32, 64 and so on; the ticks between leave lock_x and lock_z alone, so the
    // next piece starts where the last one ended.
    if (ticks % 32 != 0) return;
    float ax = px, az = pz;
    // A negative lock_x means no earlier point, and the first piece then starts and ends at the
    // mouse.
    if (editor.lock_x >= 0.0f) {
        ax = editor.lock_x;
        az = editor.lock_z;
    }
    editor_paint_tile_stroke(ax, az, px, pz,
                             (float)editor_panel.radius.value * editor_units_per_pixel());
    editor.lock_x = px;
    editor.lock_z = pz;
}

// ---- Decals
// -------------------------------------------------------------------------------------------
static void drag_decal(float px, float pz) {
    Heightfield* hf = editor.heightfield;
    if (!hf->decals.data || editor.current_decal < 0 || editor.current_decal >= hf->decals.count)
        return;
    int32_t index = editor.current_decal;
    Decal* d = (Decal*)hf->decals.data + index;
    if (editor.drag_handle == 1) {
        if (fabsf(d->x - px) < 0.001f && fabsf(d->z - pz) < 0.001f) return;
        // The decal leaves the grid while its old placement still stands and is added again once
        // the new one is set, so both grid calls see the placement they concern. The copies from
        // and to carry the change on to editor_transform_decals.
        terrain_decal_grid_remove(hf, index);
        Decal from = *d;
        d->x = px;
        d->z = pz;
        Decal to = *d;
        terrain_decal_grid_add(hf, index);
        editor_transform_decals(&from, &to, 1.0f);
    } else if (editor.drag_handle == 2) {
        float theta = atan2f(d->x - px, d->z - pz);
        if (fabsf(d->angle - theta) < 0.001f) return;
        terrain_decal_grid_remove(hf, index);
        Decal from = *d;
        d->angle = theta;
        // The sine and cosine are stored beside the angle and must change with it.
        d->sin_angle = sinf(theta);
        d->cos_angle = cosf(theta);
        Decal to = *d;
        terrain_decal_grid_add(hf, index);
        editor_transform_decals(&from, &to, 1.0f);
    } else {
        float spacing = (float)editor_panel.decal_spacing.value;
        float dist = sqrtf(squared_distance(px, pz, d->x, d->z));
        // Here the mouse must also clear a point half a gap behind the decal. With spacing 2, size
        // 3 and angle 0 the gap is 6 and that point lies 3 towards -z: 7 units ahead places a
        // decal, while 7 units behind is just 4 from the point and does not.
        if (editor_panel.orientation.selected == ORIENT_FLOW2) {
            float qx = d->x - 0.5f * spacing * d->size * sinf(d->angle);
            float qz = d->z - 0.5f * spacing * d->size * cosf(d->angle);
            dist = fminf(dist, sqrtf(squared_distance(px, pz, qx, qz)));
        }
        if (dist > spacing * d->size) editor_place_decal(0);
    }
}

void editor_object_drag(void) {
    float px, pz;
    editor_mouse_world(&px, &pz);
    switch (editor.mode) {
    case MODE_GRADIENT_PLACEMENT:
        drag_gradient_end(px, pz);
        break;
    case MODE_GRADIENT_EDIT:
        drag_gradient_point(px, pz);
        break;
    case MODE_TIMING_GATE:
        drag_timing_gate(px, pz);
        break;
    case MODE_BILLBOARDS:
        drag_billboard_row(px, pz);
        break;
    case MODE_STATUES:
        drag_statue(px, pz);
        break;
    case MODE_TILEMAP_EDIT:
        drag_tile_stroke(px, pz);
        break;
    case MODE_DECALS:
        drag_decal(px, pz);
        break;
    default:
        break;
    }
}
