// The editor's one state record: set up for a loaded terrain, let go before the track is freed.
#include <string.h>

#include "editor/editor_internal.h"

EditorState editor;

int editor_mode_is_lockable(EditorMode mode) {
    return (mode >= MODE_RAISE && mode <= MODE_SMUDGE) ||
           (mode >= MODE_GRADIENT_LINEAR_PAINT && mode <= MODE_GRADIENT_EDIT) ||
           mode == MODE_TILEMAP_EDIT;
}

void editor_mark_modified(void) {
    if (editor.heightfield) editor.heightfield->modified = 3;
}

// The leading plain tile types: each one's transition names itself on both sides. The Tile
// control paints only those.
static int32_t count_plain_tiles(const Heightfield* hf) {
    int32_t k = 0;
    while (k < hf->tile_count && k < TERRAIN_MAX_TILES) {
        int32_t code = hf->tile_transition[k];
        if (((code >> 8) & 0xff) != k || ((code >> 16) & 0xff) != k) break;
        k++;
    }
    return k;
}

void editor_init(KoblWindow* window, Heightfield* heightfield) {
    editor.button_state = 0;
    editor.pan_active = 0;
    editor.stroke_ticks = 0;
    editor.window = window;
    editor.heightfield = heightfield;
    editor.lock_x = -1.0f;
    editor.lock_z = -1.0f;
    editor.view_x = heightfield->field_size / 2.0f;
    editor.view_z = heightfield->field_size / 2.0f;
    editor.mode = MODE_RAISE;
    editor.selected_gate = -1;
    editor.selected_point = -1;
    editor.selected_gradient = -1;
    editor.selected_billboard = 0;
    editor.last_billboard = -1;
    editor.selected_statue = 0;
    editor.current_decal = 0;
    array_init(&editor.gradients, sizeof(EditorGradient));
    array_init(&editor.selected_decals, sizeof(int32_t));

    uint32_t g = (uint32_t)heightfield->grid_size;
    uint32_t samples = g * g;
    for (EditorUndoSnapshot& slot : editor.undo) {
        slot.normal_map = heightfield->normal_map ? (uint8_t*)xmalloc(samples * 3) : NULL;
        slot.shading = (uint8_t*)xmalloc(samples * 3);
        slot.heights = (float*)xmalloc(samples * (uint32_t)sizeof(float));
    }
    editor.reference_heights = (float*)xmalloc(samples * (uint32_t)sizeof(float));
    editor.undo_next = 0;
    editor.undo_depth = 0;

    // Slot 0 holds the terrain as loaded.
    editor.dirty = 1;
    editor_commit();

    int32_t plain = count_plain_tiles(heightfield);
    editor_panel.tile.max = plain > 0 ? plain - 1 : 0;

    editor_read_edinfo();
    editor.status = "OK";
    heightfield->modified = 0;
}

void editor_free(void) {
    mem_free(editor.reference_heights);
    editor.reference_heights = NULL;
    for (EditorUndoSnapshot& slot : editor.undo) {
        mem_free(slot.shading);
        if (slot.normal_map) mem_free(slot.normal_map);
        mem_free(slot.heights);
        slot.shading = NULL;
        slot.normal_map = NULL;
        slot.heights = NULL;
    }
    editor_free_gradients();
    array_free(&editor.selected_decals);
    // Until the next track loads there is nothing to edit: events and ticks are ignored.
    editor.heightfield = NULL;
}
