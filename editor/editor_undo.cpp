// Height edits become undo steps in a ring of eight snapshots of heights, shading and normals.
#include <string.h>

#include "editor/editor_internal.h"

// Treats the newest filled slot as the current terrain, so stepping back means reading the slot
// before it. A commit copies pending edits into the reference heights and into the slot at
// undo_next; an undo commits first, drops the newest slot and copies the one before it over the
// live terrain. The buffers are sized from the grid at editor_init, so the grid size must not
// change while they are in use.
static size_t sample_count(void) {
    size_t g = (size_t)editor.heightfield->grid_size;
    return g * g;
}

static void push_snapshot(void) {
    Heightfield* hf = editor.heightfield;
    EditorUndoSnapshot* slot = &editor.undo[editor.undo_next];
    size_t n = sample_count();
    memcpy(slot->heights, hf->heights, n * sizeof(float));
    if (hf->shading) memcpy(slot->shading, hf->shading, n * 3);
    if (hf->normal_map && slot->normal_map) memcpy(slot->normal_map, hf->normal_map, n * 3);
    // A full ring overwrites its oldest state and the depth stays at the slot count.
    editor.undo_next = (editor.undo_next + 1) % EDITOR_UNDO_SLOTS;
    if (editor.undo_depth < EDITOR_UNDO_SLOTS) editor.undo_depth++;
}

void editor_commit(void) {
    editor.status = "OK";
    if (!editor.dirty) return;
    editor.dirty = 0;
    memcpy(editor.reference_heights, editor.heightfield->heights, sample_count() * sizeof(float));
    push_snapshot();
}

void editor_undo(void) {
    // Pending edits first become a step of their own, so undo returns to the state before them.
    editor_commit();
    // The last remaining slot is the current state itself, with nothing older to return to.
    if (editor.undo_depth <= 1) {
        editor.status = "No more undo levels!";
        return;
    }
    // Adding the slot count keeps the index from going negative. With undo_next 3 and depth 3,
    // undo_next becomes 2 and slot 1 is restored.
    editor.undo_next = (editor.undo_next + EDITOR_UNDO_SLOTS - 1) % EDITOR_UNDO_SLOTS;
    editor.undo_depth--;
    const EditorUndoSnapshot* slot =
        &editor.undo[(editor.undo_next + EDITOR_UNDO_SLOTS - 1) % EDITOR_UNDO_SLOTS];
    Heightfield* hf = editor.heightfield;
    size_t n = sample_count();
    editor.dirty = 0;
    // The next stroke measures from the reference, so it has to go back together with the heights.
    memcpy(editor.reference_heights, slot->heights, n * sizeof(float));
    memcpy(hf->heights, slot->heights, n * sizeof(float));
    if (hf->shading) memcpy(hf->shading, slot->shading, n * 3);
    if (hf->normal_map && slot->normal_map) memcpy(hf->normal_map, slot->normal_map, n * 3);
    hf->height_revision++;
    terrain_invalidate_rect(hf, 0, 0, hf->grid_size, hf->grid_size);
    editor.status = "Undo!";
}
