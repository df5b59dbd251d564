// What the editor's files share: the one state record, the tool modes, the undo ring, the
// gradients and the control panel's widget records.
#pragma once

#include <stdint.h>

#include "core/core.h"
#include "editor/editor.h"
#include "terrain/terrain.h"

// ---- Tool modes ---------------------------------------------------------------------------------
// The current tool; each value is also the id of its mode button on the panel.
typedef int32_t EditorMode;
enum {
    MODE_RAISE,
    MODE_LOWER,
    MODE_SMOOTH,
    MODE_SMUDGE,
    MODE_SNAP,
    MODE_GRADIENT_LINEAR_PAINT,
    MODE_GRADIENT_LINEAR_ADD,
    MODE_GRADIENT_RADIAL_PAINT,
    MODE_GRADIENT_RADIAL_ADD,
    MODE_GRADIENT_PLACEMENT,
    MODE_GRADIENT_EDIT,
    MODE_TIMING_GATE,
    MODE_BILLBOARDS,
    MODE_STATUES,
    MODE_TILEMAP_EDIT,
    MODE_DECALS,
    EDITOR_MODE_COUNT,
};
// How a height stroke may move a sample relative to its reference height.
enum { SUBMODE_ASSIGN, SUBMODE_RAISE_ONLY, SUBMODE_LOWER_ONLY };
// 1 for the modes in which "l" locks a point and the release clears it.
int editor_mode_is_lockable(EditorMode mode);

// ---- Undo ring ----------------------------------------------------------------------------------
enum { EDITOR_UNDO_SLOTS = 8 };
struct EditorUndoSnapshot {
    uint8_t* shading;    // g x g RGB
    uint8_t* normal_map; // g x g RGB; NULL when the terrain has none
    float* heights;      // g x g
};

// ---- Gradients ----------------------------------------------------------------------------------
// A height profile laid along an axis on the ground.
struct GradientPoint {
    float distance; // along the axis from its start
    float height;
};
enum { SEGMENT_LINE = 0, SEGMENT_CURVE = 1 };
struct EditorGradient {
    float x0, z0;                // axis start: profile distance 0
    float x1, z1;                // axis end
    GrowableArray points;        // of GradientPoint, by increasing distance
    GrowableArray segment_types; // of uint8_t, one per point: shapes the segment after it
};

// ---- The editor's state -------------------------------------------------------------------------
enum { EDITOR_BUTTON_ON_CONTROL = 0x10000 };
struct EditorState {
    // The panel control under the mouse, -1 none (also before the mouse was first seen).
    int32_t hovered_control = -1;
    char status_buffer[64];
    int32_t last_mouse_x;
    int32_t last_mouse_y;
    KoblWindow* window;
    Heightfield* heightfield;
    float* reference_heights; // the heights as of the last commit
    int32_t dirty;            // height edits not yet committed
    float view_x, view_z;     // world point at the window centre
    int32_t button_state;     // 0 up, 1 in the world, EDITOR_BUTTON_ON_CONTROL + id on the panel
    int32_t pan_active;
    int32_t stroke_ticks;
    float pan_anchor_x, pan_anchor_y;
    float lock_x, lock_z; // lock_x below 0: no locked point
    EditorMode mode;
    int32_t selected_gate;
    int32_t drag_handle; // 0 nothing, 1 the object or start, 2 its direction or end
    float smudge_anchor_x, smudge_anchor_z;
    GrowableArray gradients; // of EditorGradient
    int32_t selected_point;
    int32_t selected_gradient;
    int32_t selected_billboard;
    int32_t last_billboard;
    int32_t selected_statue;
    int32_t current_decal;
    GrowableArray selected_decals; // of int32_t
    EditorUndoSnapshot undo[EDITOR_UNDO_SLOTS];
    int32_t undo_next;
    int32_t undo_depth;
    const char* status;
};
extern EditorState editor;

// ---- The control panel --------------------------------------------------------------------------
enum {
    CONTROL_SUBMODE = 16,
    CONTROL_SAVE,
    CONTROL_ZOOM,
    CONTROL_STRENGTH,
    CONTROL_FOCUS,
    CONTROL_RADIUS,
    CONTROL_BILLBOARD_SPACING,
    CONTROL_BILLBOARD_HEIGHT,
    CONTROL_NEW_GRADIENT,
    CONTROL_COPY_GRADIENT,
    CONTROL_SEGMENT_TYPE,
    CONTROL_GRANULARITY,
    CONTROL_SET_FROM_TERRAIN,
    CONTROL_FLATTEN,
    CONTROL_SET_AI_SWITCH,
    CONTROL_CLEAR_AI_SWITCH,
    CONTROL_TILE,
    CONTROL_SHOW_COLLIDABLE,
    CONTROL_SNAP_TO_GRADIENT,
    CONTROL_DECAL_SPACING,
    CONTROL_ORIENTATION,
    CONTROL_HIDE_DIFFERENT,
    CONTROL_LEVEL,
    CONTROL_DUMMY,
    EDITOR_CONTROL_COUNT,
};
enum { ORIENT_COPY, ORIENT_RANDOM, ORIENT_FLOW, ORIENT_FLOW2, ORIENT_UPHILL };
enum { LEVEL_TOP, LEVEL_UNDER_CURRENT, LEVEL_OVER_CURRENT, LEVEL_BOTTOM };

// The panel's widgets; their values are the editor's settings and outlive track loads.
struct EditorPanel {
    UiButton modes[EDITOR_MODE_COUNT];
    UiChoice submode;
    UiButton save;
    UiNumber zoom, strength, focus, radius;
    UiNumber billboard_spacing, billboard_height;
    UiButton new_gradient, copy_gradient;
    UiChoice segment_type;
    UiNumber granularity;
    UiButton set_from_terrain, flatten, set_ai_switch, clear_ai_switch;
    UiNumber tile;
    UiChoice show_collidable;
    UiButton snap_to_gradient;
    UiNumber decal_spacing;
    UiChoice orientation, hide_different, level;
    UiButton dummy;
};
extern EditorPanel editor_panel;
// The hit-test list: the controls' rectangles in id order, NULL-ended.
extern const UiRect* editor_panel_rects[EDITOR_CONTROL_COUNT + 1];
// The rectangle of control id (0 .. EDITOR_CONTROL_COUNT - 1).
UiRect* editor_control_rect(int32_t id);
// Applies key to the hovered control and carries out what the control does.
void editor_activate_control(KoblEventCode key);

// ---- Entry points and undo ----------------------------------------------------------------------
// Makes pending height edits one undo step.
void editor_commit(void);
// Back to the snapshot before the last one.
void editor_undo(void);
// Writes the track folder.
void editor_save(void);
// Every edit of terrain or track objects marks the track as changed and unsaved.
void editor_mark_modified(void);
// The mouse moved since the hover was last found: find it again.
void editor_refresh_hover(void);

// ---- Geometry of the view
// ------------------------------------------------------------------------ World units across the
// window height, per pixel, and the marker scale (pick radius is half).
float editor_visible_height(void);
float editor_units_per_pixel(void);
float editor_marker_scale(void);
float editor_pick_radius(void);
// The world point under the screen point (pixels, y down).
void editor_screen_to_world(int32_t x, int32_t y, float* wx, float* wz);
// Distance from (x, z) to the segment from a to p (to a point when they coincide).
float editor_distance_to_segment(float x, float z, float ax, float az, float px, float pz);
// The world point under the mouse.
void editor_mouse_world(float* wx, float* wz);
// Height of the triangulated terrain surface at a world point.
float editor_terrain_height(const Heightfield* hf, float x, float z);
// Sets selected_gate and drag_handle from the gate handle under the mouse.
void editor_pick_timing_gate(void);

// ---- Strokes and drags (per tick while the left button is held in the world)
// ---------------------
void editor_brush_pass(void);
void editor_snap_pass(void);
void editor_object_drag(void);
// Presses and keys of the object modes.
void editor_pick_gradient_end(void);
void editor_pick_billboard(void);
void editor_delete_billboard(void);
void editor_copy_statue(void);

// ---- Level-of-detail sampling of the reference heights
// -------------------------------------------
float editor_lod_height_at_cell(const Heightfield* hf, int32_t level, int32_t x, int32_t z);
float editor_lod_height_at_pos(const Heightfield* hf, int32_t level, float x, float z);

// ---- Tile painting
// --------------------------------------------------------------------------------
void editor_paint_tile(Heightfield* hf, int32_t x, int32_t z, int32_t material, int32_t mask);
void editor_paint_tile_stroke(float ax, float az, float px, float pz, float radius);

// ---- Gradients
// -------------------------------------------------------------------------------------- The
// selected gradient, NULL when the index lies outside the list.
EditorGradient* editor_selected_gradient(void);
EditorGradient* editor_gradient_at(int32_t index);
GradientPoint* gradient_point(EditorGradient* g, int32_t i);
uint8_t* gradient_segment_type(EditorGradient* g, int32_t i);
// 1 when the gradient has at most two points, all of height exactly 0.
int gradient_is_flat(EditorGradient* g);
// Empties and appends profile points, keeping the type list as long as the point list.
void gradient_clear_points(EditorGradient* g);
int gradient_append_point(EditorGradient* g, float distance, float height, uint8_t type);
void gradient_remove_point(EditorGradient* g, int32_t i);
float editor_gradient_slope(int32_t i);
float editor_gradient_curve(int32_t i, float t);
float editor_gradient_height(float s);
float editor_gradient_linear_height(float x, float z);
float editor_gradient_radial_height(float x, float z);
void editor_new_gradient(void);
void editor_flatten_gradient(void);
void editor_pick_gradient_point(void);
void editor_free_gradients(void);
// The "edinfo" file of the track folder: read at editor start, written with the track.
void editor_read_edinfo(void);
int editor_save_edinfo(void);
// Panel actions on gradients and statues.
void editor_copy_gradient(void);
void editor_set_gradient_from_terrain(void);
void editor_snap_statue_to_gradient(void);
// The heading rule for turning a statue to theta (a scale code stays); 1 when it changed.
int editor_turn_statue(struct Statue* statue, float theta);

// ---- Statue and decal tools
// ------------------------------------------------------------------------
void editor_pick_statue(void);
void editor_delete_statue(void);
void editor_interpolate_statues(void);
void editor_pick_decal(void);
void editor_place_decal(int32_t step);
int32_t editor_decal_insert_index(int32_t n);
void editor_select_decals(int32_t toggle, float radius);
void editor_delete_decals(float radius);
void editor_transform_decals(const Decal* from, const Decal* to, float scale);

// ---- Drawing the view ---------------------------------------------------------------------------
// A flat annulus at y = 0; a closed 64-segment circle at height y; an arrow along -z with rings
// of radius a at its foot and b ahead; a marker ring (0.5k) in two colours.
void editor_draw_ring(float x, float z, float radius, float width);
void editor_draw_circle(float x, float y, float z, float radius);
void editor_draw_arrow(float a, float b, float w);
void editor_draw_marker_ring(float x, float z, const float outer[3], const float inner[3]);
void editor_draw_circle_item(const struct Billboard* billboard, const float a[3], const float b[3]);
void editor_draw_statue_wires(void);
void editor_draw_unit_quad(TextureId texture);
void editor_draw_brush(float px, float pz);
void editor_draw_mode_overlay(float px, float pz);
void editor_draw_gradient(int32_t index);
void editor_draw_profile_graph(void);
void editor_draw_decal_markers(float px, float pz);
void editor_draw_panel(float px, float pz);
