// Every key and mouse-button event of the editor view: panel clicks, panning, zoom, the
// shortcut keys, the start and end of strokes and the keys of the object modes.
#include <ctype.h>
#include <stdio.h>

#include "editor/editor_internal.h"

// Routes each event to the first taker: the left button, the right button, the control under the
// mouse, the view-moving keys, the shortcuts and last the keys of the current mode. A left press
// in the world sets button_state to 1 and starts the tool's action; the release finishes it only
// if that state is still 1. Height edits gather as pending until editor_commit makes them an undo
// step, so strokes and mode changes call it at their borders. The hover must be refreshed before
// routing, since it decides whether a press belongs to the panel or the world.
static void press_in_world(void) {
    switch (editor.mode) {
    case MODE_RAISE:
    case MODE_LOWER:
    case MODE_SMOOTH:
    case MODE_SNAP:
        // Closes edits still pending from before, so they do not join this stroke's undo step, and
        // the stroke starts with the reference heights up to date.
        editor_commit();
        break;
    case MODE_SMUDGE:
        // The smudge needs the world point where the drag began.
        editor_mouse_world(&editor.smudge_anchor_x, &editor.smudge_anchor_z);
        editor_commit();
        break;
    case MODE_GRADIENT_PLACEMENT:
        editor_pick_gradient_end();
        break;
    case MODE_GRADIENT_EDIT:
        editor_pick_gradient_point();
        break;
    case MODE_TIMING_GATE:
        editor_pick_timing_gate();
        break;
    case MODE_BILLBOARDS:
        editor_pick_billboard();
        break;
    case MODE_STATUES:
        editor_pick_statue();
        break;
    case MODE_DECALS:
        editor_pick_decal();
        break;
    default:
        break; // the gradient paint modes and tile painting start on the first tick
    }
}

static void release_in_world(void) {
    if (editor_mode_is_lockable(editor.mode)) {
        editor.lock_x = -1.0f;
        editor.lock_z = -1.0f;
    }
    // Each brush stroke is one undo step; gradient paint strokes stay pending.
    if (editor.mode >= MODE_RAISE && editor.mode <= MODE_SNAP) editor_commit();
    // Only a drag that held a handle counts. A profile with a third point or a height other than 0
    // is not flat and stays untouched.
    if (editor.mode == MODE_GRADIENT_PLACEMENT && editor.drag_handle != 0) {
        EditorGradient* g = editor_selected_gradient();
        if (g && gradient_is_flat(g)) editor_flatten_gradient();
    }
}

// Adds delta and clamps to the control's range: a strength of 4.9 plus 0.25 gives 5.15 and is
// stored as 5.0.
static void step_number(UiNumber* number, double delta) {
    double v = number->value + delta;
    if (v > number->max) v = number->max;
    if (v < number->min) v = number->min;
    number->value = v;
}

// Returns 1 for each key it knows, even when the mode gives it nothing to do, as with 'i' outside
// the statue mode; such keys do not reach mode_key.
static int shortcut_key(KoblEventCode key) {
    UiNumber* zoom = &editor_panel.zoom;
    switch (key) {
    case '=':
        zoom->value += 0.5;
        return 1; // beyond the control's maximum on purpose
    case '-': {
        double v = zoom->value - 0.5;
        // The higher of the control's minimum and -3 is the limit: from -2.75 a step would give
        // -3.25, so -3 is stored.
        double floor_value = zoom->min > -3.0 ? zoom->min : -3.0;
        zoom->value = v > floor_value ? v : floor_value;
        return 1;
    }
    case ']':
        step_number(&editor_panel.strength, editor_panel.strength.step);
        return 1;
    case '[':
        step_number(&editor_panel.strength, -editor_panel.strength.step);
        return 1;
    case 'i':
        if (editor.mode == MODE_STATUES) editor_interpolate_statues();
        return 1;
    case 'l':
        if (!editor_mode_is_lockable(editor.mode)) return 1;
        // A negative lock_x means no locked point, so the same key sets the lock and clears it.
        if (editor.lock_x < 0.0f) {
            editor_mouse_world(&editor.lock_x, &editor.lock_z);
        } else {
            editor.lock_x = -1.0f;
            editor.lock_z = -1.0f;
        }
        return 1;
    case 's':
        editor_save();
        return 1;
    case 'p':
        editor_export_pov();
        editor.status = "Pov!";
        return 1;
    case 'u':
        // Gradient paint strokes are not committed on release; this key turns what they left
        // pending into an undo step.
        editor_commit();
        return 1;
    // 8 is the ASCII backspace.
    case 8:
        editor_undo();
        return 1;
    case 'f':
        editor_flatten_gradient();
        return 1;
    default:
        break;
    }
    if (key >= '1' && key <= '9') {
        static const EditorMode digit_modes[9] = {MODE_SMOOTH,
                                                  MODE_SNAP,
                                                  MODE_GRADIENT_LINEAR_PAINT,
                                                  MODE_GRADIENT_LINEAR_ADD,
                                                  MODE_GRADIENT_RADIAL_PAINT,
                                                  MODE_GRADIENT_RADIAL_ADD,
                                                  MODE_GRADIENT_PLACEMENT,
                                                  MODE_GRADIENT_EDIT,
                                                  MODE_TIMING_GATE};
        // '1' is index 0, so '4' picks entry 3, MODE_GRADIENT_LINEAR_ADD.
        EditorMode mode = digit_modes[key - '1'];
        // Keeps the heights edited with two tools out of one undo step.
        if (mode != editor.mode) editor_commit();
        editor.mode = mode;
        return 1;
    }
    return 0;
}

// 0x7f is ASCII delete.
static int is_delete_key(KoblEventCode key) {
    return key == 0x7f || key == 'x';
}

static int mode_key(KoblEventCode key) {
    switch (editor.mode) {
    case MODE_BILLBOARDS:
        if (!is_delete_key(key)) return 0;
        editor_delete_billboard();
        return 1;
    case MODE_STATUES:
        if (is_delete_key(key)) {
            editor_delete_statue();
            return 1;
        }
        if (key != 'd') return 0;
        editor_copy_statue();
        return 1;
    case MODE_DECALS: {
        // The radius control counts pixels, the decal calls take world units: 64 pixels at 0.5
        // units each make a brush of 32.
        float brush = (float)editor_panel.radius.value * editor_units_per_pixel();
        // The lower-case keys pass radius 0, 'X' and 'M' the brush radius.
        if (is_delete_key(key))
            editor_delete_decals(0.0f);
        else if (key == 'X')
            editor_delete_decals(brush);
        else if (key == 'd')
            editor_place_decal(1);
        else if (key == 'm')
            editor_select_decals(1, 0.0f);
        else if (key == 'M')
            editor_select_decals(0, brush);
        else if (key == '{' || key == '}') {
            editor_mark_modified();
            const Heightfield* hf = editor.heightfield;
            if (hf->decals.data && editor.current_decal >= 0 &&
                editor.current_decal < hf->decals.count) {
                // A copy, so that the arguments do not point into the decal list the call works
                // on. The same decal as from and to leaves the scale as the only change.
                Decal copy = ((const Decal*)hf->decals.data)[editor.current_decal];
                // The factors are 15/16 and 16/15, so one key undoes the other up to rounding.
                editor_transform_decals(&copy, &copy, key == '{' ? 0.9375f : 1.0666667f);
            }
        } else {
            return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

int editor_handle_key(uint32_t key, int pressed) {
    // Tab, and every event while no terrain is loaded, is left to the caller.
    if (key == 9 || !editor.heightfield) return 0;
    // isprint is defined only for byte values and EOF, so larger key codes must not reach it.
    if (pressed && key < 256) {
        if (isprint((int)key))
            snprintf(editor.status_buffer, sizeof editor.status_buffer, "Pressed 0x%02x ('%c')",
                     key, (int)key);
        else
            snprintf(editor.status_buffer, sizeof editor.status_buffer, "Pressed 0x%02x", key);
        editor.status = editor.status_buffer;
    }
    editor_refresh_hover();
    if (key == menu_key_codes.cursor_left) {
        if (pressed) {
            editor.stroke_ticks = 0;
            if (editor.hovered_control >= 0) {
                // The offset keeps a panel press distinct from the world state 1: Save, id 17,
                // gives 0x10011.
                editor.button_state = EDITOR_BUTTON_ON_CONTROL + editor.hovered_control;
                editor_activate_control(key);
                return 0;
            }
            editor.button_state = 1;
            press_in_world();
            return 1;
        }
        // A press that began on the panel has no stroke to finish, wherever the button is let go.
        if (editor.button_state == 1) release_in_world();
        editor.button_state = 0;
        return 1;
    }
    if (key == menu_key_codes.cursor_right) {
        editor.pan_active = pressed ? 1 : 0;
        if (pressed) {
            editor.pan_anchor_x = (float)mouse_x;
            editor.pan_anchor_y = (float)mouse_y;
        }
        return 1;
    }
    // Over a control the keys belong to it, so no shortcut works there; releases are swallowed as
    // well.
    if (editor.hovered_control >= 0) {
        if (pressed) editor_activate_control(key);
        return 1;
    }
    if (key == menu_key_codes.left || key == menu_key_codes.right || key == menu_key_codes.up ||
        key == menu_key_codes.down) {
        if (!pressed) return 1;
        // Moves by a quarter of the visible height, so the step follows the zoom: 200 units in
        // view move by 50.
        float quarter = editor_visible_height() / 4.0f;
        if (key == menu_key_codes.left)
            editor.view_x -= quarter;
        else if (key == menu_key_codes.right)
            editor.view_x += quarter;
        else if (key == menu_key_codes.up)
            editor.view_z -= quarter;
        else
            editor.view_z += quarter;
        return 1;
    }
    if (!pressed) return 0;
    if (key < 256 && shortcut_key(key)) return 1;
    if (key < 256 && mode_key(key)) return 1;
    return 0;
}
