// The control panel's 40 widgets, their hit-test list and what each control does when the
// mouse is over it.
#include <stddef.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// Holds the editor's settings as widgets and turns a key over the panel into an action. A
// control's id ties everything together: it is the control's place in the rectangle list, its case
// in editor_control_rect and its case in editor_activate_control. Hit-testing the list gives the
// hovered id, which stays in the editor state until the mouse moves. The activation then passes
// the key to that widget and, where needed, applies the result to the selected object. A new
// control therefore has to be added to the enum, the panel record, its initialiser, the switch and
// the list, at the same position in the order.
static const char* submode_entries[] = {"Assign", "Raise Only", "Lower Only"};
static const char* segment_entries[] = {"Line", "Curve"};
static const char* no_yes_entries[] = {"No", "Yes"};
static const char* orientation_entries[] = {"Copy", "Random", "Flow", "Flow2", "Uphill"};
static const char* level_entries[] = {"Top", "Under Current", "Over Current", "Bottom"};

// Widgets start with this rectangle and no layout; real positions can be written later through the
// pointer from editor_control_rect.
#define HIDDEN                                                                                     \
    { -1, -1, -1, -1 }
#define BUTTON(label)                                                                              \
    { label, HIDDEN }
// The count comes from the array's size, so entries must be a real array and not a pointer:
// segment_entries gives 2.
#define CHOICE(label, entries, selected)                                                           \
    { label, entries, sizeof entries / sizeof *entries, selected, HIDDEN }
// The arguments run value, step, minimum, maximum: Zoom starts at 1, moves by 0.125 and ranges
// from -3 to 8.
#define NUMBER(label, value, step, min, max)                                                       \
    { label, value, step, min, max, HIDDEN, 0, 0 }

// The values are matched to the fields by position, so their order must follow EditorPanel, and
// the mode buttons must follow EditorMode. Of the two numbers labelled "Spacing", the first
// belongs to the billboards and the second to the decals.
EditorPanel editor_panel = {
    {BUTTON("Raise"), BUTTON("Lower"), BUTTON("Smooth"), BUTTON("Smudge"), BUTTON("Snap"),
     BUTTON("Gradient Linear Paint"), BUTTON("Gradient Linear Add"),
     BUTTON("Gradient Radial Paint"), BUTTON("Gradient Radial Add"), BUTTON("Gradient Placement"),
     BUTTON("Gradient Edit"), BUTTON("Timing Gate"), BUTTON("Billboards"), BUTTON("Statues"),
     BUTTON("Tilemap Edit"), BUTTON("Decals")},
    CHOICE("SubMode", submode_entries, 0),
    BUTTON("Save"),
    NUMBER("Zoom", 1.0, 0.125, -3.0, 8.0),
    NUMBER("Strength", 3.0, 0.25, -5.0, 5.0),
    NUMBER("Focus", 0.5, 0.03125, 0.0, 1.0),
    NUMBER("Radius", 64.0, 1.0, 1.0, 128.0),
    NUMBER("Spacing", 1.0, 0.25, 0.25, 1000.0),
    NUMBER("Height", 0.0, 0.25, -50.0, 50.0),
    BUTTON("New Gradient"),
    BUTTON("Copy Gradient"),
    CHOICE("Segment Type", segment_entries, 0),
    NUMBER("Granularity", 0.0, 0.0625, 0.0, 1.0),
    BUTTON("Set From Terrain"),
    BUTTON("Flatten"),
    BUTTON("Set AI Switch Point"),
    BUTTON("Clear AI Switch Point"),
    NUMBER("Tile", 0.0, 1.0, 0.0, 255.0),
    CHOICE("Show Collidable", no_yes_entries, 0),
    BUTTON("Snap to Gradient"),
    NUMBER("Spacing", 0.75, 0.0625, 0.25, 4.0),
    CHOICE("Orientation", orientation_entries, ORIENT_FLOW),
    CHOICE("Hide different", no_yes_entries, 0),
    CHOICE("Level", level_entries, LEVEL_OVER_CURRENT),
    BUTTON("dummy"),
};

// The pointer is writable and leads into editor_panel itself, so a rectangle changed through it is
// the one the hit test sees.
UiRect* editor_control_rect(int32_t id) {
    EditorPanel* p = &editor_panel;
    // The mode buttons take ids 0 to 15 and sit in an array, so the id is the index; the named
    // controls follow from 16.
    if (id >= 0 && id < EDITOR_MODE_COUNT) return &p->modes[id].rect;
    switch (id) {
    case CONTROL_SUBMODE:
        return &p->submode.rect;
    case CONTROL_SAVE:
        return &p->save.rect;
    case CONTROL_ZOOM:
        return &p->zoom.rect;
    case CONTROL_STRENGTH:
        return &p->strength.rect;
    case CONTROL_FOCUS:
        return &p->focus.rect;
    case CONTROL_RADIUS:
        return &p->radius.rect;
    case CONTROL_BILLBOARD_SPACING:
        return &p->billboard_spacing.rect;
    case CONTROL_BILLBOARD_HEIGHT:
        return &p->billboard_height.rect;
    case CONTROL_NEW_GRADIENT:
        return &p->new_gradient.rect;
    case CONTROL_COPY_GRADIENT:
        return &p->copy_gradient.rect;
    case CONTROL_SEGMENT_TYPE:
        return &p->segment_type.rect;
    case CONTROL_GRANULARITY:
        return &p->granularity.rect;
    case CONTROL_SET_FROM_TERRAIN:
        return &p->set_from_terrain.rect;
    case CONTROL_FLATTEN:
        return &p->flatten.rect;
    case CONTROL_SET_AI_SWITCH:
        return &p->set_ai_switch.rect;
    case CONTROL_CLEAR_AI_SWITCH:
        return &p->clear_ai_switch.rect;
    case CONTROL_TILE:
        return &p->tile.rect;
    case CONTROL_SHOW_COLLIDABLE:
        return &p->show_collidable.rect;
    case CONTROL_SNAP_TO_GRADIENT:
        return &p->snap_to_gradient.rect;
    case CONTROL_DECAL_SPACING:
        return &p->decal_spacing.rect;
    case CONTROL_ORIENTATION:
        return &p->orientation.rect;
    case CONTROL_HIDE_DIFFERENT:
        return &p->hide_different.rect;
    case CONTROL_LEVEL:
        return &p->level.rect;
    case CONTROL_DUMMY:
        return &p->dummy.rect;
    // Negative ids and those from 40 up have no rectangle, so a caller that is not sure of its id
    // must check for NULL.
    default:
        return NULL;
    }
}

#define R(field) &editor_panel.field.rect
// The position in this list is the control id: 16 mode buttons fill 0 to 15, submode is 16 and
// zoom is 18. Swapping two entries would make a click act on the wrong control. The list stores
// addresses, so later layout changes show up without touching it, and the extra last place holds
// the NULL that ends the search.
const UiRect* editor_panel_rects[EDITOR_CONTROL_COUNT + 1] = {R(modes[0]),
                                                              R(modes[1]),
                                                              R(modes[2]),
                                                              R(modes[3]),
                                                              R(modes[4]),
                                                              R(modes[5]),
                                                              R(modes[6]),
                                                              R(modes[7]),
                                                              R(modes[8]),
                                                              R(modes[9]),
                                                              R(modes[10]),
                                                              R(modes[11]),
                                                              R(modes[12]),
                                                              R(modes[13]),
                                                              R(modes[14]),
                                                              R(modes[15]),
                                                              R(submode),
                                                              R(save),
                                                              R(zoom),
                                                              R(strength),
                                                              R(focus),
                                                              R(radius),
                                                              R(billboard_spacing),
                                                              R(billboard_height),
                                                              R(new_gradient),
                                                              R(copy_gradient),
                                                              R(segment_type),
                                                              R(granularity),
                                                              R(set_from_terrain),
                                                              R(flatten),
                                                              R(set_ai_switch),
                                                              R(clear_ai_switch),
                                                              R(tile),
                                                              R(show_collidable),
                                                              R(snap_to_gradient),
                                                              R(decal_spacing),
                                                              R(orientation),
                                                              R(hide_different),
                                                              R(level),
                                                              R(dummy),
                                                              NULL};

// Compares the mouse with the position of the last test and keeps the old result when both
// coordinates match. Calling it for every event is therefore cheap, but rectangles that change
// under a resting mouse do not alter the hover; a new test then needs a different last_mouse_x or
// last_mouse_y.
void editor_refresh_hover(void) {
    if (mouse_x == editor.last_mouse_x && mouse_y == editor.last_mouse_y) return;
    editor.last_mouse_x = mouse_x;
    editor.last_mouse_y = mouse_y;
    // The index found is used directly as the control id, -1 when the mouse is over none.
    editor.hovered_control = ui_hovered_index(editor_panel_rects);
}

// The Height control places the selected billboard at its value above the ground.
static void apply_billboard_height(void) {
    int32_t i = editor.selected_billboard;
    // The selection is a plain index that can be -1 or lie past the end of the list, so it is
    // checked before use.
    if (i < 0 || i >= billboard_list.count) return;
    Billboard* b = billboard_at(i);
    // The offset is stored next to the resulting height: over ground at 12, a value of 3.5 gives
    // offset 3.5 and y 15.5.
    b->offset = (float)editor_panel.billboard_height.value;
    b->y = editor_terrain_height(editor.heightfield, b->x, b->z) + b->offset;
    editor_mark_modified();
}

// Writes the choice to the selected point, whose type shapes the segment after it. The choice's
// index is stored as it is, so segment_entries must keep the order of SEGMENT_LINE (0) and
// SEGMENT_CURVE (1).
static void apply_segment_type(void) {
    EditorGradient* g = editor_selected_gradient();
    // Needs both a selected gradient and a point inside its list; the point index alone may be
    // left from a longer profile.
    if (!g || editor.selected_point < 0 || editor.selected_point >= g->points.count) return;
    *gradient_segment_type(g, editor.selected_point) = (uint8_t)editor_panel.segment_type.selected;
    editor_mark_modified();
}

// A timing entry of a gate starts a riding-line section; a pass-through entry does not.
static void set_switch_point(int on) {
    editor_mark_modified();
    int32_t gate = editor.selected_gate;
    // The first lap's entries and the normal lap's are counted together, so every occurrence of
    // the gate in either is converted.
    int32_t count = first_lap_entry_count + normal_lap_entry_count;
    // With gate 3 selected, switching on turns each 3 + PASS_THROUGH_ENTRY into 3, and switching
    // off does the reverse. Entries already in the wanted form match neither test, so repeating
    // the action changes nothing. A NULL sequence ends the loop at once.
    for (int32_t i = 0; i < count && gate_sequence; i++) {
        if (on && gate_sequence[i] == gate + PASS_THROUGH_ENTRY)
            gate_sequence[i] = gate;
        else if (!on && gate_sequence[i] == gate)
            gate_sequence[i] = gate + PASS_THROUGH_ENTRY;
    }
}

// Acts on the stored hover, so editor_refresh_hover has to run first, as editor_handle_key does.
// Numbers and choices receive every key and interpret it themselves; buttons act only when
// ui_button_pressed accepts the key.
void editor_activate_control(KoblEventCode key) {
    int32_t id = editor.hovered_control;
    EditorPanel* p = &editor_panel;
    if (id >= 0 && id < EDITOR_MODE_COUNT) {
        if (!ui_button_pressed(&p->modes[id], key)) return;
        // Pending heights become an undo step before the tool changes. A click on the mode already
        // active leaves them pending.
        if (id != editor.mode) editor_commit();
        // A mode button's id is the EditorMode value itself: Snap is control 4 and MODE_SNAP is 4.
        editor.mode = id;
        return;
    }
    switch (id) {
    // This choice and the next four only store a setting, with no selected object to update.
    case CONTROL_SUBMODE:
        ui_choice_key(&p->submode, key);
        break;
    case CONTROL_SHOW_COLLIDABLE:
        ui_choice_key(&p->show_collidable, key);
        break;
    case CONTROL_ORIENTATION:
        ui_choice_key(&p->orientation, key);
        break;
    case CONTROL_HIDE_DIFFERENT:
        ui_choice_key(&p->hide_different, key);
        break;
    case CONTROL_LEVEL:
        ui_choice_key(&p->level, key);
        break;
    case CONTROL_SAVE:
        if (ui_button_pressed(&p->save, key)) editor_save();
        break;
    case CONTROL_ZOOM:
        ui_number_key(&p->zoom, key);
        break;
    case CONTROL_STRENGTH:
        ui_number_key(&p->strength, key);
        break;
    case CONTROL_FOCUS:
        ui_number_key(&p->focus, key);
        break;
    case CONTROL_RADIUS:
        ui_number_key(&p->radius, key);
        break;
    case CONTROL_BILLBOARD_SPACING:
        ui_number_key(&p->billboard_spacing, key);
        break;
    case CONTROL_GRANULARITY:
        ui_number_key(&p->granularity, key);
        break;
    case CONTROL_TILE:
        ui_number_key(&p->tile, key);
        break;
    case CONTROL_DECAL_SPACING:
        ui_number_key(&p->decal_spacing, key);
        break;
    case CONTROL_BILLBOARD_HEIGHT:
        ui_number_key(&p->billboard_height, key);
        // Has to follow the key, because it reads the value the key has just set. It runs whatever
        // the key did, so the selected billboard takes the panel's height even when the number
        // stayed the same.
        apply_billboard_height();
        break;
    case CONTROL_NEW_GRADIENT:
        if (ui_button_pressed(&p->new_gradient, key)) editor_new_gradient();
        break;
    case CONTROL_COPY_GRADIENT:
        if (ui_button_pressed(&p->copy_gradient, key)) editor_copy_gradient();
        break;
    case CONTROL_SEGMENT_TYPE:
        ui_choice_key(&p->segment_type, key);
        // Applied after the key for the same reason: the selected point receives the choice as it
        // now stands.
        apply_segment_type();
        break;
    case CONTROL_SET_FROM_TERRAIN:
        if (ui_button_pressed(&p->set_from_terrain, key)) editor_set_gradient_from_terrain();
        break;
    case CONTROL_FLATTEN:
        if (ui_button_pressed(&p->flatten, key)) editor_flatten_gradient();
        break;
    case CONTROL_SET_AI_SWITCH:
        // Both switch buttons share one function; 1 makes the selected gate's entries timing
        // entries, and 0 below makes them pass-through.
        if (ui_button_pressed(&p->set_ai_switch, key)) set_switch_point(1);
        break;
    case CONTROL_CLEAR_AI_SWITCH:
        if (ui_button_pressed(&p->clear_ai_switch, key)) set_switch_point(0);
        break;
    case CONTROL_SNAP_TO_GRADIENT:
        // The snap is refused while the terrain's edit_lock is set. The heightfield is read
        // without a NULL check, which relies on editor_handle_key turning events away until a
        // terrain is loaded.
        if (ui_button_pressed(&p->snap_to_gradient, key) && !editor.heightfield->edit_lock)
            editor_snap_statue_to_gradient();
        break;
    // Reached by the dummy button and by -1, when no control is hovered; neither does anything.
    default:
        break;
    }
}
