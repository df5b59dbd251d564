// The editor view: the terrain from straight above under an orthographic projection, the
// statues, the current mode's markers and the control panel.
#include <GL/gl.h>
#include <math.h>

#include "editor/editor_internal.h"
#include "race/race.h"
#include "render/render.h"

// Builds the frame in layers whose order matters: terrain first, then statues tested against its
// depth, then the mode's markers and the panel over everything. One model-view matrix, set up
// before the terrain, maps world units to the view and serves the layers after it. The lights are
// placed under that same matrix, and the collidable spheres are drawn only in the statue mode when
// the panel asks for them.
static void set_lights(void) {
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    const float ambient[4] = {lighting.global_ambient[0], lighting.global_ambient[1],
                              lighting.global_ambient[2], 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // A fourth component of 0 makes this a direction rather than a place. OpenGL transforms it by
    // the current model-view matrix, so the view must be set up before this call.
    const float position[4] = {lighting.sun_vector[0], lighting.sun_vector[1],
                               lighting.sun_vector[2], 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    const float light_ambient[4] = {lighting.ambient[0], lighting.ambient[1], lighting.ambient[2],
                                    1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, light_ambient);
    const float sun[4] = {lighting.sun_color[0], lighting.sun_color[1], lighting.sun_color[2],
                          1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sun);
    glLightfv(GL_LIGHT0, GL_SPECULAR, sun);
}

static void draw_collidable_spheres(void) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    for (int32_t i = 0; i < statue_list.count; i++) {
        const Statue* s = statue_at(i);
        glColor4f(0, 0, 0, 1);
        if (!s->shape) continue;
        float c[3], radius;
        const float* r = s->rotation;
        // Sphere indices are tried from 0 until shape_get_sphere returns 0. Each centre is turned
        // by the statue's row-major rotation, then moved to its position; the radius is used
        // unchanged.
        for (int32_t k = 0; shape_get_sphere(s->shape, k, c, &radius); k++) {
            float x = r[0] * c[0] + r[1] * c[1] + r[2] * c[2] + s->x;
            float y = r[3] * c[0] + r[4] * c[1] + r[5] * c[2] + s->y;
            float z = r[6] * c[0] + r[7] * c[1] + r[8] * c[2] + s->z;
            editor_draw_circle(x, y, z, radius);
        }
    }
}

void editor_draw(void) {
    Heightfield* hf = editor.heightfield;
    if (!hf || !hf->heights) return;
    float px, pz;
    editor_mouse_world(&px, &pz);
    // The ground's detail follows the cursor and nothing is culled by direction.
    hf->view_position[0] = px;
    hf->view_position[1] = 0.0f;
    hf->view_position[2] = pz;
    hf->view_direction[0] = hf->view_direction[1] = hf->view_direction[2] = 0.0f;
    for (int i = 0; i < 8; i++) terrain_update_textures(hf);

    float hw = view_half_width, hh = view_half_height;
    glViewport(0, 0, screen_width, screen_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-hw, hw, -hh, hh, -1000.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (gl_capabilities.has_fragment_shader) {
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        gl_set_envmat(identity);
    }
    glEnable(GL_DEPTH_TEST);
    // With the test enabled and set to GL_ALWAYS, fragments pass whatever their height and still
    // write depth. Disabling the test would stop the depth writes too.
    glDepthFunc(GL_ALWAYS);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // World height becomes the depth axis, with higher points nearer the viewer, and world z runs
    // down the screen.
    glRotatef(90.0f, 1, 0, 0);
    glTranslatef(0, -1, 0);
    // At zoom 0 the field's side spans the full view height of 2 * hh, and each further zoom step
    // doubles it.
    float scale = 2.0f * powf(2.0f, (float)editor_panel.zoom.value) * hh / hf->field_size;
    glScalef(scale, scale, scale);
    // Given last, so applied to vertices first: the point (view_x, view_z) lands in the middle of
    // the screen before scaling.
    glTranslatef(-editor.view_x, 0, -editor.view_z);

    // The level is a global, so it is put back right after the terrain is drawn.
    int32_t detail = first_detail_level;
    if (editor.mode != MODE_DECALS) first_detail_level = 6; // base blocks only
    terrain_draw(hf);
    first_detail_level = detail;

    set_lights();
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.75f);
    editor_draw_statue_wires();
    const float eye[3] = {0.0f, 1000.0f, 0.0f};
    draw_statues(eye);
    glDisable(GL_LIGHTING);
    if (editor.mode == MODE_STATUES && editor_panel.show_collidable.selected == 1)
        draw_collidable_spheres();
    glDisable(GL_ALPHA_TEST);
    // Markers and panel must show even where terrain or statues stand higher.
    glDepthFunc(GL_ALWAYS);
    editor_draw_mode_overlay(px, pz);
    editor_draw_panel(px, pz);
    glDepthFunc(GL_LEQUAL);
}
