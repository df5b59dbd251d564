// Rigid bodies as the drawing sees them: a float copy of position and rotation, points and
// vectors carried into the world, the GL transform of a body and the lit state bodies draw in.
#include <GL/gl.h>

#include "render/render_internal.h"

void read_body_frame(dBodyID body, BodyFrame* frame) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body); // 3 rows of 4
    for (int i = 0; i < 3; i++) {
        frame->position[i] = (float)p[i];
        for (int j = 0; j < 3; j++) frame->rotation[i * 3 + j] = (float)r[i * 4 + j];
    }
}

void frame_vector(const BodyFrame* frame, const float local[3], float world[3]) {
    const float* r = frame->rotation;
    float x = r[0] * local[0] + r[1] * local[1] + r[2] * local[2];
    float y = r[3] * local[0] + r[4] * local[1] + r[5] * local[2];
    float z = r[6] * local[0] + r[7] * local[1] + r[8] * local[2];
    vec3_set(world, x, y, z);
}

void frame_point(const BodyFrame* frame, const float local[3], float world[3]) {
    frame_vector(frame, local, world);
    vec3_add(world, world, frame->position);
}

void gl_multiply_rotation(const float r[9]) {
    // OpenGL's matrices are column-major: column j holds row-major column j.
    const GLfloat m[16] = {r[0], r[3], r[6], 0.0f, r[1], r[4], r[7], 0.0f,
                           r[2], r[5], r[8], 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    glMultMatrixf(m);
}

void begin_lit_textured_pass(void) {
    const float material[4] = {1.0f, 1.0f, 1.0f, draw_alpha};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, material);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void gl_push_frame(const BodyFrame* frame) {
    glPushMatrix();
    glTranslatef(frame->position[0], frame->position[1], frame->position[2]);
    gl_multiply_rotation(frame->rotation);
}

void gl_push_body_transform(dBodyID body, float position[3], float rotation[9]) {
    BodyFrame frame;
    read_body_frame(body, &frame);
    gl_push_frame(&frame);
    vec3_copy(position, frame.position);
    for (int i = 0; i < 9; i++) rotation[i] = frame.rotation[i];
}
