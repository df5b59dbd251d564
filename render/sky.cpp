// The sky: five faces of a box around the eye (no floor: the ground covers it), drawn first
// without depth so everything else draws over it.
#include <GL/gl.h>

#include "race/race.h"
#include "render/render_internal.h"

// Corners of each face in drawing order, with the texture inset half a texel so the faces meet
// without seams.
static const float sky_faces[SKY_FACES][4][3] = {
    {{-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}}, // north
    {{1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {1, 1, 1}},     // east
    {{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}},     // south
    {{-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}}, // west
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}},     // up
};
static const float sky_uv[4][2] = {{1.0f / 128, 1.0f / 128},
                                   {1.0f / 128, 127.0f / 128},
                                   {127.0f / 128, 127.0f / 128},
                                   {127.0f / 128, 1.0f / 128}};

void draw_sky(void) {
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    glPushMatrix();
    // Inside the default far plane of 5000 ft even at the box's corners.
    glScalef(2886.0f, 2886.0f, 2886.0f);
    for (int f = 0; f < SKY_FACES; f++) {
        glBindTexture(GL_TEXTURE_2D, sky_textures[f]);
        render_stats.texture_binds++;
        glBegin(GL_QUADS);
        for (int c = 0; c < 4; c++) {
            glTexCoord2fv(sky_uv[c]);
            glVertex3fv(sky_faces[f][c]);
        }
        glEnd();
    }
    glPopMatrix();
    glDepthMask(GL_TRUE);
}
