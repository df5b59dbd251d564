// The one perspective projection every 3-D view and 2-D overlay starts from, and the half
// extents of the view at distance 1 that the 2-D kit places text and widgets with.
#include <GL/gl.h>
#include <math.h>

#include "core/core.h"

float view_half_width;
float view_half_height;

Lighting lighting = {
    {0.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 1.0f},
    {0.5f, 0.5f, 0.5f},
    {0.2f, 0.2f, 0.2f},
    0.25f,
    5000.0f,
    0,
};

void projection_extents(float width, float height, float fov_degrees, float* half_width,
                        float* half_height) {
    // The field of view is defined for a 4:3 screen: wider screens keep its vertical extent and
    // see more at the sides, narrower ones keep the horizontal extent.
    float t = (float)tan(fov_degrees * M_PI / 360.0);
    float aspect = width / height;
    if (aspect > 4.0f / 3.0f) {
        *half_height = 0.75f * t;
        *half_width = aspect * *half_height;
    } else {
        *half_width = t;
        *half_height = *half_width * height / width;
    }
}

void set_projection(float width, float height, float fov_degrees) {
    glViewport(0, 0, (GLsizei)width, (GLsizei)height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    projection_extents(width, height, fov_degrees, &view_half_width, &view_half_height);
    double n = lighting.near_plane;
    glFrustum(-view_half_width * n, view_half_width * n, -view_half_height * n,
              view_half_height * n, n, lighting.far_plane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
