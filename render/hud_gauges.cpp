// The HUD's dials at the bottom right (the suspension graphs, the tachometer with its needle and
// the gear cell) and the lean indicator around the screen centre.
#include <GL/gl.h>
#include <math.h>

#include "bike/bike.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

// The suspension graphs and the tachometer share one unit, a fixed part of the half view height,
// and one origin at the bottom right corner, so they line up at any window size. Each top-level
// drawing function loads its own matrix at depth -1 and turns blending and texturing off when
// done. The small helpers draw in whatever matrix and colour the caller has set. Needle angle,
// gear cell and arc subdivision are worked out by functions apart from the drawing.
static const float TELEMETRY_UNIT = 0.2334025f;

// Start-up loaded the dial pictures; the cache hands back the same texture by name (0 when the
// file is missing: the quads then show plain).
static TextureId hud_texture(const char* name) {
    return texture_load(name);
}

// Angles run clockwise from straight up, since x takes the sine and y the cosine. arc_band_pairs
// returns at least 2, which keeps the division by n - 1 valid. The colour blends across the band
// from inner to outer edge.
void draw_arc_band(float a0, float a1, float r_in, float r_out, const float inner[4],
                   const float outer[4]) {
    int32_t n = arc_band_pairs(a0, a1);
    glBegin(GL_QUAD_STRIP);
    for (int32_t i = 0; i < n; i++) {
        float a = a0 + (a1 - a0) * (float)i / (float)(n - 1);
        float s = sinf(a), c = cosf(a);
        glColor4fv(inner);
        glVertex3f(r_in * s, r_in * c, 0.0f);
        glColor4fv(outer);
        glVertex3f(r_out * s, r_out * c, 0.0f);
    }
    glEnd();
}

void draw_graph_frame(void) {
    glBegin(GL_LINES);
    // The first corner is repeated at the end so that the pairs k, k + 1 close the box with four
    // edges.
    const float box[5][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; k++) {
        glVertex3f(box[k][0], box[k][1], 0.0f);
        glVertex3f(box[k + 1][0], box[k + 1][1], 0.0f);
    }
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(-1.0f, 0.0f, 0.0f);
    glEnd();
}

// Emits vertices only, so the caller must have a glBegin open. Reading begins at start and wraps:
// count 4 and start 2 read 2, 3, 0, 1. A null ramp leaves the current colour alone.
void draw_graph_trace(const float* values, const float* ramp, const float a[4], const float b[4],
                      int32_t count, int32_t start, float scale) {
    for (int32_t i = 0; i < count; i++) {
        int32_t k = (start + i) % count;
        if (ramp) {
            // 0 gives colour a and 1 gives colour b.
            float f = ramp[k];
            glColor4f(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]),
                      a[3] + f * (b[3] - a[3]));
        }
        float y = scale * values[k];
        // Clamping keeps a large value on the frame's edge instead of running into a neighbouring
        // graph.
        y = y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
        glVertex3f(2.0f * (float)i / (float)count - 1.0f, y, 0.0f);
    }
}

static const float WHITE[4] = {1, 1, 1, 1}, GREEN[4] = {0, 1, 0, 1}, RED[4] = {1, 0, 0, 1};

// One graph centred at (x, 1): the travel in white, the speed coloured by the damping.
static void draw_suspension_graph(float x, const float* travel, const float* speed,
                                  const float* damping, float speed_scale) {
    // A negative index has to be caught first, because % would keep the sign and index before the
    // ring.
    int32_t start = telemetry_index < 0 ? 0 : telemetry_index % TELEMETRY_SAMPLES;
    glPushMatrix();
    glTranslatef(x, 1.0f, 0.0f);
    glColor4fv(WHITE);
    draw_graph_frame();
    glBegin(GL_LINE_STRIP);
    draw_graph_trace(travel, NULL, WHITE, WHITE, TELEMETRY_SAMPLES, start, 1.0f);
    glEnd();
    glBegin(GL_LINE_STRIP);
    draw_graph_trace(speed, damping, GREEN, RED, TELEMETRY_SAMPLES, start, speed_scale);
    glEnd();
    glPopMatrix();
}

// Three labels, each 2 glyph units below the one before.
static void draw_graph_labels(const char* const labels[3]) {
    const float* colours[3] = {WHITE, GREEN, RED};
    for (int k = 0; k < 3; k++) {
        glTranslatef(0.0f, -2.0f, 0.0f);
        draw_text_colour(colours[k][0], colours[k][1], colours[k][2], 1.0f, labels[k]);
    }
}

void draw_telemetry_graphs(void) {
    float u = TELEMETRY_UNIT * view_half_height;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glLoadIdentity();
    glTranslatef(view_half_width, -view_half_height, -1.0f);
    glScalef(u, u, u);
    // The negative scale flips the speed trace. At -1 it reaches the frame's edge at a speed of 1,
    // and at -0.25 in the other graph at a speed of 4.
    draw_suspension_graph(-4.0f, telemetry_rings[3], telemetry_rings[4], telemetry_rings[5], -1.0f);
    draw_suspension_graph(-7.0f, telemetry_rings[0], telemetry_rings[1], telemetry_rings[2],
                          -0.25f);
    glPushMatrix();
    glTranslatef(-6.0f, 2.0f, 0.0f);
    glScalef(1.0f / 12.0f, 1.0f / 12.0f, 1.0f / 12.0f);
    static const char* const fork[3] = {" Fork Position", " Fork Speed (High)",
                                        " Fork Speed (Low)"};
    static const char* const shock[3] = {" Swingarm Position", " Shock Speed (High)",
                                         " Shock Speed (Low)"};
    draw_graph_labels(fork);
    // At the 1/12 scale, 36 is 3 units, the distance between the two graphs.
    glTranslatef(36.0f, 4.0f, 0.0f);
    draw_graph_labels(shock);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// Modulating with white leaves the picture's own colours unchanged; a colour left by earlier
// drawing would tint it. The caller turns blending and texturing off again.
void begin_hud_texture(TextureId texture) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Corner (x0, y0) gets (s0, t0). Callers pass the upper edge as y0, so t grows down the screen.
void hud_textured_rect(float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                       float t1) {
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(x0, y0, 0.0f);
    glTexCoord2f(s0, t1);
    glVertex3f(x0, y1, 0.0f);
    glTexCoord2f(s1, t1);
    glVertex3f(x1, y1, 0.0f);
    glTexCoord2f(s1, t0);
    glVertex3f(x1, y0, 0.0f);
    glEnd();
}

void draw_tachometer_and_gear(const Bike* bike) {
    float u = TELEMETRY_UNIT * view_half_height;
    glLoadIdentity();
    glTranslatef(view_half_width, -view_half_height, -1.0f);
    glScalef(u, u, u);
    glTranslatef(-1.0f, 1.0f, 0.0f);
    begin_hud_texture(hud_texture("!@tach.png"));
    hud_textured_rect(-1.0f, 1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPushMatrix();
    // glRotatef turns counterclockwise for positive angles, so the sign is reversed to move the
    // needle clockwise as rpm rises.
    glRotatef(-tach_needle_degrees(bike_get_rpm(bike)), 0.0f, 0.0f, 1.0f);
    glColor4f(0.75f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex3f(0.0f, 0.75f, 0.0f);
    glVertex3f(-0.1f, 0.25f, 0.0f);
    glVertex3f(0.1f, 0.25f, 0.0f);
    glEnd();
    glPopMatrix();
    float cell[4];
    shifter_cell(bike_get_gear(bike), cell);
    begin_hud_texture(hud_texture("!@shifter.png"));
    const float h = 1.0f / 3.0f;
    hud_textured_rect(-h, h, h, -h, cell[0], cell[1], cell[2], cell[3]);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void draw_lean_indicator(const Bike* bike) {
    dBodyID body = bike_get_frame_body(bike);
    if (!body || !current_terrain || !current_terrain->heights) return;
    const dReal* p = dBodyGetPosition(body);
    float n[3];
    terrain_normal_at(current_terrain, (float)p[0], (float)p[2], n);
    dVector3 local;
    dBodyVectorFromWorld(body, n[0], n[1], n[2], local);
    // The ground normal seen from the body: 0 when the bike stands square to the ground, positive
    // when the normal tips toward the body's positive x. Using the normal rather than world up
    // means a bike square to a side slope shows no lean.
    float a = (float)atan2(local[0], local[1]);
    static const float normal_in[4] = {0, 0, 0, 0}, normal_out[4] = {0, 0, 0, 0.25f};
    static const float warning_in[4] = {1, 0, 0, 0}, warning_out[4] = {1, 0, 0, 0.25f};
    // The limit is 36 degrees to either side.
    int warning = fabsf(a) > 0.6283185307179586f;
    float unit = 0.93361f * view_half_height;
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    glScalef(unit, unit, unit);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    const float half_pi = 1.5707963267948966f;
    // The band starts at the horizontal and grows upward by the size of the angle, on the right
    // for a negative value and on the left otherwise. For a = 0.5 it covers -1.07 to -1.57
    // radians, on the left.
    if (a < 0.0f)
        draw_arc_band(half_pi, half_pi + a, 0.5f, 1.0f, warning ? warning_in : normal_in,
                      warning ? warning_out : normal_out);
    else
        draw_arc_band(a - half_pi, -half_pi, 0.5f, 1.0f, warning ? warning_in : normal_in,
                      warning ? warning_out : normal_out);
    glDisable(GL_BLEND);
}
