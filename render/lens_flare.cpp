// Lens flares: each flare whose point shows on screen as an unblocked, nearly white pixel (the
// sun's disc in the sky box) puts its elements along the line through the screen centre,
// fading out at the screen's edges.
#include <GL/gl.h>

#include "race/race.h"
#include "render/render_internal.h"

float flare_edge_fade(float u, float t, float n) {
    float f;
    if (u < n - t)
        f = (u + t) / n;
    else if (u > t - n)
        f = (t - u) / n;
    else
        return 1.0f;
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

static float clamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// The flare's intensity against the frame just drawn; 0 when it is off screen, behind the
// camera, covered, or not on a bright pixel.
static float test_flare(LensFlare* flare, const float eye[3], const float rotation[9]) {
    float tx = view_half_width, ty = view_half_height;
    float q[3];
    if (flare->kind == FLARE_POINT)
        vec3_sub(q, flare->position, eye);
    else
        vec3_copy(q, flare->position);
    float right[3], up[3], back[3];
    mat3_column(right, rotation, 0);
    mat3_column(up, rotation, 1);
    mat3_column(back, rotation, 2);
    float x = vec3_dot(q, right), y = vec3_dot(q, up), z = vec3_dot(q, back);
    if (!(x - z * tx >= 0.0f && -z * tx - x >= 0.0f)) return 0.0f;
    if (!(y - z * ty >= 0.0f && -z * ty - y >= 0.0f)) return 0.0f;
    float u = -x / z, v = -y / z;
    flare->screen_u = u;
    flare->screen_v = v;
    int32_t width = render_settings.window_width, height = render_settings.window_height;
    int32_t column = (int32_t)(clamp01((u + tx) / (2.0f * tx)) * (float)width);
    int32_t row = (int32_t)(clamp01((v + ty) / (2.0f * ty)) * (float)height);
    if (column < 0 || column >= width || row < 0 || row >= height) return 0.0f;
    GLubyte rgb[3];
    glReadPixels(column, row, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    if (rgb[0] <= 223 || rgb[1] <= 223 || rgb[2] <= 223) return 0.0f;
    GLfloat depth = 0.0f;
    glReadPixels(column, row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    float linear = depth_to_linear(depth);
    // A point flare must not be covered by anything nearer than itself (its depth for the
    // default planes); a flare at infinity only by nothing in the nearer part of the view.
    float needed = flare->kind == FLARE_VECTOR ? 0.4f : clamp01((-z - 0.25f) * 0.00020001f);
    if (linear < needed) return 0.0f;
    float n = (tx < ty ? tx : ty) / 32.0f;
    float fade_u = flare_edge_fade(u, tx, n), fade_v = flare_edge_fade(v, ty, n);
    return fade_u < fade_v ? fade_u : fade_v;
}

static void draw_flare_elements(const LensFlare* flare) {
    float u = flare->screen_u, v = flare->screen_v, i = flare->intensity;
    for (int32_t e = 0; e < flare->element_count && e < FLARE_ELEMENTS; e++) {
        float g = flare->placement[e][0], h = flare->placement[e][1], s = flare->size[e];
        float cx = h * u + g * v, cy = h * v - g * u;
        glBindTexture(GL_TEXTURE_2D, flare->texture[e]);
        glColor4f(i * flare->color[e][0], i * flare->color[e][1], i * flare->color[e][2], 1.0f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 1.0f), glVertex3f(cx - s, cy + s, -1.0f);
        glTexCoord2f(0.0f, 0.0f), glVertex3f(cx - s, cy - s, -1.0f);
        glTexCoord2f(1.0f, 0.0f), glVertex3f(cx + s, cy - s, -1.0f);
        glTexCoord2f(1.0f, 1.0f), glVertex3f(cx + s, cy + s, -1.0f);
        glEnd();
    }
}

void draw_lens_flare(const float eye[3], const float rotation[9]) {
    if (lens_flares.count <= 0 || !render_settings.lens_flare) return;
    LensFlare* flares = (LensFlare*)lens_flares.data;
    for (int32_t f = 0; f < lens_flares.count; f++)
        flares[f].intensity = test_flare(&flares[f], eye, rotation);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (int32_t f = 0; f < lens_flares.count; f++)
        if (flares[f].intensity != 0.0f) draw_flare_elements(&flares[f]);
}
