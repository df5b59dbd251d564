// Composing one ground texture with OpenGL (render paths 2 and 3): tiles and decals drawn as
// textured quads into a Q x Q viewport, the shading blended in from its piece textures; with
// terrain normals also the normal-map and specular pictures. Path 3 draws straight into the
// texture through the framebuffer object, path 2 into the back buffer to be copied.
#include <stdio.h>

#include "terrain/terrain_internal.h"

// A broken framebuffer would otherwise print its error for every ground texture of every
// frame; once per terrain is enough to tell.
int32_t framebuffer_error_reported = 0;

// Prepares the target and the matrices for one picture. Only path 3 attaches texture t; path 2
// draws into the back buffer, and terrain_gl_compose_picture copies the result into t.
void terrain_begin_block_render(Heightfield* hf, TextureId t, int32_t, int32_t, int32_t) {
    int32_t q = hf->block_texture_size;
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, q, q);
    if (hf->render_path == 3) {
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, hf->framebuffer);
        gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       t, 0);
        GLenum status = gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
            if (!framebuffer_error_reported) {
                char text[64];
                snprintf(text, sizeof text, "Framebuffer error %x", (unsigned)status);
                console_print(text);
                framebuffer_error_reported = 1;
            }
            gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            return;
        }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is 0.5 away and 0.5 to each side, so at depth 1 the view spans -1..1. That is
    // why vertices here have z = -1 and x and y can be treated as picture coordinates.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 0.5, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The whole picture as one quad with texture coordinates equal to its corners.
static void full_quad(void) {
    glBegin(GL_QUADS);
    glTexCoord2f(-1.0f, -1.0f);
    glVertex3f(-1.0f, -1.0f, -1.0f);
    glTexCoord2f(1.0f, -1.0f);
    glVertex3f(1.0f, -1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, -1.0f);
    glTexCoord2f(-1.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, -1.0f);
    glEnd();
}

// Loads the current matrix so that texture coordinates -1..1 cover the ss-texel square at (sx, sz)
// of its shading piece. The caller must have selected GL_TEXTURE matrix mode and the wanted
// texture unit, since both the matrix and the binding belong to that unit.
void terrain_gl_bind_shading_piece(Heightfield* hf, int32_t sx, int32_t sz, int32_t ss) {
    int32_t p = hf->shading_pieces;
    // Pieces start every 384 texels, and their own area begins 64 texels in. The low corner alone
    // picks the piece, so the square's far side must still fit within that piece's margin.
    int32_t px = sx / 384, pz = sz / 384;
    float fx = px == p - 1 ? hf->shading_piece_scale : 0.001953125f;
    float fz = pz == p - 1 ? hf->shading_piece_scale : 0.001953125f;
    // The half aims at texel centres. For sx = 400 and ss = 16, px is 1 and the local start is 400
    // - 384 + 64 = 80, so with the 1/512 scale ua is 80.5/512 and ub is 96.5/512.
    float ua = ((float)(sx - 384 * px + 64) + 0.5f) * fx;
    float ub = ((float)(sx + ss - 384 * px + 64) + 0.5f) * fx;
    float va = ((float)(sz - 384 * pz + 64) + 0.5f) * fz;
    float vb = ((float)(sz + ss - 384 * pz + 64) + 0.5f) * fz;
    glBindTexture(GL_TEXTURE_2D, hf->shading_piece_textures[pz * p + px]);
    glLoadIdentity();
    glTranslatef((ua + ub) / 2.0f, (va + vb) / 2.0f, 0.0f);
    glScalef((ub - ua) / 2.0f, (vb - va) / 2.0f, 1.0f);
}

// The square's part of its shading piece (or, with terrain normals, of the normal map) over the
// whole picture, with the blend already set.
static void draw_shading_quad(Heightfield* hf, int32_t x, int32_t z, int32_t d) {
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    // Tile units are doubled because a tile spans two height-grid cells, and the shading is
    // addressed per cell.
    terrain_gl_bind_shading_piece(hf, 2 * x, 2 * z, 2 * d);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    full_quad();
    // The texture matrix goes back to identity, or the tile and decal quads drawn later would be
    // mapped through this square's transform.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// Draws the d x d tiles whose low corner is (x, z), then the decals, then the shading. The square
// must lie inside the tilemap, as the indices are not checked.
void terrain_gl_render_block(Heightfield* hf, int32_t x, int32_t z, int32_t d) {
    float s = 2.0f / (float)d;
    int32_t tiles = 1 << hf->log2_tiles;
    TextureId bound = 0;
    int any_bound = 0;
    for (int32_t i = 0; i < d; i++) {
        for (int32_t j = 0; j < d; j++) {
            int32_t tile = hf->tilemap[(size_t)(z + i) * (size_t)tiles + (size_t)(x + j)];
            TextureId texture = hf->tile_textures[tile];
            glDisable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
            // The flag is needed besides the name because `bound` starts at 0, which could equal a
            // tile's texture name.
            if (!any_bound || texture != bound) glBindTexture(GL_TEXTURE_2D, texture);
            bound = texture, any_bound = 1;
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
            glColor3f(1.0f, 1.0f, 1.0f);
            float x0 = (float)j * s - 1.0f, y0 = (float)i * s - 1.0f;
            glBegin(GL_QUADS);
            // Only the middle 14/16 of the tile's texture is shown, leaving out a sixteenth along
            // each edge.
            glTexCoord2f(0.0625f, 0.0625f);
            glVertex3f(x0, y0, -1.0f);
            glTexCoord2f(0.9375f, 0.0625f);
            glVertex3f(x0 + s, y0, -1.0f);
            glTexCoord2f(0.9375f, 0.9375f);
            glVertex3f(x0 + s, y0 + s, -1.0f);
            glTexCoord2f(0.0625f, 0.9375f);
            glVertex3f(x0, y0 + s, -1.0f);
            glEnd();
        }
    }
    hf->ground_compose_count += d * d;
    // Decals go in before the shading so that it darkens or brightens them together with the
    // tiles.
    terrain_gl_draw_block_decals(hf, x, z, d, 0);
    if (hf->terrain_normals) return;
    // 2 x colour x shading: the shading's 128 stands for 1.0, as on the processor.
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    draw_shading_quad(hf, x, z, d);
}

// pu and pv run 0..1 along the decal's full sides a2 and z2, starting from its corner `origin`.
static void decal_vertex(float s, float t, const float* origin, const float* a2, const float* z2,
                         float pu, float pv) {
    glTexCoord2f(s, t);
    glVertex3f(origin[0] + pu * a2[0] + pv * z2[0], origin[1] + pu * a2[1] + pv * z2[1], -1.0f);
}

// Draws one picture of each nearby decal: kind 0 takes its colour, 1 its normals, 2 its specular.
// The list comes from coarse buckets, so some decals may miss the square and are simply clipped.
// Indices ascend, so a later decal blends over an earlier one. Blending is left on, even when the
// list is empty.
void terrain_gl_draw_block_decals(Heightfield* hf, int32_t x, int32_t z, int32_t d, int32_t kind) {
    if (!hf->decals.data) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    float sp = hf->grid_spacing;
    float x0 = (float)(2 * x) * sp, z0 = (float)(2 * z) * sp;
    const GrowableArray* list =
        terrain_decals_in_rect(hf, x0, z0, (float)(2 * (x + d)) * sp, (float)(2 * (z + d)) * sp);
    if (list->count == 0) return;
    hf->ground_compose_count += list->count;
    // Turns feet into fractions of the square's side: d = 4 with 1 ft spacing gives 8 ft, so h is
    // 0.125.
    float h = 1.0f / ((float)(2 * d) * sp);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor3f(1.0f, 1.0f, 1.0f);
    const Decal* decals = (const Decal*)hf->decals.data;
    TextureId bound = 0;
    int open = 0;
    for (int32_t k = 0; k < list->count; k++) {
        const Decal* decal = &decals[((const int32_t*)list->data)[k]];
        TextureId texture = kind == 0   ? decal->texture
                            : kind == 1 ? decal->normal_texture
                                        : decal->spec_texture;
        if (!texture) continue;
        // Neighbours in the list with the same texture share one glBegin. A texture change must
        // close it first, because OpenGL does not allow binding between glBegin and glEnd.
        if (!open || texture != bound) {
            if (open) glEnd();
            glBindTexture(GL_TEXTURE_2D, texture);
            glBegin(GL_QUADS);
            bound = texture, open = 1;
        }
        float a = decal->aspect, s = decal->size;
        // The decal's centre in picture coordinates: with h = 0.125, a decal 4 ft from x0 lands at
        // 0.
        float m[2] = {2.0f * h * (decal->x - x0) - 1.0f, 2.0f * h * (decal->z - z0) - 1.0f};
        // Half sides: the picture is 2 units wide, so half of s feet is s * h units. A 2 ft side
        // with h = 0.125 gives 0.25.
        float ax[2] = {decal->cos_angle * a * s * h, -decal->sin_angle * a * s * h};
        float az[2] = {decal->sin_angle * s * h, decal->cos_angle * s * h};
        float origin[2] = {m[0] - ax[0] - az[0], m[1] - ax[1] - az[1]};
        float a2[2] = {2.0f * ax[0], 2.0f * ax[1]}, z2[2] = {2.0f * az[0], 2.0f * az[1]};
        // That renderer failed on quads larger than 256 ft: cut them into pieces.
        int32_t pieces = 1;
        float part = 1.0f;
        // A size of 600 ft goes from 300 ft halves to 150 ft quarters, so 4 x 4 quads. `part` is a
        // power of two, hence neighbouring pieces compute exactly the same shared corners and
        // leave no gaps.
        if (ati_workaround == 1 && s > 256.0f) {
            pieces = 2, part = 0.5f;
            while (part * s > 256.0f) part *= 0.5f, pieces *= 2;
        }
        for (int32_t j = 0; j < pieces; j++) {
            for (int32_t i = 0; i < pieces; i++) {
                float u0 = (float)j * part, u1 = (float)(j + 1) * part;
                float v0 = (float)i * part, v1 = (float)(i + 1) * part;
                decal_vertex(u0, v0, origin, a2, z2, u0, v0);
                decal_vertex(u1, v0, origin, a2, z2, u1, v0);
                decal_vertex(u1, v1, origin, a2, z2, u1, v1);
                decal_vertex(u0, v1, origin, a2, z2, u0, v1);
            }
        }
    }
    if (open) glEnd();
}

// Lays down the ground's normals first, then blends the decals' normal pictures over them with the
// terrain normals program, which has the same ground piece bound on unit 1.
void terrain_gl_render_normal_block(Heightfield* hf, int32_t x, int32_t z, int32_t d) {
    glDisable(GL_BLEND);
    draw_shading_quad(hf, x, z, d);
    gl_use_program(SHADER_TERRAIN_NORMALS);
    gl_ext.ActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    terrain_gl_bind_shading_piece(hf, 2 * x, 2 * z, 2 * d);
    glMatrixMode(GL_MODELVIEW);
    // Decal drawing binds to the active unit, so unit 0 must be selected again or it would replace
    // the ground piece on unit 1.
    gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
    terrain_gl_draw_block_decals(hf, x, z, d, 1);
    // Unit 1 keeps its own enable, binding and texture matrix, so each is undone here before
    // fixed-function drawing resumes.
    gl_ext.ActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    gl_ext.ActiveTextureARB(GL_TEXTURE0_ARB);
    gl_use_program(SHADER_FIXED);
}

// Fills the picture with one plain colour, for which the quad's texture coordinates do not matter,
// and blends the decals' specular pictures over it.
void terrain_gl_render_spec_block(Heightfield* hf, int32_t x, int32_t z, int32_t d) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(0.0f, 1.0f, 1.0f);
    full_quad();
    terrain_gl_draw_block_decals(hf, x, z, d, 2);
}

void terrain_gl_compose_picture(Heightfield* hf, TextureId t, int32_t kind, int32_t x, int32_t z,
                                int32_t d) {
    terrain_begin_block_render(hf, t, x, z, d);
    if (kind == 0)
        terrain_gl_render_block(hf, x, z, d);
    else if (kind == 1)
        terrain_gl_render_normal_block(hf, x, z, d);
    else
        terrain_gl_render_spec_block(hf, x, z, d);
    if (hf->render_path == 3) {
        // The texture must stop being the render target before its mipmaps are built from it.
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glBindTexture(GL_TEXTURE_2D, t);
        if (ground_mipmaps_enabled) gl_ext.GenerateMipmapEXT(GL_TEXTURE_2D);
    } else {
        int32_t q = hf->block_texture_size;
        glBindTexture(GL_TEXTURE_2D, t);
        // Copies the same lower-left q x q pixels that the viewport covered, so nothing else may
        // draw there in between. Only level 0 is filled.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, q, q);
    }
    // Just the depth writes come back; the depth test, viewport and matrices stay as composing
    // left them, so the caller must set its own.
    glDepthMask(GL_TRUE);
}
