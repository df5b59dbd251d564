// Once a tick in the editor view: hover, panning with the right button, the repeat of a held
// panel control and the stroke or drag of the current mode.
#include <math.h>

#include "editor/editor_internal.h"

void editor_update(void) {
    if (!editor.heightfield) return;
    editor_refresh_hover();
    if (editor.pan_active) {
        // The terrain follows the mouse.
        float k = editor_units_per_pixel();
        editor.view_x += (editor.pan_anchor_x - (float)mouse_x) * k;
        editor.view_z += (editor.pan_anchor_y - (float)mouse_y) * k;
        editor.pan_anchor_x = (float)mouse_x;
        editor.pan_anchor_y = (float)mouse_y;
    }
    if (editor.button_state == 0) return;
    if (editor.button_state & EDITOR_BUTTON_ON_CONTROL) {
        if (editor.button_state - EDITOR_BUTTON_ON_CONTROL == editor.hovered_control)
            editor_activate_control(UI_DRAG_KEY);
        return;
    }
    switch (editor.mode) {
    case MODE_RAISE:
    case MODE_LOWER:
    case MODE_SMOOTH:
    case MODE_SMUDGE:
    case MODE_GRADIENT_LINEAR_PAINT:
    case MODE_GRADIENT_LINEAR_ADD:
    case MODE_GRADIENT_RADIAL_PAINT:
    case MODE_GRADIENT_RADIAL_ADD:
        editor_brush_pass();
        break;
    case MODE_SNAP:
        editor_snap_pass();
        break;
    default:
        editor_object_drag();
        break;
    }
}
