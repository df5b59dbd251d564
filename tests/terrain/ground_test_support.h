// Fields for the ground mesh, decal and texture tests: the small test fields of
// terrain_test_support.h with what the ground needs besides (quadtree arrays, tile map, decal
// lists), all without GL.
#pragma once

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "terrain/terrain_internal.h"
#include "terrain_test_support.h"

// Adds the quadtree arrays and runs the error pass to completion.
inline void add_lod_arrays(Heightfield* hf, float tolerance = 0.02f) {
    int32_t nodes = terrain_lod_node_count(hf->log2_tiles);
    hf->lod_active = (uint8_t*)calloc((size_t)(nodes + 7) / 8, 1);
    hf->lod_errors = (float*)calloc((size_t)nodes, sizeof(float));
    hf->lod_errors_next = (float*)calloc((size_t)nodes, sizeof(float));
    hf->lod_tolerance = tolerance;
    hf->lod_pass_level = hf->log2_tiles;
    hf->lod_pass_revision = 0;
    terrain_update_lod_errors(hf, 2147483647);
}

// A tile map of tile_count tiles (all 0 when tile_count is 1), block stamps never drawn, and
// the decal list with its grid when with_decals is set.
inline void add_ground_tables(Heightfield* hf, int32_t tile_count, int with_decals) {
    int32_t tiles = 1 << hf->log2_tiles;
    hf->tilemap = (uint8_t*)calloc((size_t)tiles * tiles, 1);
    for (int32_t k = 0; k < tiles * tiles; k++) hf->tilemap[k] = (uint8_t)(k % tile_count);
    hf->tile_count = tile_count;
    int32_t side = 1 << (hf->log2_tiles - 6);
    hf->block_stamps = (int32_t*)malloc(sizeof(int32_t) * (size_t)side * side);
    for (int32_t k = 0; k < side * side; k++) hf->block_stamps[k] = -1;
    if (with_decals) {
        array_init(&hf->decals, (int32_t)sizeof(Decal));
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) array_init(&hf->decal_grid[r][c], (int32_t)sizeof(int32_t));
        for (int k = 0; k < 2; k++) array_init(&hf->decal_scratch[k], (int32_t)sizeof(int32_t));
    }
}

inline void free_ground_field(Heightfield* hf) {
    free(hf->lod_active);
    free(hf->lod_errors);
    free(hf->lod_errors_next);
    free(hf->tilemap);
    free(hf->block_stamps);
    if (hf->decals.data) {
        array_free(&hf->decals);
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) array_free(&hf->decal_grid[r][c]);
        for (int k = 0; k < 2; k++) array_free(&hf->decal_scratch[k]);
    }
    free_test_field(hf);
}

inline Decal make_decal(float x, float z, float angle, float size, float aspect) {
    Decal d;
    memset(&d, 0, sizeof d);
    d.x = x, d.z = z, d.angle = angle, d.size = size, d.aspect = aspect;
    d.sin_angle = sinf(angle), d.cos_angle = cosf(angle);
    return d;
}

inline std::vector<int32_t> list_of(const GrowableArray* list) {
    const int32_t* p = (const int32_t*)list->data;
    return std::vector<int32_t>(p, p + list->count);
}

// An RGBA chain of w x h whose level 0 pixel (x, y) is set by f(x, y, pixel); the smaller
// levels are filtered from it. Free with free().
template <typename F> uint8_t* make_picture(int32_t w, int32_t h, F f) {
    uint8_t* p = (uint8_t*)calloc(mip_chain_bytes(w, h, 4), 1);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) f(x, y, p + ((size_t)y * w + x) * 4);
    make_mips_rgba(p, w, h);
    return p;
}

// Draws the ground with terrain_draw into a side x side framebuffer object cleared to magenta,
// from view_position pitched down by pitch degrees (0 looks along -z) through a frustum of
// half width at the near plane; the RGB pixels read back, bottom row first. Needs a context.
inline std::vector<uint8_t> draw_ground_from_view(Heightfield* hf, int32_t side, double half_width,
                                                  double near_plane, float pitch) {
    GLuint colour = 0, depth = 0, fbo = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, NULL);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl_ext.GenRenderbuffersEXT(1, &depth);
    gl_ext.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    gl_ext.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, side, side);
    gl_ext.GenFramebuffersEXT(1, &fbo);
    gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                   colour, 0);
    gl_ext.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                      GL_RENDERBUFFER_EXT, depth);
    glViewport(0, 0, side, side);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-half_width, half_width, -half_width, half_width, near_plane, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(pitch, 1.0f, 0.0f, 0.0f);
    glTranslatef(-hf->view_position[0], -hf->view_position[1], -hf->view_position[2]);
    terrain_draw(hf);
    std::vector<uint8_t> pixels((size_t)side * side * 3);
    glReadPixels(0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glDisable(GL_DEPTH_TEST);
    gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gl_ext.DeleteFramebuffersEXT(1, &fbo);
    gl_ext.DeleteRenderbuffersEXT(1, &depth);
    glDeleteTextures(1, &colour);
    return pixels;
}
