// The GL half of a terrain load, made only when a context exists: the render path, the tile,
// roost and decal pictures, the normal map and the shading pieces.
#include <string.h>

#include "terrain/terrain_internal.h"

// Builds the resources that depend on how the ground is drawn. The render path is settled first,
// because everything after it branches on it: path 1 keeps tile and decal pictures as pixels in
// memory, while paths 2 and 3 load them as textures and also build shading pieces. The heights and
// tile lists must already be loaded. Decal pictures have their own entry point, which reads the
// render path and the normals flag and so must run after the main one.
int32_t ground_texture_size = 128;

static void choose_render_path(Heightfield* hf, int32_t requested) {
    // Path 1 is the fallback. A request for 3 without framebuffer support, or one that yields no
    // framebuffer name, ends here and not on path 2.
    hf->render_path = 1;
    if (requested == 3 && gl_capabilities.has_framebuffer_object && gl_ext.GenFramebuffersEXT) {
        GLuint framebuffer = 0;
        gl_ext.GenFramebuffersEXT(1, &framebuffer);
        if (framebuffer) {
            hf->render_path = 3;
            hf->framebuffer = framebuffer;
        }
    } else if (requested == 2) {
        hf->render_path = 2;
    }
    hf->block_texture_size = ground_texture_size;
    // Only the framebuffer path may use blocks above 256; a setting of 512 becomes 256 on the
    // other two.
    if (hf->render_path != 3 && hf->block_texture_size > 256) hf->block_texture_size = 256;
    static const char* const MESSAGES[4] = {"", "Terrain texture rendering with TexSubImage",
                                            "Terrain texture rendering with CopyTexSubImage",
                                            "Terrain texture rendering with framebuffer objects"};
    console_print(MESSAGES[hf->render_path]);
}

static void load_tile_pictures(Heightfield* hf) {
    if (debug_level)
        kobl_log("%lu bytes texture memory used before ground tiles loaded\n",
                 (unsigned long)texture_memory_bytes);
    for (int32_t t = 0; t < hf->tile_count; t++) {
        const char* name = hf->tile_names[t];
        // A picture that does not load leaves the tile without one; the tile still counts.
        if (name && hf->render_path == 1)
            texture_load_image(name, &hf->tile_pixels[t], &hf->tile_width[t], &hf->tile_height[t]);
        else if (name)
            hf->tile_textures[t] = texture_load(name);
        // Roost textures are loaded on every path, even for a tile without a picture, with a
        // shared default where no name is given.
        for (int32_t k = 0; k < TERRAIN_ROOST_TYPES; k++) {
            const char* roost = hf->roost_texture_names[t][k];
            hf->roost_types[t][k].texture = texture_load(roost ? roost : "@roost.png");
        }
    }
    if (debug_level)
        kobl_log("%lu bytes texture memory used after ground tiles loaded\n",
                 (unsigned long)texture_memory_bytes);
}

static void make_normal_map(Heightfield* hf) {
    begin_progress_step("Creating terrain normals");
    size_t samples = (size_t)hf->grid_size * (size_t)hf->grid_size;
    // Three bytes per sample, allocated before the loop because terrain_shade_normal writes into
    // it.
    hf->normal_map = (uint8_t*)xmalloc((uint32_t)(samples * 3));
    // Shading a sample with terrain normals on also writes its normal-map bytes.
    for (int32_t j = 0; j < hf->grid_size; j++) {
        show_progress_spinner("Creating terrain normals");
        for (int32_t i = 0; i < hf->grid_size; i++) terrain_shade_normal(hf, i, j);
    }
}

// Smallest power of two that holds the span, capped at 512: 256 stays 256, 300 gives 512, and 900
// also gives 512.
static int32_t piece_side(int32_t span) {
    int32_t side = 1;
    while (side < span && side < 512) side <<= 1;
    return side;
}

static void make_shading_pieces(Heightfield* hf) {
    int32_t twice_tiles = 2 << hf->log2_tiles;
    // Pieces lie 384 apart, and this rounds up. With log2_tiles of 8, twice_tiles is 512, so (4 +
    // 2) / 3 gives 2 pieces a side.
    int32_t p = (twice_tiles / 128 + 2) / 3;
    begin_progress_step("Creating low detail textures");
    hf->shading_pieces = p;
    if (debug_level)
        kobl_log("%dx%d low detail textures needed for %dx%d field\n", p, p, hf->grid_size,
                 hf->grid_size);
    hf->shading_piece_textures = (TextureId*)xmalloc((uint32_t)(p * p) * sizeof(TextureId));
    for (int32_t r = 0; r < p; r++) {
        for (int32_t c = 0; c < p; c++) {
            int32_t lx, lz;
            // All pieces share scratch_pixels, so each must be uploaded before the next one is
            // filled.
            terrain_fill_shading_piece(hf, c, r, hf->scratch_pixels, &lx, &lz);
            hf->shading_piece_textures[r * p + c] =
                upload_texture_no_mips(hf->scratch_pixels, lx, lz, 3);
        }
    }
    // Taken from the last piece, which covers what is left plus 128. For 512 and 2 pieces that is
    // 512 - 384 + 128 = 256, so the scale is 1/256.
    hf->shading_piece_scale = 1.0f / (float)piece_side(twice_tiles - 384 * (p - 1) + 128);
    // One bit per piece, row by row, rounded up to whole bytes: 9 pieces need 2 bytes. All bits
    // start clear because every piece was just uploaded; terrain_invalidate_rect sets them later.
    hf->shading_piece_dirty = (uint8_t*)xmalloc((uint32_t)(p * p + 7) / 8);
    memset(hf->shading_piece_dirty, 0, (size_t)(p * p + 7) / 8);
    hf->shading_piece_cursor = 0;
}

// The decal's normal or specular picture: its name with the extension replaced, PNG first.
static TextureId load_sibling(const char* name, const char* suffix_png, const char* suffix_ppm) {
    // "mud.png" becomes "mud_tnorm.png". A name without a dot has no sibling, and 0 is returned.
    const char* dot = strrchr(name, '.');
    if (!dot) return 0;
    size_t stem = (size_t)(dot - name);
    // Sized for the PNG suffix and reused for the PPM one, so suffix_ppm must not be longer than
    // suffix_png.
    char* sibling = (char*)xmalloc((uint32_t)(stem + strlen(suffix_png) + 1));
    memcpy(sibling, name, stem);
    strcpy(sibling + stem, suffix_png);
    TextureId id = texture_load(sibling);
    if (!id) {
        strcpy(sibling + stem, suffix_ppm);
        id = texture_load(sibling);
    }
    mem_free(sibling);
    return id;
}

void terrain_load_decal_pictures(Heightfield* hf) {
    Decal* decals = (Decal*)hf->decals.data;
    for (int32_t k = 0; k < hf->decals.count; k++) {
        Decal* d = &decals[k];
        // A decal whose picture fails keeps its record; the composers skip it.
        if (hf->render_path == 1) {
            texture_load_image(d->name, &d->pixels, &d->width, &d->height);
            continue;
        }
        d->texture = texture_load(d->name);
        // Siblings are looked for only when the main picture loaded and terrain normals are on.
        if (d->texture && hf->terrain_normals) {
            d->normal_texture = load_sibling(d->name, "_tnorm.png", "_tnorm.ppm");
            d->spec_texture = load_sibling(d->name, "_tspec.png", "_tspec.ppm");
        }
    }
}

int terrain_create_gl_resources(Heightfield* hf, int32_t requested_path) {
    choose_render_path(hf, requested_path);
    // Set before the normal map is made, since the shading code and the decal loader depend on it.
    // It stays off on path 1, where no normal map is built.
    hf->terrain_normals =
        shader_terrain_normals && terrain_lighting.dynamic_lighting && hf->render_path >= 2;
    load_tile_pictures(hf);
    if (hf->terrain_normals) make_normal_map(hf);
    if (hf->render_path >= 2) make_shading_pieces(hf);
    if (debug_level)
        kobl_log("%lu bytes texture memory used after low detail ground textures\n",
                 (unsigned long)texture_memory_bytes);
    begin_progress_step("Creating LOD textures");
    terrain_create_lod_textures(hf);
    return 1;
}
