// The track map at the top right: the track's picture with a marker for every rider, the
// standings' colours over them and the followed rider's arrow on top.
#include <GL/gl.h>
#include <math.h>

#include "bike/bike.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

// The map plane: x is world x / field size, and world z / field size runs down the screen.
static void map_point(const Bike* bike, float inverse_size, float out[2]) {
    const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
    out[0] = (float)p[0] * inverse_size;
    out[1] = -(float)p[2] * inverse_size;
}

static void square_marker(const float at[2], float half) {
    glVertex3f(at[0] - half, at[1] - half, 0.0f);
    glVertex3f(at[0] + half, at[1] - half, 0.0f);
    glVertex3f(at[0] + half, at[1] + half, 0.0f);
    glVertex3f(at[0] - half, at[1] + half, 0.0f);
}

// The two triangles of the arrow of size a, b in (across, along) with minus along toward the
// heading.
static void arrow_shape(const float at[2], const float across[2], const float along[2], float a,
                        float b) {
    const float shape[6][2] = {{0, -(a + b)},
                               {-(a + b), a + b},
                               {a + b, a + b},
                               {0, -(a + b)},
                               {-(0.5f * a + b), 2 * a + b},
                               {0.5f * a + b, 2 * a + b}};
    glBegin(GL_TRIANGLES);
    for (const float* v : shape)
        glVertex3f(at[0] + v[0] * across[0] + v[1] * along[0],
                   at[1] + v[0] * across[1] + v[1] * along[1], 0.0f);
    glEnd();
}

static void draw_followed_arrow(const Bike* bike, float inverse_size, float scale) {
    float at[2];
    map_point(bike, inverse_size, at);
    const dReal* r = dBodyGetRotation(bike_get_frame_body(bike));
    // The heading: bodies face their frame's minus third axis; its horizontal part as it lies
    // in the map plane, where world z runs down.
    float hx = -(float)r[2], hy = (float)r[10];
    float length = sqrtf(hx * hx + hy * hy);
    if (length > 0.0f) {
        hx /= length;
        hy /= length;
    } else {
        hx = 0.0f;
        hy = 1.0f;
    }
    // The shape's minus along is the heading.
    const float along[2] = {-hx, -hy}, across[2] = {hy, -hx};
    float a = 0.0234375f / scale, b = 0.01171875f / scale;
    glColor3f(0.0f, 0.0f, 0.0f);
    arrow_shape(at, across, along, a, b);
    glColor3f(1.0f, 0.0f, 0.0f);
    arrow_shape(at, across, along, a, 0.0f);
}

void draw_track_map(int32_t slot) {
    if (!track_map_texture || !current_terrain || current_terrain->field_size <= 0.0f) return;
    float scale = hud_map_scale();
    if (!(scale > 0.0f)) scale = 1.0f;
    float inverse_size = 1.0f / current_terrain->field_size;
    float k = scale * 0.46680502547313985f * view_half_height;
    glLoadIdentity();
    glTranslatef(view_half_width, view_half_height, -1.0f);
    glScalef(k, k, k);
    glTranslatef(-1.0f, 0.0f, 0.0f);
    begin_hud_texture(track_map_texture);
    hud_textured_rect(0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    float at[2];
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    for (int32_t s = 0; s < RIDER_SLOTS; s++) {
        if (!slot_bike[s]) continue;
        map_point(slot_bike[s], inverse_size, at);
        square_marker(at, 0.015625f / scale);
    }
    for (int32_t i = standings_count - 1; i >= 0; i--) {
        int32_t s = standings[i].slot;
        Bike* bike = slot_bike_at(s);
        if (!bike) continue;
        if (bike_check_finished(bike))
            glColor3f(0.25f, 0.25f, 0.25f);
        else if (i == 0)
            glColor3f(0.0f, 1.0f, 0.0f);
        else
            glColor3f(1.0f, 1.0f, 1.0f);
        map_point(bike, inverse_size, at);
        square_marker(at, 0.0078125f / scale);
    }
    glEnd();
    Bike* followed = slot_bike_at(slot);
    if (followed) draw_followed_arrow(followed, inverse_size, scale);
}
