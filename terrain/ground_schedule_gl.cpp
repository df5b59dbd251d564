// The ground textures' OpenGL side: their creation with chequered placeholders at load, the
// upload of changed shading pieces, and the compositor that draws a square on the chosen path.
#include <string.h>

#include "terrain/terrain_internal.h"

// Creates the ground textures and their bookkeeping, then feeds and draws them for the scheduler.
// terrain_create_lod_textures leaves detail states at 0 and block stamps at -1, which makes the
// scheduler draw over each placeholder. Changed shading travels from the dirty bits through
// terrain_upload_shading_pieces, which marks the covered cells stale and refreshes the piece's
// texture, so a later composition picks it up. Composition reaches OpenGL or the software renderer
// through ground_real_compositor, according to render_path.
TextureId terrain_create_placeholder_texture(Heightfield* hf, int32_t check, int32_t brightness) {
    int32_t q = hf->block_texture_size;
    // check is a divisor below, so it must not be 0.
    if (check < 1) check = 1;
    uint8_t* pixels = (uint8_t*)xmalloc((uint32_t)mip_chain_bytes(q, q, 3));
    for (int32_t i = 0; i < q; i++) {
        for (int32_t j = 0; j < q; j++) {
            // The parity of the two square numbers picks the colour; brightness 0 gives a wholly
            // black picture.
            uint8_t value = (uint8_t)(((i / check) ^ (j / check)) & 1 ? 255 * brightness / 255 : 0);
            memset(pixels + ((size_t)i * (size_t)q + (size_t)j) * 3, value, 3);
        }
    }
    make_mips_rgb(pixels, q, q);
    TextureId t = upload_texture_with_mips(pixels, q, q, 3);
    mem_free(pixels);
    if (!t) return 0;
    glBindTexture(GL_TEXTURE_2D, t);
    // GL_NEAREST reads the base level alone, so smaller levels cannot show outdated content. The
    // mipmapped filter is chosen below by path; with GL_GENERATE_MIPMAP_SGIS, GL rebuilds them
    // whenever the base level changes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (ground_mipmaps_enabled) {
        if (hf->render_path == 3) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            gl_ext.GenerateMipmapEXT(GL_TEXTURE_2D);
        } else if (hf->render_path == 2 && gl_capabilities.has_generate_mipmap) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
        } else if (hf->render_path == 1) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

// Needs log2_tiles of at least 6, or the shift that gives the blocks per side would be negative.
int terrain_create_lod_textures(Heightfield* hf) {
    framebuffer_error_reported = 0;
    for (int32_t level = 0; level < TERRAIN_DETAIL_LEVELS; level++) {
        show_progress_spinner("Creating LOD textures");
        // Finer squares and darker tones tell the levels apart: level 0 has squares of 64 at
        // brightness 255, level 1 squares of 32 at 212.
        int32_t check = 64 >> level, brightness = (1530 - 255 * level) / 6;
        for (int32_t r = 0; r < 4; r++) {
            for (int32_t c = 0; c < 4; c++) {
                hf->detail_textures[level][r][c] =
                    terrain_create_placeholder_texture(hf, check, brightness);
                hf->detail_normal_textures[level][r][c] =
                    hf->terrain_normals ? terrain_create_placeholder_texture(hf, check, brightness)
                                        : 0;
                hf->detail_spec_textures[level][r][c] =
                    hf->terrain_normals ? terrain_create_placeholder_texture(hf, check, brightness)
                                        : 0;
                hf->detail_state[level][r][c] = 0;
                hf->detail_stamps[level][r][c] = 0;
            }
        }
    }
    int32_t side = 1 << (hf->log2_tiles - 6), count = side * side;
    int32_t arrays = hf->terrain_normals ? 3 : 1;
    // One allocation holds up to three arrays in a row: with 16 blocks, normals start at entry 16
    // and spec at 32. The other two pointers lie inside it and must not be freed on their own.
    hf->block_textures = (TextureId*)xmalloc((uint32_t)(count * arrays) * sizeof(TextureId));
    hf->block_normal_textures = hf->terrain_normals ? hf->block_textures + count : NULL;
    hf->block_spec_textures = hf->terrain_normals ? hf->block_textures + 2 * count : NULL;
    for (int32_t b = 0; b < count; b++) {
        show_progress_spinner("Creating LOD textures");
        hf->block_textures[b] = terrain_create_placeholder_texture(hf, 16, 0);
    }
    for (int32_t b = 0; b < count && hf->terrain_normals; b++) {
        hf->block_normal_textures[b] = terrain_create_placeholder_texture(hf, 16, 0);
        hf->block_spec_textures[b] = terrain_create_placeholder_texture(hf, 16, 0);
    }
    hf->block_stamps = (int32_t*)xmalloc((uint32_t)count * sizeof(int32_t));
    for (int32_t b = 0; b < count; b++) hf->block_stamps[b] = -1;
    show_progress_done("Creating LOD textures");
    return 1;
}

// Smallest power of two that holds span, at most 512: 200 gives 256 and 640 gives 512.
static int32_t piece_side(int32_t span) {
    int32_t side = 1;
    while (side < span && side < 512) side <<= 1;
    return side;
}

// Pieces advance by 384 samples and start 64 earlier, so neighbours overlap. With log2_tiles 8 the
// span is 512: piece 0 is 512 wide, and piece 1 needs 512 - 384 + 128 = 256, starting at sample
// 320. texels must have room for up to 512 x 512 x 3 bytes.
void terrain_fill_shading_piece(const Heightfield* hf, int32_t pc, int32_t pr, uint8_t* texels,
                                int32_t* width, int32_t* height) {
    int32_t span = 2 << hf->log2_tiles;
    int32_t w = piece_side(span - 384 * pc + 128), h = piece_side(span - 384 * pr + 128);
    const uint8_t* source = hf->terrain_normals ? hf->normal_map : hf->shading;
    for (int32_t j = 0; j < h; j++) {
        int32_t sj = 384 * pr - 64 + j;
        // Samples run from 0 to span inclusive; positions outside repeat the edge sample, so piece
        // 1 above repeats sample 512 from texel 192 on.
        sj = sj < 0 ? 0 : (sj > span ? span : sj);
        for (int32_t i = 0; i < w; i++, texels += 3) {
            int32_t si = 384 * pc - 64 + i;
            si = si < 0 ? 0 : (si > span ? span : si);
            memcpy(texels, source + ((size_t)sj * (size_t)hf->grid_size + (size_t)si) * 3, 3);
        }
    }
    *width = w;
    *height = h;
}

// Uploads at most count dirty pieces. The cursor persists between calls, so each call resumes
// after the last piece visited and a piece that is often dirty cannot starve the others.
void terrain_upload_shading_pieces(Heightfield* hf, int32_t count) {
    if (hf->render_path < 2 || !hf->shading_piece_textures || !hf->shading_piece_dirty) return;
    int32_t p = hf->shading_pieces, total = p * p, uploads = 0;
    for (int32_t visit = 0; visit < total && uploads < count; visit++) {
        int32_t piece = hf->shading_piece_cursor;
        hf->shading_piece_cursor = piece + 1 < total ? piece + 1 : 0;
        uint8_t bit = (uint8_t)(1 << (piece & 7));
        if (!(hf->shading_piece_dirty[piece >> 3] & bit)) continue;
        hf->shading_piece_dirty[piece >> 3] &= (uint8_t)~bit;
        int32_t pc = piece % p, pr = piece / p;
        // Marks the 384-cell core without the overlapping border.
        terrain_stale_cells(hf, 384 * pc, 384 * pr, 384 * pc + 384, 384 * pr + 384);
        int32_t w, h;
        terrain_fill_shading_piece(hf, pc, pr, hf->scratch_pixels, &w, &h);
        glBindTexture(GL_TEXTURE_2D, hf->shading_piece_textures[piece]);
        // Replaces texels in existing storage, so the texture must already be at least w x h.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, hf->scratch_pixels);
        uploads++;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The software path draws the first picture and ignores the other two.
static void compose_square(Heightfield* hf, const TextureId pictures[3], int32_t x, int32_t z,
                           int32_t d) {
    if (hf->render_path == 1) {
        terrain_soft_render_block(hf, pictures[0], x, z, d);
        return;
    }
    if (hf->render_path < 2) return; // no GL context: nothing to compose into
    // Composing takes over the viewport, matrices and blending; the caller's frame gets them back.
    glPushAttrib(GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
    // The attribute stack saves the matrix mode but not the matrices, so both are pushed by hand.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int32_t kind = 0; kind < (hf->terrain_normals ? 3 : 1); kind++)
        terrain_gl_compose_picture(hf, pictures[kind], kind, x, z, d);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Comes last because it restores the caller's matrix mode, which the pops above change.
    glPopAttrib();
}

const GroundCompositor ground_real_compositor = {compose_square};
