// Decals mode: one current decal and a selected group. Picking, stamping copies, selecting,
// deleting and moving the group rigidly with the current decal; every insertion and deletion
// keeps the current index, the selection and the terrain's decal grid in step.
#include <math.h>
#include <stdlib.h>

#include "editor/editor_internal.h"

// Edits the heightfield's decal array in place. A decal is known by its index; the editor holds
// one current index, -1 for none, and a list of selected ones. Insertions and deletions renumber
// the decals behind them, so they go through insert_decal and delete_decal, which correct those
// indices and the grid; a pointer from decal_at does not outlast either. Stamping copies the
// current decal and the selected ones, then editor_transform_decals carries the selected copies
// along.
static Decal* decal_at(int32_t i) {
    return (Decal*)editor.heightfield->decals.data + i;
}

static int32_t decal_count(void) {
    return editor.heightfield->decals.data ? editor.heightfield->decals.count : 0;
}

static int current_valid(void) {
    return editor.current_decal >= 0 && editor.current_decal < decal_count();
}

static int alike(const Decal* a, const Decal* b) {
    return a->texture == b->texture && a->pixels == b->pixels;
}

// With Hide different, only decals of the current decal's picture take part.
static int takes_part(int32_t i) {
    if (editor_panel.hide_different.selected == 0) return 1;
    // With the filter on and no current decal there is no picture to compare, so nothing takes
    // part.
    return current_valid() && alike(decal_at(i), decal_at(editor.current_decal));
}

static int32_t* selection(void) {
    return (int32_t*)editor.selected_decals.data;
}

// Drops whole turns to reach -pi to pi: 4.0 becomes about -2.283. floorf rounds down for negative
// angles too, so -4.0 becomes about 2.283.
static float wrap_angle(float a) {
    const float pi = 3.1415927f, two_pi = 6.2831855f;
    if (a >= -pi && a <= pi) return a;
    float f = (a + pi) / two_pi;
    return (f - floorf(f)) * two_pi - pi;
}

// Sine and cosine are stored beside the angle and would go stale if it were changed alone.
static void set_angle(Decal* d, float angle) {
    d->angle = angle;
    d->sin_angle = sinf(angle);
    d->cos_angle = cosf(angle);
}

static void insert_decal(int32_t h, const Decal* decal) {
    Heightfield* hf = editor.heightfield;
    if (!array_append(&hf->decals, decal)) return;
    // Goes from the top down so that no record is overwritten before it is copied: inserting at 2
    // among 5 moves 4 to 5, 3 to 4 and 2 to 3. decal must not point into the array, as it is read
    // after this move.
    for (int32_t k = hf->decals.count - 1; k > h; k--) *decal_at(k) = *decal_at(k - 1);
    *decal_at(h) = *decal;
    if (editor.current_decal >= h) editor.current_decal++;
    for (int32_t k = 0; k < editor.selected_decals.count; k++)
        if (selection()[k] >= h) selection()[k]++;
    // The grid is renumbered before the new decal enters, or its own entry would be renumbered
    // too.
    terrain_decal_grid_shift(hf, h, 1);
    terrain_decal_grid_add(hf, h);
}

static void delete_decal(int32_t i) {
    Heightfield* hf = editor.heightfield;
    // The decal's own entry leaves the selection first, or the decrement below would turn it into
    // the decal before.
    for (int32_t k = 0; k < editor.selected_decals.count; k++) {
        if (selection()[k] == i) {
            array_remove(&editor.selected_decals, k);
            break;
        }
    }
    terrain_decal_grid_remove(hf, i);
    array_remove(&hf->decals, i);
    for (int32_t k = 0; k < editor.selected_decals.count; k++)
        if (selection()[k] >= i) selection()[k]--;
    terrain_decal_grid_shift(hf, i, -1);
    if (editor.current_decal > i)
        editor.current_decal--;
    else if (editor.current_decal == i)
        editor.current_decal = -1;
}

// For pictures A B B B C and n = 2, under current gives 1 and over current gives 4, the two ends
// of the run of equal pictures around n.
int32_t editor_decal_insert_index(int32_t n) {
    int32_t count = decal_count();
    switch (editor_panel.level.selected) {
    case LEVEL_TOP:
        return count;
    case LEVEL_UNDER_CURRENT: {
        int32_t i = n;
        while (i - 1 >= 0 && alike(decal_at(i - 1), decal_at(n))) i--;
        return i;
    }
    case LEVEL_OVER_CURRENT: {
        int32_t i = n + 1;
        while (i < count && alike(decal_at(i), decal_at(n))) i++;
        return i;
    }
    default:
        return 0;
    }
}

static float random_angle(void) {
    return (float)rand() * 0.00003051851f * 6.2831855f - 3.1415927f;
}

void editor_place_decal(int32_t step) {
    if (!current_valid()) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    const Decal q = *decal_at(editor.current_decal);
    // f keeps the old place and angle, from which the group's move is measured at the end.
    Decal t = q, f = q;
    float spacing = (float)editor_panel.decal_spacing.value;
    if (step == 0) {
        t.x = px;
        t.z = pz;
    } else {
        float dx = px - q.x, dz = pz - q.z;
        float length = sqrtf(dx * dx + dz * dz);
        // With the mouse on the decal there is no direction: the copy lies on it.
        if (length > 0.0f) {
            // With size 2, spacing 1.5 and the mouse 30, 40 away, the distance is 50 and the copy
            // lies 1.8, 2.4 from the current decal.
            t.x = q.x + spacing * q.size * dx / length;
            t.z = q.z + spacing * q.size * dz / length;
        }
    }
    float angle = q.angle;
    switch (editor_panel.orientation.selected) {
    case ORIENT_RANDOM:
        angle = random_angle();
        break;
    case ORIENT_FLOW:
        // A decal faces along minus sine, minus cosine of its angle, hence the signs: this one
        // faces from the current decal to the mouse.
        angle = atan2f(-(px - q.x), -(pz - q.z));
        break;
    case ORIENT_FLOW2: {
        // Chains decals end to end. The joint ax, az lies h ahead of the current decal, and the
        // copy faces from there to the mouse. With h 1, the current decal at 0, 0 with angle 0 and
        // the mouse at 5, -1, the joint is 0, -1; a step puts the copy at 1, -1, while step 0 puts
        // it at 4, -1, its front on the mouse.
        float h = spacing * q.size / 2.0f;
        float ax = q.x - h * sinf(q.angle), az = q.z - h * cosf(q.angle);
        angle = atan2f(-(px - ax), -(pz - az));
        if (step != 0) {
            t.x = ax - h * sinf(angle);
            t.z = az - h * cosf(angle);
        } else {
            t.x = px + h * sinf(angle);
            t.z = pz + h * cosf(angle);
        }
        break;
    }
    case ORIENT_UPHILL: {
        float n[3];
        terrain_normal_at(editor.heightfield, t.x, t.z, n);
        float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0f) {
            n[0] /= length;
            n[2] /= length;
        }
        // The normal leans downhill and a decal faces against its angle's sine and cosine, so it
        // faces uphill. A horizontal part under 1/32 counts as level ground.
        angle = n[0] * n[0] + n[2] * n[2] >= 0.0009765625f ? atan2f(n[0], n[2]) : random_angle();
        break;
    }
    default:
        break;
    }
    set_angle(&t, angle);
    int32_t at = editor_decal_insert_index(editor.current_decal);
    insert_decal(at, &t);
    editor.current_decal = at;
    for (int32_t k = 0; k < editor.selected_decals.count; k++) {
        // Read afresh each round, since earlier insertions may have raised it. The copy then
        // replaces its original in the selection, so the originals stay where they are.
        int32_t source = selection()[k];
        Decal copy = *decal_at(source);
        int32_t index = editor_decal_insert_index(source);
        insert_decal(index, &copy);
        selection()[k] = index;
    }
    editor_transform_decals(&f, &t, 1.0f);
}

// Each decal has two handles: its middle, and one 4 marker scales ahead in the direction it faces.
static int near_handle(const Decal* d, float px, float pz, float r, int heading) {
    float k = editor_marker_scale();
    float x = d->x, z = d->z;
    if (heading) {
        x -= 4.0f * k * sinf(d->angle);
        z -= 4.0f * k * cosf(d->angle);
    }
    return (x - px) * (x - px) + (z - pz) * (z - pz) < r * r;
}

void editor_pick_decal(void) {
    if (!editor.heightfield->decals.data) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    float r = editor_pick_radius();
    // Middles are tried for all decals before headings, so a middle wins where handles overlap.
    for (int heading = 0; heading < 2; heading++) {
        for (int32_t i = 0; i < decal_count(); i++) {
            if (!takes_part(i) || !near_handle(decal_at(i), px, pz, r, heading)) continue;
            // Picking the current decal again keeps the group, so it can be dragged along.
            if (i != editor.current_decal) editor.selected_decals.count = 0;
            editor.current_decal = i;
            editor.drag_handle = heading ? 2 : 1;
            return;
        }
    }
    editor.drag_handle = 0;
    editor_place_decal(0);
}

void editor_select_decals(int32_t toggle, float radius) {
    if (!editor.heightfield->decals.data) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    float r = fmaxf(radius, editor_pick_radius());
    for (int32_t i = 0; i < decal_count(); i++) {
        if (i == editor.current_decal || !takes_part(i)) continue;
        if (!near_handle(decal_at(i), px, pz, r, 0) && !near_handle(decal_at(i), px, pz, r, 1))
            continue;
        // An index already listed is not added twice; toggle takes it out instead.
        int32_t found = -1;
        for (int32_t k = 0; k < editor.selected_decals.count; k++)
            if (selection()[k] == i) found = k;
        if (found < 0)
            array_append(&editor.selected_decals, &i);
        else if (toggle)
            array_remove(&editor.selected_decals, found);
    }
}

void editor_delete_decals(float radius) {
    if (!editor.heightfield->decals.data) return;
    editor_mark_modified();
    float px, pz;
    editor_mouse_world(&px, &pz);
    float r = radius != 0.0f ? radius : editor_pick_radius();
    // Copied now, because the record may be deleted below and its picture is needed afterwards.
    int have_old = current_valid();
    Decal old = have_old ? *decal_at(editor.current_decal) : Decal{};
    // After a deletion the next decal slides into i, so i stays.
    for (int32_t i = 0; i < decal_count();) {
        const Decal* d = decal_at(i);
        if (takes_part(i) && (d->x - px) * (d->x - px) + (d->z - pz) * (d->z - pz) < r * r)
            delete_decal(i);
        else
            i++;
    }
    if (editor.current_decal != -1) return;
    // The current role goes to the last decal left of the same picture.
    editor.selected_decals.count = 0;
    for (int32_t i = 0; i < decal_count(); i++)
        if (have_old && alike(decal_at(i), &old)) editor.current_decal = i;
}

// Turns and scales the group about from and sets it down about to; decal sizes stay. With a
// quarter turn and scale 2, a decal at 1, 0 from the start ends at 0, -2 from the target. from and
// to are read every round, so they must not point at selected decals.
void editor_transform_decals(const Decal* from, const Decal* to, float scale) {
    Heightfield* hf = editor.heightfield;
    if (!hf->decals.data) return;
    editor_mark_modified();
    float turn = to->angle - from->angle;
    float c = cosf(turn), s = sinf(turn);
    for (int32_t k = 0; k < editor.selected_decals.count; k++) {
        int32_t i = selection()[k];
        if (i < 0 || i >= decal_count()) continue;
        Decal* d = decal_at(i);
        // Leaves the grid before its position changes and enters again afterwards, so the grid
        // follows the move.
        terrain_decal_grid_remove(hf, i);
        float dx = d->x - from->x, dz = d->z - from->z;
        d->x = to->x + scale * (c * dx + s * dz);
        d->z = to->z + scale * (-s * dx + c * dz);
        set_angle(d, wrap_angle(to->angle + (d->angle - from->angle)));
        terrain_decal_grid_add(hf, i);
    }
}
