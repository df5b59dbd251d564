// The track's statues: a lit pass with each statue's texture and maps (binding only what
// changes), then an additive pass of the reflective parts with the sky's environment map.
// Far-away statues may be skipped, and statues with a scale code turn toward the viewer.
#include <GL/gl.h>
#include <math.h>

#include "race/race.h"
#include "render/render_internal.h"

static void bind_counted(TextureId texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    render_stats.texture_binds++;
}

// The maps on units 1 and 2 as the statue passes left them.
struct MapUnits {
    TextureId normal;
    TextureId spec;
};

// Switches a map unit to texture; texturing follows whether the unit holds a map. 1 when the
// unit changed.
static int switch_map_unit(GLenum unit, TextureId* held, TextureId texture) {
    if (*held == texture) return 0;
    gl_ext.ActiveTextureARB(unit);
    if (texture && !*held) glEnable(GL_TEXTURE_2D);
    if (!texture && *held) glDisable(GL_TEXTURE_2D);
    bind_counted(texture);
    *held = texture;
    return 1;
}

static void empty_map_units(MapUnits* units) {
    if (units->spec) switch_map_unit(GL_TEXTURE2_ARB, &units->spec, 0);
    if (units->normal) switch_map_unit(GL_TEXTURE1_ARB, &units->normal, 0);
    gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
}

void draw_statue_instance(Statue* statue, const float eye[3], int reflective) {
    float d[3] = {eye[0] - statue->x, eye[1] - statue->y, eye[2] - statue->z};
    float distance = vec3_length(d);
    float detail = render_settings.model_detail;
    if (detail <= 10.0f && distance > 20.0f * detail * detail) return;
    glPushMatrix();
    glTranslatef(statue->x, statue->y, statue->z);
    if (statue->scale_code != 0.0f && lod_scale * distance > fabsf(statue->scale_code - lod_bias)) {
        // A flat stand-in far away: turned about the vertical to face the viewer.
        float side[3] = {d[2], 0.0f, -d[0]}, up[3] = {0.0f, 1.0f, 0.0f},
              front[3] = {d[0], 0.0f, d[2]};
        vec3_normalise(side, side);
        vec3_normalise(front, front);
        mat3_set_column(statue->rotation, 0, side);
        mat3_set_column(statue->rotation, 1, up);
        mat3_set_column(statue->rotation, 2, front);
    }
    gl_multiply_rotation(statue->rotation);
    glColor3f(1.0f, 1.0f, 1.0f);
    const float position[3] = {statue->x, statue->y, statue->z};
    if (reflective)
        model_draw_reflective(statue->model, eye, position, statue->rotation);
    else
        model_draw(statue->model, eye, position, statue->rotation);
    glPopMatrix();
}

static void draw_lit_statues(const float eye[3], MapUnits* units) {
    int shaders = render_settings.shaders;
    TextureId bound = 0;
    int first = 1;
    for (int32_t i = 0; i < statue_list.count; i++) {
        Statue* s = statue_at(i);
        if (!s->model || !s->texture) continue;
        if (first || s->texture != bound) bind_counted(s->texture);
        bound = s->texture;
        first = 0;
        if (shaders) {
            int changed = switch_map_unit(GL_TEXTURE1_ARB, &units->normal, s->normal_map);
            changed |= switch_map_unit(GL_TEXTURE2_ARB, &units->spec, s->spec_map);
            gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
            if (changed)
                gl_use_program(units->spec     ? SHADER_NORM_SPEC_LIT
                               : units->normal ? SHADER_NORM_LIT
                                               : SHADER_LIT);
        }
        draw_statue_instance(s, eye, 0);
    }
    // The reflective pass uses unit 1 only: the specular map goes first.
    if (shaders && units->normal) {
        if (units->spec) switch_map_unit(GL_TEXTURE2_ARB, &units->spec, 0);
        switch_map_unit(GL_TEXTURE1_ARB, &units->normal, 0);
        gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
    }
}

static void draw_reflective_statues(const float eye[3], MapUnits* units) {
    int shaders = render_settings.shaders;
    if (shaders) gl_use_program(SHADER_ENV);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE);
    bind_counted(sky_env);
    for (int32_t i = 0; i < statue_list.count; i++) {
        Statue* s = statue_at(i);
        if (!s->model || !s->texture || !model_is_reflective(s->model)) continue;
        if (shaders && switch_map_unit(GL_TEXTURE1_ARB, &units->normal, s->normal_map)) {
            gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
            gl_use_program(units->normal ? SHADER_NORM_ENV : SHADER_ENV);
        }
        draw_statue_instance(s, eye, 1);
    }
}

void draw_statues(const float eye[3]) {
    int shaders = render_settings.shaders;
    if (shaders) gl_use_program(SHADER_LIT);
    begin_lit_textured_pass();
    MapUnits units = {0, 0};
    draw_lit_statues(eye, &units);
    draw_reflective_statues(eye, &units);
    if (shaders) empty_map_units(&units);
    glDisable(GL_BLEND);
    if (shaders) gl_use_program(SHADER_FIXED);
}
