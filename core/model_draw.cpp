// Drawing models: per-part material and lighting, the level-of-detail choice, CPU skinning and
// reflection coordinates when the shaders are off, display lists compiled at load.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <math.h>

#include "core/core_internal.h"

// draw_part looks only at display_list, so the answer given when lists are compiled decides how a
// part is drawn from then on. With shaders off, both shininess -1 and -2 answer no, even for a
// part without bones; with shaders on, every part gets a list.
int model_part_wants_display_list(const Model* part) {
    // Parts whose arrays change per draw (CPU skinning, CPU reflection coordinates) are drawn
    // from the arrays each time.
    return shaders_in_use || (part->bone_count <= 0 && part->shininess >= 0.0f);
}

void model_compile_display_lists(Model* model) {
    // Without a window there is no GL context to compile in. The parts then keep the zero
    // display_list set by model_alloc_part, and draw_part falls back to the arrays.
    if (!main_window) return;
    for (Model* part = model; part; part = part->next_part) {
        if (!model_part_wants_display_list(part)) continue;
        part->display_list = glGenLists(1);
        // GL_COMPILE records without drawing. The array contents are copied into the list as
        // glDrawElements is recorded, so later changes to positions or uvs do not show in it.
        glNewList(part->display_list, GL_COMPILE);
        model_draw_part_arrays(part);
        glEndList();
    }
}

void model_draw_part_arrays(const Model* part) {
    // A stride of 0 means tightly packed. Valid indices stay below vertex_count, so the second
    // copy of the vertices that parts with bones carry is not reached from here.
    glVertexPointer(3, GL_FLOAT, 0, part->positions);
    glTexCoordPointer(2, GL_FLOAT, 0, part->uvs);
    glNormalPointer(GL_FLOAT, 0, part->normals);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    int skinned = part->bone_count > 0;
    if (shaders_in_use) {
        // Pointer and enable calls for texture coordinates act on the unit selected here.
        // Tangents, weights and bone indices travel as extra texture coordinates on units 1, 2 and
        // 3.
        gl_ext.ClientActiveTextureARB(GL_TEXTURE1_ARB);
        glTexCoordPointer(3, GL_FLOAT, 0, part->tangents);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (skinned) {
            gl_ext.ClientActiveTextureARB(GL_TEXTURE2_ARB);
            glTexCoordPointer(4, GL_FLOAT, 0, part->bone_weights);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl_ext.ClientActiveTextureARB(GL_TEXTURE3_ARB);
            // Integer texture coordinates reach the shader as plain values, not scaled to 0..1, so
            // bone 7 arrives as 7.0.
            glTexCoordPointer(4, GL_INT, 0, part->bone_indices);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    glDrawElements(GL_TRIANGLES, 3 * part->triangle_count, GL_UNSIGNED_INT, part->triangles);
    if (shaders_in_use) {
        // Unit 3 is still selected from the setup above, so the units are switched off from 3 down
        // to 1. Ending on unit 0 matters: the last disables, and the next caller's
        // glTexCoordPointer, must act on unit 0.
        if (skinned) {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY); // unit 3
            gl_ext.ClientActiveTextureARB(GL_TEXTURE2_ARB);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        gl_ext.ClientActiveTextureARB(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl_ext.ClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void model_draw_part_immediate(const Model* part) {
    int skinned = part->bone_count > 0;
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < part->triangle_count * 3; i++) {
        // Each array has its own width: vertex 5 has its normal at float 15, its uv at 10 and its
        // weights at 20.
        int32_t v = part->triangles[i];
        if (shaders_in_use) {
            gl_ext.MultiTexCoord3fvARB(GL_TEXTURE1_ARB, part->tangents + v * 3);
            if (skinned) {
                gl_ext.MultiTexCoord4fvARB(GL_TEXTURE2_ARB, part->bone_weights + v * 4);
                gl_ext.MultiTexCoord4ivARB(GL_TEXTURE3_ARB, part->bone_indices + v * 4);
            }
        }
        // glVertex3fv comes last because it emits the vertex with whatever attributes are current;
        // one set after it would go to the next vertex.
        glNormal3fv(part->normals + v * 3);
        glTexCoord2fv(part->uvs + v * 2);
        glVertex3fv(part->positions + v * 3);
    }
    glEnd();
}

void model_draw_wireframe(const Model* part) {
    for (int32_t i = 0; i < part->triangle_count; i++) {
        const int32_t* t = part->triangles + i * 3;
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 3; k++) glVertex3fv(part->positions + t[k] * 3);
        glEnd();
    }
}

static void draw_part(Model* part, const float* centres, const float* translations,
                      const float* rotations, int32_t bone_count) {
    // Skinning has to finish before the arrays are read below. It depends on the caller's bone
    // count, so model_draw, which passes 0 and NULL arrays, skips it even for a part that has
    // bones.
    if (bone_count > 0) model_skin_part(part, centres, translations, rotations, bone_count);
    model_vertices_drawn += part->vertex_count;
    model_triangles_drawn += part->triangle_count;
    // A compiled list wins over no_vertex_arrays, which only chooses between the two ways of
    // sending a part without one.
    if (part->display_list)
        glCallList(part->display_list);
    else if (no_vertex_arrays)
        model_draw_part_immediate(part);
    else
        model_draw_part_arrays(part);
}

void model_draw_skinned(Model* model, const float eye[3], const float position[3],
                        const float rotation[9], const float* bone_centres,
                        const float* bone_translations, const float* bone_rotations,
                        int32_t bone_count) {
    (void)eye;
    (void)rotation;
    // The diffuse material is expected to be white on entry: ordinary parts never set it, and
    // special ones put it back.
    static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Model* drawn = model_choose_lod(model, position);
    gl_set_bone_uniforms(bone_count, bone_centres, bone_translations, bone_rotations);
    for (Model* part = drawn; part; part = part->next_part) {
        // Reflective parts and everything after the first one belong to the reflective pass.
        if (part->shininess == -1.0f) break;
        // Shininess -2 marks a part lit by ambient light alone in fixed-function lighting. Its
        // colour becomes the light's ambient term, while black diffuse and specular remove what
        // depends on direction.
        int special = part->shininess == -2.0f;
        if (special) {
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
            glLightfv(GL_LIGHT0, GL_AMBIENT, part->color);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, black);
            glMaterialfv(GL_FRONT, GL_SPECULAR, black);
            glMaterialf(GL_FRONT, GL_SHININESS, 1.0f);
        } else {
            // An exponent of 0 would give full specular wherever the light reaches, since x^0 is
            // 1, so it is held to at least 0.125: 0 becomes 0.125, and 32 stays 32.
            glMaterialfv(GL_FRONT, GL_SPECULAR, part->color);
            glMaterialf(GL_FRONT, GL_SHININESS,
                        part->shininess > 0.125f ? part->shininess : 0.125f);
        }
        draw_part(part, bone_centres, bone_translations, bone_rotations, bone_count);
        if (special) {
            // The light state is shared by whatever is drawn next, so it is restored from lighting
            // at once. Specular and shininess need no restoring here, as the next part sets its
            // own.
            const float global[4] = {lighting.global_ambient[0], lighting.global_ambient[1],
                                     lighting.global_ambient[2], 1.0f};
            const float ambient[4] = {lighting.ambient[0], lighting.ambient[1], lighting.ambient[2],
                                      1.0f};
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
            glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
        }
    }
}

void model_draw_reflective_skinned(Model* model, const float eye[3], const float position[3],
                                   const float rotation[9], const float* bone_centres,
                                   const float* bone_translations, const float* bone_rotations,
                                   int32_t bone_count) {
    // This pass picks its level anew, so the camera position and lod settings must not change
    // between the two passes, or they could draw parts of different levels.
    Model* drawn = model_choose_lod(model, position);
    gl_set_bone_uniforms(bone_count, bone_centres, bone_translations, bone_rotations);
    for (Model* part = drawn; part; part = part->next_part) {
        if (part->shininess != -1.0f) continue;
        if (!shaders_in_use) model_compute_reflection_uvs(part, eye, position, rotation);
        // The strength in color[3] is multiplied into the colour and alpha is sent as 1: red 0.8
        // at strength 0.5 goes out as 0.4.
        float a = part->color[3];
        glColor4f(part->color[0] * a, part->color[1] * a, part->color[2] * a, 1.0f);
        draw_part(part, bone_centres, bone_translations, bone_rotations, bone_count);
    }
}

void model_draw(Model* model, const float eye[3], const float position[3],
                const float rotation[9]) {
    model_draw_skinned(model, eye, position, rotation, NULL, NULL, NULL, 0);
}

void model_draw_reflective(Model* model, const float eye[3], const float position[3],
                           const float rotation[9]) {
    model_draw_reflective_skinned(model, eye, position, rotation, NULL, NULL, NULL, 0);
}
