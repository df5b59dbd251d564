// The control panel down the left edge: the mode buttons, the common settings, the group of the
// current mode and the two status lines. Each drawn control records the rectangle the mouse is
// tested against; the groups of other modes are hidden.
#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// Draws the editor's panel from top to bottom in units of which 64 fill the window's height.
// editor_draw_panel sets up the transform and background, then the row helpers step a shared pen
// down and draw one control or label at a time. The pen carries the same position in a form that
// converts to pixels, so the rectangles used for the mouse match what is drawn. Groups of modes
// other than the current one have their rectangles cleared, which keeps places from an earlier
// frame from catching the mouse.
static const float PANEL_UNITS = 64.0f;
static const float control_width = 20.0f;
static const float label_text[4] = {0.9f, 0.9f, 0.9f, 1.0f};
static const float label_box[4] = {0.0f, 0.0f, 0.0f, 0.25f};

// The origin is in panel units and the scale in pixels per unit. The y scale is negative because
// rows go down towards negative y while window pixels count downwards as positive.
struct PanelPen {
    float origin[2];
    float scale[2];
};

static void next_row(PanelPen* pen, float step = 1.5f) {
    ui_translate(pen->origin, 0.0f, -step);
}

static int highlighted(int32_t id) {
    return id == editor.hovered_control;
}

// A button is lit when the mouse is over it or when the caller marks it selected, as for the
// current mode.
static void button_row(PanelPen* pen, UiButton* button, int32_t id, int selected = 0) {
    next_row(pen);
    ui_draw_button(button, selected || highlighted(id), pen->origin, pen->scale, control_width,
                   0.0f);
}

static void choice_row(PanelPen* pen, UiChoice* choice, int32_t id) {
    next_row(pen);
    ui_draw_choice(choice, highlighted(id), pen->origin, pen->scale, control_width, 0.0f, 0.5f);
}

static void number_row(PanelPen* pen, UiNumber* number, int32_t id) {
    next_row(pen);
    ui_draw_number(number, highlighted(id), pen->origin, pen->scale, control_width, 0.0f, 0.5f);
}

// A label takes no pen position or control id: it is drawn at the current transform and cannot be
// hovered.
static void label_row(PanelPen* pen, const char* text) {
    next_row(pen);
    ui_draw_label(text, label_text, label_box, control_width, 0.0f);
}

// Both ends are included, so the control ids of a group must stay consecutive, with no other
// group's id between them.
static void hide(int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; id++) ui_clear_rect(editor_control_rect(id));
}

static const char* switch_point_text(void) {
    int32_t timing = 0, passing = 0;
    // Without a gate sequence nothing is counted and the gate is reported as not referenced.
    int32_t count = gate_sequence ? first_lap_entry_count + normal_lap_entry_count : 0;
    for (int32_t i = 0; i < count; i++) {
        // A gate can appear in the sequence as its plain index or with PASS_THROUGH_ENTRY added.
        // If gate 3 appears once in either form the text is Mixed; one form alone gives Yes for
        // plain and No for pass-through.
        timing += gate_sequence[i] == editor.selected_gate;
        passing += gate_sequence[i] == editor.selected_gate + PASS_THROUGH_ENTRY;
    }
    if (timing && passing) return "Switch Point: Mixed";
    if (passing) return "Switch Point: No";
    if (timing) return "Switch Point: Yes";
    return "Gate not referenced";
}

static void draw_mode_groups(PanelPen* pen) {
    EditorPanel* p = &editor_panel;
    char text[128];
    EditorMode mode = editor.mode;
    if (mode == MODE_BILLBOARDS) {
        number_row(pen, &p->billboard_spacing, CONTROL_BILLBOARD_SPACING);
        number_row(pen, &p->billboard_height, CONTROL_BILLBOARD_HEIGHT);
        const char* name = NULL;
        if (editor.selected_billboard >= 0 && editor.selected_billboard < billboard_list.count) {
            const Billboard* b = billboard_at(editor.selected_billboard);
            // The loaded texture's name is preferred to the stored one, and a missing name is
            // shown as [none].
            name = b->texture ? texture_name(b->texture) : b->name;
        }
        label_row(pen, name ? name : "[none]");
    } else {
        hide(CONTROL_BILLBOARD_SPACING, CONTROL_BILLBOARD_HEIGHT);
    }
    // May be null when nothing is selected; the groups below still draw their buttons and leave
    // out the lines that read the gradient.
    EditorGradient* g = editor_selected_gradient();
    if (mode == MODE_GRADIENT_PLACEMENT) {
        button_row(pen, &p->new_gradient, CONTROL_NEW_GRADIENT);
        button_row(pen, &p->copy_gradient, CONTROL_COPY_GRADIENT);
        if (g) {
            snprintf(text, sizeof text, "Length: %.2f", hypotf(g->x1 - g->x0, g->z1 - g->z0));
            label_row(pen, text);
        }
    } else {
        hide(CONTROL_NEW_GRADIENT, CONTROL_COPY_GRADIENT);
    }
    if (mode == MODE_GRADIENT_EDIT) {
        choice_row(pen, &p->segment_type, CONTROL_SEGMENT_TYPE);
        number_row(pen, &p->granularity, CONTROL_GRANULARITY);
        next_row(pen, 1.5f); // the next row sits a whole gap lower
        button_row(pen, &p->set_from_terrain, CONTROL_SET_FROM_TERRAIN);
        button_row(pen, &p->flatten, CONTROL_FLATTEN);
        int32_t i = editor.selected_point;
        if (g && i >= 0 && i < g->points.count) {
            // For a curve the slope is asked at the point itself, for a Line segment at i + 1, the
            // point where that segment ends.
            int curve = *gradient_segment_type(g, i) == SEGMENT_CURVE;
            snprintf(text, sizeof text, "Slope: %.3f", editor_gradient_slope(curve ? i : i + 1));
            label_row(pen, text);
            // The buffer can be used again because the slope label has already been drawn.
            snprintf(text, sizeof text, "Height: %.2f", gradient_point(g, i)->height);
            label_row(pen, text);
        }
    } else {
        hide(CONTROL_SEGMENT_TYPE, CONTROL_FLATTEN);
    }
    if (mode == MODE_TIMING_GATE) {
        label_row(pen, switch_point_text());
        button_row(pen, &p->set_ai_switch, CONTROL_SET_AI_SWITCH);
        button_row(pen, &p->clear_ai_switch, CONTROL_CLEAR_AI_SWITCH);
    } else {
        hide(CONTROL_SET_AI_SWITCH, CONTROL_CLEAR_AI_SWITCH);
    }
    if (mode == MODE_TILEMAP_EDIT) {
        number_row(pen, &p->tile, CONTROL_TILE);
        // The value indexes the tile textures, so it is cut to a whole number and held between 0
        // and 255: 12.9 shows tile 12 and 300 shows tile 255.
        int32_t t = (int32_t)p->tile.value;
        t = t < 0 ? 0 : t > 255 ? 255 : t;
        // The preview's offset and scale are undone by the pop, so the transform is back at the
        // pen's position, and the pen then moves down 4.5 units to make room.
        glPushMatrix();
        glTranslatef(0.5f, -4.5f, 0.0f);
        glScalef(4.0f, 4.0f, 1.0f);
        editor_draw_unit_quad(editor.heightfield->tile_textures[t]);
        glPopMatrix();
        // Turns texturing back off, the state editor_draw_panel sets before the rows.
        glDisable(GL_TEXTURE_2D);
        next_row(pen, 4.5f);
    } else {
        hide(CONTROL_TILE, CONTROL_TILE);
    }
    if (mode == MODE_STATUES) {
        choice_row(pen, &p->show_collidable, CONTROL_SHOW_COLLIDABLE);
        button_row(pen, &p->snap_to_gradient, CONTROL_SNAP_TO_GRADIENT);
    } else {
        hide(CONTROL_SHOW_COLLIDABLE, CONTROL_SNAP_TO_GRADIENT);
    }
    if (mode == MODE_DECALS) {
        number_row(pen, &p->decal_spacing, CONTROL_DECAL_SPACING);
        choice_row(pen, &p->orientation, CONTROL_ORIENTATION);
        choice_row(pen, &p->hide_different, CONTROL_HIDE_DIFFERENT);
        choice_row(pen, &p->level, CONTROL_LEVEL);
    } else {
        hide(CONTROL_DECAL_SPACING, CONTROL_LEVEL);
    }
}

void editor_draw_panel(float px, float pz) {
    float hw = view_half_width, hh = view_half_height;
    float h = (float)screen_height;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Puts the origin in the view's top left corner, so everything on the panel has y at or below
    // zero.
    glTranslatef(-hw, hh, -1.0f);
    // Scales 64 units to the full view height, which makes the panel grow and shrink with the
    // window.
    float s = 2.0f * hh / (float)PANEL_UNITS;
    glScalef(s, s, s);
    // At a window height of 720 a unit is 11.25 pixels, so the 20 unit control width covers 225
    // pixels. This scale has to agree with the transform above, or hovering would miss the drawn
    // controls.
    PanelPen pen = {{0.0f, 0.0f}, {h / PANEL_UNITS, -h / PANEL_UNITS}};
    // The whole panel background hovers its own control, so no key reaches the world there.
    *editor_control_rect(CONTROL_DUMMY) =
        UiRect{0, 0, (int32_t)(control_width * h / PANEL_UNITS), (int32_t)h};

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The second quad starts with the half-opaque colour still set and ends fully transparent,
    // which fades the right edge over a quarter of a unit.
    glBegin(GL_QUADS);
    glColor4f(0, 0, 0, 0.5f);
    glVertex2f(0, 0);
    glVertex2f(0, -64);
    glVertex2f(21, -64);
    glVertex2f(21, 0);
    glVertex2f(21, 0);
    glVertex2f(21, -64);
    glColor4f(0, 0, 0, 0.0f);
    glVertex2f(21.25f, -64);
    glVertex2f(21.25f, 0);
    glEnd();
    glDisable(GL_BLEND);

    // Indents the rows by half a unit; the background was drawn before this and starts at the
    // window's edge.
    ui_translate(pen.origin, 0.5f, 0.0f);
    EditorPanel* p = &editor_panel;
    // A mode's number is also the control id of its button, so the ids from 0 up to
    // EDITOR_MODE_COUNT are taken by the modes.
    for (int32_t id = 0; id < EDITOR_MODE_COUNT; id++)
        button_row(&pen, &p->modes[id], id, id == editor.mode);
    choice_row(&pen, &p->submode, CONTROL_SUBMODE);
    button_row(&pen, &p->save, CONTROL_SAVE);
    number_row(&pen, &p->zoom, CONTROL_ZOOM);
    number_row(&pen, &p->strength, CONTROL_STRENGTH);
    number_row(&pen, &p->focus, CONTROL_FOCUS);
    number_row(&pen, &p->radius, CONTROL_RADIUS);
    char text[128];
    float u = editor_units_per_pixel();
    // The radius is set in pixels and shown in world units, with the focus part in brackets:
    // radius 40, focus 0.5 and 0.5 units per pixel read 20.00 (10.00).
    snprintf(text, sizeof text, "Actual Radius: %.2f (%.2f)", p->radius.value * u,
             p->radius.value * p->focus.value * u);
    label_row(&pen, text);
    // The strength setting is an exponent of two: 3 shows 8.000 and -1 shows 0.500.
    snprintf(text, sizeof text, "Actual Strength: %.3f", pow(2.0, p->strength.value));
    label_row(&pen, text);
    // Drawn between the common settings and the status lines, so those two lines move down with
    // the height of the mode's group.
    draw_mode_groups(&pen);
    snprintf(text, sizeof text, "%.2f %.2f %.2f", px,
             editor_terrain_height(editor.heightfield, px, pz), pz);
    label_row(&pen, text);
    // With no status the row is still drawn, with empty text.
    label_row(&pen, editor.status ? editor.status : "");
}
