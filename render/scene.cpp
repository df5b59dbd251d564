// One frame of the 3-D world from a camera: flaggers animated, sky, ground, solid riders,
// statues, billboards, see-through riders and the lens flare, in that order.
#include <GL/gl.h>

#include "race/race.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

// Holds the render state shared across a frame and runs the frame's passes in a fixed order. It
// resets the counters, hands the camera to the terrain and other drawing code through globals,
// draws sky and ground under a depth function that passes everything, then switches to a real
// depth comparison for the objects. OpenGL state set for one pass carries into the next, so moving
// a pass can change how it is drawn.
SceneCamera scene_camera;
RenderStats render_stats;
// draw_see_through_riders sets this for each rider it draws and puts it back to 1, so the next
// frame's solid pass starts opaque.
float draw_alpha = 1.0f;
RenderSettings render_settings = {110.0f, 0, 10.0f, 8, 1, 0.0f, 0.0f, 50.0f, 0, 0, 0, 640, 480};

static int terrain_loaded(void) {
    return current_terrain && current_terrain->heights;
}

static void set_up_light(void) {
    const Lighting* l = &lighting;
    const float global[4] = {l->global_ambient[0], l->global_ambient[1], l->global_ambient[2], 1};
    const float sun[4] = {l->sun_vector[0], l->sun_vector[1], l->sun_vector[2], 0};
    const float ambient[4] = {l->ambient[0], l->ambient[1], l->ambient[2], 1};
    const float colour[4] = {l->sun_color[0], l->sun_color[1], l->sun_color[2], 1};
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
    // A w of 0 makes the sun a direction. OpenGL transforms it by the current modelview, so the
    // camera rotation must be loaded before this call.
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
}

// The modelview of a camera: the transpose of its rotation (no translation yet).
static void load_camera_rotation(const float r[9]) {
    const GLfloat m[16] = {r[0], r[1], r[2], 0.0f, r[3], r[4], r[5], 0.0f,
                           r[6], r[7], r[8], 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    glLoadMatrixf(m);
}

void render_scene(const float eye[3], const float rotation[9], float fov, int32_t followed) {
    // Zeroed before the passes run, since draw_sky and others add to these counts as they draw.
    render_stats = RenderStats{};
    shader_switch_count = 0;
    model_vertices_drawn = 0;
    model_triangles_drawn = 0;
    animate_flaggers();
    texture_update_animations(race_state.current_tick);

    vec3_copy(scene_camera.position, eye);
    for (int i = 0; i < 9; i++) scene_camera.rotation[i] = rotation[i];
    vec3_copy(camera_position, eye);
    if (terrain_loaded()) {
        vec3_copy(current_terrain->view_position, eye);
        float view[3];
        mat3_column(view, rotation, 2);
        vec3_scale(current_terrain->view_direction, view, -1.0f);
        terrain_update_textures(current_terrain);
    }

    set_projection((float)render_settings.window_width, (float)render_settings.window_height, fov);
    load_camera_rotation(rotation);
    if (render_settings.shaders) gl_set_envmat(rotation);
    glEnable(GL_DEPTH_TEST);
    // GL_ALWAYS with the test enabled still lets depth be written; disabling the test would stop
    // the writes too.
    glDepthFunc(GL_ALWAYS);
    if (render_settings.fugly) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
        draw_sky();
    }
    int fog = fog_density > 0.0f;
    if (fog) glEnable(GL_FOG);
    // Comes after the sky, which needs the rotation alone to stay centred on the eye; the world
    // needs this shift as well.
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    set_up_light();
    if (terrain_loaded()) terrain_draw(current_terrain);

    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.75f);
    float fades[RIDER_SLOTS];
    // Fills fades for every slot: a rider at 1 is drawn here, one at 0.4 waits for
    // draw_see_through_riders.
    draw_solid_riders(eye, followed, fades);
    draw_statues(eye);
    glDisable(GL_ALPHA_TEST);
    draw_billboards(eye, rotation);
    draw_see_through_riders(eye, followed, fades);
    if (render_settings.shaders) gl_use_program(SHADER_FIXED);
    draw_riding_lines(eye);
    if (fog) glDisable(GL_FOG);

    glLoadIdentity();
    glDepthFunc(GL_ALWAYS);
    draw_lens_flare(eye, rotation);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);

    render_stats.program_switches = shader_switch_count;
    render_stats.model_vertices = model_vertices_drawn;
    render_stats.model_triangles = model_triangles_drawn;
}

void render_scene_from_to(const float eye[3], const float target[3]) {
    float rotation[9];
    build_look_at_matrix(rotation, eye, target);
    vec3_set(scene_camera.velocity, 0.0f, 0.0f, 0.0f);
    // A followed slot of -1 matches no rider, so draw_mode gives 0 for every bike.
    render_scene(eye, rotation, render_settings.fov, -1);
}
