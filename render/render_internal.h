// Private to render/: the small vector helpers and the steps the renderer's files share, never
// other subsystems.
#pragma once

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "race/race.h"
#include "render/render.h"

// ---- Rider slots ------------------------------------------------------------------------------
// The bike in a slot, NULL for an empty slot or a number outside 0..159 (standings rows and the
// followed slot may hold 160).
static inline Bike* slot_bike_at(int32_t slot) {
    return slot >= 0 && slot < RIDER_SLOTS ? slot_bike[slot] : NULL;
}

// ---- Vectors ----------------------------------------------------------------------------------
// Three floats; the renderer keeps single precision as the drawing does.
static inline float vec3_dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
static inline float vec3_length(const float a[3]) {
    return sqrtf(vec3_dot(a, a));
}
static inline void vec3_set(float out[3], float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
static inline void vec3_copy(float out[3], const float a[3]) {
    vec3_set(out, a[0], a[1], a[2]);
}
static inline void vec3_sub(float out[3], const float a[3], const float b[3]) {
    vec3_set(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
static inline void vec3_add(float out[3], const float a[3], const float b[3]) {
    vec3_set(out, a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
// out = a + k b
static inline void vec3_add_scaled(float out[3], const float a[3], const float b[3], float k) {
    vec3_set(out, a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2]);
}
static inline void vec3_scale(float out[3], const float a[3], float k) {
    vec3_set(out, a[0] * k, a[1] * k, a[2] * k);
}
static inline void vec3_cross(float out[3], const float a[3], const float b[3]) {
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    vec3_set(out, x, y, z);
}
// A zero vector stays zero: a degenerate pose draws collapsed instead of poisoning the matrices
// with NaNs.
static inline void vec3_normalise(float out[3], const float a[3]) {
    float l = vec3_length(a);
    if (l > 0.0f)
        vec3_scale(out, a, 1.0f / l);
    else
        vec3_copy(out, a);
}
// Column c of a row-major 3x3 matrix.
static inline void mat3_column(float out[3], const float m[9], int c) {
    vec3_set(out, m[c], m[3 + c], m[6 + c]);
}
static inline void mat3_set_column(float m[9], int c, const float v[3]) {
    m[c] = v[0];
    m[3 + c] = v[1];
    m[6 + c] = v[2];
}

// ---- Bodies -----------------------------------------------------------------------------------
// A rigid body's place as the drawing uses it: position and row-major rotation in floats. The
// rider is drawn from a copy that may be tilted; the simulated body is never touched.
struct BodyFrame {
    float position[3];
    float rotation[9];
};
void read_body_frame(dBodyID body, BodyFrame* frame);
// world = rotation * local + position
void frame_point(const BodyFrame* frame, const float local[3], float world[3]);
void frame_vector(const BodyFrame* frame, const float local[3], float world[3]);
// Pushes the GL matrix and applies the frame's transform.
void gl_push_frame(const BodyFrame* frame);
// Multiplies the GL matrix by a row-major rotation (no translation).
void gl_multiply_rotation(const float rotation[9]);
// The rider poses from a given rider-body frame (drawn tilted toward the bars).
void pose_rider_arms(const Bike* bike, const BodyFrame* rider, float origins[RIDER_BONES][3],
                     float rotations[RIDER_BONES][9]);
void pose_rider_legs(const Bike* bike, const BodyFrame* rider, float origins[RIDER_BONES][3],
                     float rotations[RIDER_BONES][9]);
void pose_rider_torso(const Bike* bike, const BodyFrame* rider, float origins[RIDER_BONES][3],
                      float rotations[RIDER_BONES][9]);
void pose_rider_head(const Bike* bike, const BodyFrame* rider, float position[3], float basis[9]);

// ---- Billboard ordering -----------------------------------------------------------------------
// The depth key of a point along the camera's back axis b: floor(1024 (b . p + e) + 2^24).
int32_t billboard_depth_key(const float back[3], const float point[3], float extra);
// Sorts the count billboard indices at the front of work ascending by their keys (farthest
// first) with four byte passes, least significant first; a key is the int32 at byte offset
// index * stride from keys. work holds at least 2 * count words (1 when empty): the sorted list
// ends in its first half, closed by -1.
void radix_sort_billboard_indices(const void* keys, int32_t stride, int32_t* work, int32_t count);
// A billboard as the texture batching sees it: its texture and the ends of its quad relative to
// the eye (only x and z count).
struct BillboardSpan {
    float left[3];
    float right[3];
    uint32_t texture;
};
// Fills the span of billboard index.
typedef void (*BillboardSpanFn)(int32_t index, BillboardSpan* span, void* context);
// 1 when the spans of a and b, seen from the eye, overlap.
int billboard_spans_overlap(const BillboardSpan* a, const BillboardSpan* b);
// Moves later billboards of the same texture forward in the sorted list (closed by -1) where no
// billboard between them overlaps, so the drawing binds fewer textures.
void batch_billboards_by_texture(int32_t* list, int32_t lookahead, BillboardSpanFn span_of,
                                 void* context);

// ---- Scene passes -------------------------------------------------------------------------------
// The lit, blended, textured state of statues and bikes: light 0 with a white material at the
// draw alpha.
void begin_lit_textured_pass(void);
// The sky box around the eye (the model-view holds the camera's rotation only).
void draw_sky(void);
// The billboard pass: sorted, batched by texture and drawn facing the camera.
void draw_billboards(const float eye[3], const float rotation[9]);
// The rider of every slot: the solid ones now, the see-through ones (ghosts, faded replays)
// after the billboards.
void draw_solid_riders(const float eye[3], int32_t followed, float fades[RIDER_SLOTS]);
// Offline, a replayed rider at distance from the player: 0 within half the fade distance, 1
// from the whole distance on.
float replay_fade(float distance, float fade_distance);
void draw_see_through_riders(const float eye[3], int32_t followed, const float fades[RIDER_SLOTS]);

// The TV view's running-order strip and lap box, over a track camera's picture.
void draw_tv_overlay(void);
// The lap shown in the lap box for a gate count; 0 on a track without laps.
int32_t lap_box_lap(int32_t gates_passed);
// The gap "%7.3f" of a row behind the first, in seconds; 0 when not known or not behind.
double running_order_gap(const StandingsEntry* first, const StandingsEntry* row);

// ---- Flagger pictures -------------------------------------------------------------------------
// The starter's walk from A to B, 0..1, at time t (s) with T0 the race start second.
float starter_walk_fraction(double t, double t0, float duration);
// Which of the starter's five pictures shows at time t.
int32_t starter_picture_index(double t, double t0, float duration);
// Which of the finish flagger's four pictures shows for the leader's lap.
int32_t finish_picture_index(int32_t leader_lap, int32_t finishing_lap, int32_t halfway_lap);
// Step 2 of a scene: the starter walks, the finish flagger shows the race phase and the section
// flaggers wave at the gates riders in trouble come to next.
void animate_flaggers(void);

// ---- Camera math ------------------------------------------------------------------------------
// The rotation of a camera at eye looking at target with the world's up (0, 1, 0).
void build_look_at_matrix(float matrix[9], const float eye[3], const float target[3]);

// ---- Camera keyframes -------------------------------------------------------------------------
// The camera of the keyframe list at a tick: position, quaternion (x, y, z, w) and fov.
void sample_camera_keyframes(const CameraKeyframe* frames, int32_t count, int32_t tick,
                             float position[3], float quaternion[4], float* fov);
// The camera rotation of a keyframe quaternion (x, y, z, w): the same as build_camera_matrix for
// the yaw and pitch it was made from.
void keyframe_rotation(const float quaternion[4], float matrix[9]);

// ---- Lens flare -------------------------------------------------------------------------------
// The edge fade of a screen coordinate u within -t..t with a fade band of n.
float flare_edge_fade(float u, float t, float n);

// ---- HUD: what it reads of the shell, the menus and the network ------------------------------
// The renderer sits below the shell; these few values are read up through hud_shell.cpp alone.
struct OverlaySwitches {
    int32_t draw_fps, draw_time, draw_ping, draw_speed, draw_render_stats;
};
void read_overlay_switches(OverlaySwitches* out);
// "map_scale" (0.125..8).
float hud_map_scale(void);
// The bike setup's "Lean Indicator" is "Yes".
int hud_lean_indicator_shown(void);
// The bike setup's "Sticky Sit/Dab" is "Yes" and the player's dab is toggled on.
int hud_sticky_dab_held(void);
// The largest frame advance since the last call (s; 0 when none); the frame clock's advance
// extremes start over.
double take_frame_advance_max(void);
// The name of the points-series event being raced for points, NULL when none.
const char* hud_series_event_name(void);
// Online with a rider slot of this client's own: its ping and the server tick estimate; 0
// otherwise.
int hud_own_ping(int32_t* ping_ticks, int32_t* server_tick);

// ---- HUD: layout and texts --------------------------------------------------------------------
enum { BLUE_FLAG_TEXT_BYTES = 1024 };
// The row of slot in the standings rows, n when it is absent.
int32_t standings_row_of_slot(const StandingsEntry* rows, int32_t n, int32_t slot);
// The ticks at which rows a and b last passed the same gate: their last-gate ticks when level,
// else their gate ticks of the gate both passed last; 0 when not known (a rider without a bike).
void common_gate_ticks(const StandingsEntry* a, const StandingsEntry* b, int32_t* tick_a,
                       int32_t* tick_b);
// The pitboard's gap of row p in seconds: the row ahead (row 1 for the leader) minus this row at
// their last common gate; 0 with fewer than two rows, p absent or a tick not known.
double pitboard_gap_seconds(const StandingsEntry* rows, int32_t n, int32_t p);
// The pitboard's last and best lap in seconds, 0 for none (a first lap is never the best).
void pitboard_lap_seconds(const Bike* bike, double* last, double* best);
// "%d:%02d.%d" of minutes, seconds and tenths.
void format_tenths_clock(char* out, size_t size, double seconds);
// The riders ahead of row p about to lap him: " %.5s (%.1f) " each, cut before the buffer
// fills; the text's length.
int32_t build_blue_flag_text(char* text, size_t size, const StandingsEntry* rows, int32_t n,
                             int32_t p);
// The banner's alpha at t seconds into the race: 1 until 2 s, gone at 3 s.
float banner_alpha(double seconds);
// The race length as the banner shows it: "%d minutes + %d laps", "%d minutes" or "%d laps".
void format_race_length_of(char* text, size_t size, int32_t race_ticks, int32_t laps);
// The shifter picture's cell of a gear (0 first): s0, t0 at the top left, s1, t1 bottom right.
void shifter_cell(int32_t gear, float cell[4]);
// Clockwise turn of the tachometer needle from straight up, degrees.
float tach_needle_degrees(float rpm);
// Vertex pairs of an arc band from a0 to a1 (31/pi segments a radian).
int32_t arc_band_pairs(float a0, float a1);
void draw_arc_band(float a0, float a1, float r_in, float r_out, const float inner[4],
                   const float outer[4]);
void draw_graph_frame(void);
void draw_graph_trace(const float* values, const float* ramp, const float a[4], const float b[4],
                      int32_t count, int32_t start, float scale);
// Blended texturing, modulated by white, with the texture bound (0: plain white quads).
void begin_hud_texture(TextureId texture);
// A textured rectangle: texture (s0, t0) at the corner (x0, y0), (s1, t1) at (x1, y1).
void hud_textured_rect(float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                       float t1);
// The HUD's parts: the suspension graphs, the dials, the pitboard, the map, the banner.
void draw_telemetry_graphs(void);
void draw_tachometer_and_gear(const Bike* bike);
void draw_lean_indicator(const Bike* bike);
void draw_track_map(int32_t slot);
void draw_start_banner(void);

// ---- Results overlay: table and text column -------------------------------------------------
// The results table's gap of row i in ticks (0 for the leader and when not known).
int32_t results_gap_ticks(const StandingsEntry* table, int32_t n, int32_t i);
// "%d:%02d.%03d" of minutes, seconds and milliseconds.
void format_millis_clock(char* out, size_t size, double seconds);
// The six texts of a drawn results row.
struct ResultsRowText {
    char place[16];
    char number[16];
    char laps[16];
    char gap[32];
    char best_time[32];
    char best_lap[16];
};
void format_results_row(ResultsRowText* out, const StandingsEntry* table, int32_t n, int32_t i);
// The red line of a rider whose final tick lies beyond his own last gate; 0 when he has none.
int format_penalty_line(char* out, size_t size, const StandingsEntry* row);
// The slowest frame rate from the largest frame advance; 0 when none was recorded.
int32_t frame_rate_of_advance(double advance_max);
// "Time - %d:%02d.%d " of the race clock; 0:00.0 before the start.
void format_race_time_line(char* out, size_t size, int32_t current_tick, int32_t start_tick);
// The rows of the results table (indices into table) in order, their count; 0 while no table
// shows (no rows, or the leader has not finished).
int32_t results_rows_shown(const StandingsEntry* table, int32_t n, int32_t* rows);
// The message ring's line shown k lines above the bottom (1 the newest) with next the line to
// be written.
int32_t overlay_message_line(int32_t next, int32_t k);
// The results table for the slot from the current frame's origin; 1 when it was drawn.
int draw_results_table(int32_t slot);
// The debug counters, the dab notice and the messages, one line each from the origin down.
void draw_overlay_text_column(int32_t slot);

// --super-debug, after the see-through riders: every riding line the AI offers.
void draw_riding_lines(const float eye[3]);
