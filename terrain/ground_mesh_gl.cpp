// The ground mesh in OpenGL: the state around a drawing, the two fan sinks (immediate mode and
// vertex arrays), and the per-frame level-of-detail steps the shell calls.
#include "terrain/terrain_internal.h"

// Puts the ground on screen by setting OpenGL state, handing terrain_draw_ground a sink and
// undoing the state afterwards. The quadtree walk calls back into the sink, binding textures when
// the colour texture or detail level changes and then sending each fan. Texture unit 0 has to be
// active whenever a colour texture is bound, so code that switches units returns to it. The
// activation distances the walk relies on are advanced separately by the update functions.
static void bind_ground_textures(void*, const Heightfield* hf, TextureId colour, TextureId normal,
                                 TextureId spec, int32_t) {
    glBindTexture(GL_TEXTURE_2D, colour);
    if (!hf->terrain_normals) return;
    gl_ext.ActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, normal);
    gl_ext.ActiveTextureARB(GL_TEXTURE2_ARB);
    glBindTexture(GL_TEXTURE_2D, spec);
    gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
}

void terrain_emit_fan_immediate(void*, const float* xyz, const float* uv, int32_t count) {
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    for (int32_t k = 0; k < count; k++) {
        glTexCoord2fv(uv + 2 * k);
        glVertex3fv(xyz + 3 * k);
    }
    glEnd();
}

// The pointer arguments go unused, so this works only after terrain_draw has set the array
// pointers. glDrawArrays reads the vertices during the call, which lets the next fan overwrite the
// same buffers.
void terrain_emit_fan_array(void*, const float*, const float*, int32_t count) {
    // The arrays already point at the fan buffers the vertices were built in.
    glColor3f(1.0f, 1.0f, 1.0f);
    glDisableClientState(GL_COLOR_ARRAY);
    glDrawArrays(GL_TRIANGLE_FAN, 0, count);
}

static const GroundFanSink IMMEDIATE_SINK = {NULL, bind_ground_textures,
                                             terrain_emit_fan_immediate};
static const GroundFanSink ARRAY_SINK = {NULL, bind_ground_textures, terrain_emit_fan_array};

// Leaves the given unit active; the caller must switch back to unit 0.
static void set_texturing(int32_t unit, int on) {
    gl_ext.ActiveTextureARB(unit);
    if (on) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
}

void terrain_draw(Heightfield* hf) {
    if (!hf->heights) return;
    if (!no_vertex_arrays) {
        glVertexPointer(3, GL_FLOAT, 0, ground_fan_xyz);
        glTexCoordPointer(2, GL_FLOAT, 0, ground_fan_uv);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, ground_fan_rgba);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisable(GL_BLEND);
    if (hf->terrain_normals) {
        gl_use_program(SHADER_TERRAIN);
        set_texturing(GL_TEXTURE1_ARB, 1);
        set_texturing(GL_TEXTURE2_ARB, 1);
        gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    // The sink must follow the same flag as the pointer setup above, since the array sink draws
    // from those pointers.
    terrain_draw_ground(hf, no_vertex_arrays ? &IMMEDIATE_SINK : &ARRAY_SINK);
    if (hf->terrain_normals) {
        gl_use_program(SHADER_FIXED);
        set_texturing(GL_TEXTURE2_ARB, 0);
        set_texturing(GL_TEXTURE1_ARB, 0);
        gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // Unbinding here does not upset the bind cache, because terrain_draw_ground resets it before
    // each walk.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    if (!no_vertex_arrays) {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

void terrain_update_lod(Heightfield* hf) {
    if (!hf->heights) return;
    // A node two cells wide costs 10 for each of its two triangles, its rows adding 1 + 0 - 1, so
    // 8000 covers about 400 such nodes a call.
    terrain_update_lod_errors(hf, 8000);
    terrain_upload_shading_pieces(hf, 1);
}

void terrain_complete_lod(Heightfield* hf) {
    if (!hf->heights) return;
    // The largest int32_t serves as the budget, so the pass is not spread over frames; one already
    // under way resumes where it stopped.
    terrain_update_lod_errors(hf, 2147483647);
    terrain_upload_shading_pieces(hf, 1);
    hf->viewer_cell_x = TERRAIN_NO_VIEWER_CELL;
}
