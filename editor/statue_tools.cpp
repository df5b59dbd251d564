// Statues mode: picking a statue or its heading handle, deleting the editable statue under the
// mouse and spacing a run of alike statues evenly.
#include <math.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// Picking leaves its result in editor.selected_statue and editor.drag_handle, and interpolation
// later starts from that selection, while deletion ignores it and tests the mouse against the list
// afresh. Both editing functions return at once while the heightfield's edit_lock is set, and both
// rebuild the statue grid once positions or list entries have changed. The distance test compares
// squares, so it needs no root, and a point exactly on the radius misses.
static int near_point(float px, float pz, float x, float z, float r) {
    return (px - x) * (px - x) + (pz - z) * (pz - z) < r * r;
}

void editor_pick_statue(void) {
    float px, pz;
    editor_mouse_world(&px, &pz);
    float k = editor_marker_scale(), r = 0.5f * k;
    // Every centre is tried before any heading handle, so a centre wins where the two overlap, and
    // the lowest index wins among centres.
    for (int32_t i = 0; i < statue_list.count; i++) {
        if (near_point(px, pz, statue_at(i)->x, statue_at(i)->z, r)) {
            editor.selected_statue = i;
            editor.drag_handle = 1;
            return;
        }
    }
    // The heading handle is the far ring of the statue's arrow.
    for (int32_t i = 0; i < statue_list.count; i++) {
        const Statue* s = statue_at(i);
        float hx = s->x - 4.0f * k * sinf(s->heading), hz = s->z - 4.0f * k * cosf(s->heading);
        if (near_point(px, pz, hx, hz, r)) {
            editor.selected_statue = i;
            editor.drag_handle = 2;
            return;
        }
    }
    editor.drag_handle = 0;
    editor.selected_statue = -1;
}

void editor_delete_statue(void) {
    if (editor.heightfield->edit_lock) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    float r = editor_pick_radius();
    for (int32_t i = first_editable_statue; i < statue_list.count; i++) {
        Statue* s = statue_at(i);
        if (!near_point(px, pz, s->x, s->z, r)) continue;
        // s points into the list, so the shape has to be freed before array_remove takes the
        // element away.
        mem_free(s->shape);
        s->shape = NULL;
        array_remove(&statue_list, i);
        statue_grid_rebuild();
        editor_mark_modified();
        return;
    }
}

void editor_interpolate_statues(void) {
    if (editor.heightfield->edit_lock) return;
    int32_t s = editor.selected_statue, c = statue_list.count;
    if (s < 0 || s > c - 3) return;
    const Statue* first = statue_at(s);
    // The whole tail of the list must match before anything moves, so a mismatch leaves each
    // position as it was.
    for (int32_t i = s + 1; i < c; i++) {
        const Statue* other = statue_at(i);
        if (other->model_name != first->model_name || other->texture_name != first->texture_name) {
            editor.status = "Bad match for interpolate!";
            return;
        }
    }
    const Statue* last = statue_at(c - 1);
    for (int32_t i = s + 1; i < c - 1; i++) {
        Statue* st = statue_at(i);
        // With five statues and number 1 selected, statues 2 and 3 get t = 1/3 and 2/3; the two
        // ends stay put.
        float t = (float)(i - s) / (float)(c - 1 - s);
        st->x = first->x + t * (last->x - first->x);
        st->z = first->z + t * (last->z - first->z);
        st->y = 0.0f;
        reseat_statue(st);
        editor_mark_modified();
    }
    statue_grid_rebuild();
}
