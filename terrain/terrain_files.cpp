// The terrain's file entry points: opening a track's files, the load as a reader plus an
// optional GL step, the release of everything, and a flat field made in memory.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "terrain/terrain_internal.h"

// Opens, loads, builds and releases a terrain. A load reads the files, makes the GL resources if
// there is a context, then reads the decals and last their pictures; a failure reported by any
// step before the pictures ends in terrain_free. Loading and making a flat field both begin with
// terrain_reset, which drops old pointers, so a record that still owns buffers must be freed
// first. Messages are formatted into a fixed buffer and cut there if too long.
void terrain_printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    console_print(text);
}

char* terrain_file_path(const char* folder, const char* name) {
    size_t a = strlen(folder);
    size_t b = strlen(name);
    // The two extra bytes are the slash and the terminating zero, which the second memcpy brings
    // along by copying b + 1 bytes.
    char* path = (char*)xmalloc((uint32_t)(a + b + 2));
    memcpy(path, folder, a);
    path[a] = '/';
    memcpy(path + a + 1, name, b + 1);
    return path;
}

FileStream* stream_open_concat(const char* folder, const char* name, const char* mode, int report) {
    char* path = terrain_file_path(folder, name);
    FileStream* stream = stream_open(path, mode);
    // The path is cut at 950 characters so that the closing quote still fits the message buffer;
    // it is freed only after this use.
    if (!stream && report) terrain_printf("Can't open '%.950s'", path);
    mem_free(path);
    return stream;
}

// A GL context exists once the shell has detected its capabilities; without one (physics,
// race tests, benchmarks, a dedicated simulation) the terrain is read and nothing is drawn.
static int gl_context_available(void) {
    return gl_capabilities.version_major > 0;
}

int terrain_load(Heightfield* hf, const char* folder, int32_t requested_path) {
    terrain_reset(hf);
    size_t length = strlen(folder);
    hf->folder = (char*)xmalloc((uint32_t)(length + 1));
    memcpy(hf->folder, folder, length + 1);
    int gl = gl_context_available();
    // The && keeps GL creation from running before the files are read, and skips it entirely
    // without a context.
    if (!terrain_read_files(hf, folder) ||
        (gl && !terrain_create_gl_resources(hf, requested_path))) {
        terrain_free(hf);
        return 0;
    }
    begin_progress_step("Loading decals");
    if (!terrain_read_decals(hf, folder)) {
        terrain_free(hf);
        return 0;
    }
    if (gl) terrain_load_decal_pictures(hf);
    return 1;
}

// Zero ids are skipped and deleted ones set to zero, so a second pass over the same array deletes
// nothing.
static void delete_textures(TextureId* ids, int32_t count) {
    for (int32_t k = 0; k < count; k++) {
        if (ids[k]) {
            GLuint id = ids[k];
            glDeleteTextures(1, &id);
            ids[k] = 0;
        }
    }
}

static void free_decals(Heightfield* hf) {
    // This one pointer decides for the whole set: without a decal list the scratch arrays and the
    // 64 buckets are not touched either.
    if (!hf->decals.data) return;
    array_free(&hf->decals);
    for (int k = 0; k < 2; k++) array_free(&hf->decal_scratch[k]);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) array_free(&hf->decal_grid[r][c]);
}

// Texture ids are deleted before the arrays holding them are freed, and the reset comes last
// because the counts below depend on log2_tiles and shading_pieces.
void terrain_free(Heightfield* hf) {
    // Every GL object is tested before it is deleted, so a headless terrain makes no GL call.
    if (hf->framebuffer && gl_ext.DeleteFramebuffersEXT) {
        GLuint id = hf->framebuffer;
        gl_ext.DeleteFramebuffersEXT(1, &id);
    }
    free_decals(hf);
    int32_t per_level = 4 * 4;
    // The level, row and column dimensions are contiguous, so they are walked as one run of 6 * 16
    // = 96 ids.
    delete_textures(&hf->detail_textures[0][0][0], TERRAIN_DETAIL_LEVELS * per_level);
    delete_textures(&hf->detail_normal_textures[0][0][0], TERRAIN_DETAIL_LEVELS * per_level);
    delete_textures(&hf->detail_spec_textures[0][0][0], TERRAIN_DETAIL_LEVELS * per_level);
    if (hf->block_textures) {
        // One base block spans 64 tile cells: n = 7 gives 2 a side and 4 textures. Below 6 the
        // shift count would be negative, hence the 0.
        int32_t side = hf->log2_tiles >= 6 ? 1 << (hf->log2_tiles - 6) : 0;
        delete_textures(hf->block_textures, side * side);
        if (hf->block_normal_textures) delete_textures(hf->block_normal_textures, side * side);
        if (hf->block_spec_textures) delete_textures(hf->block_spec_textures, side * side);
        // The normal and specular arrays lie inside this block, so they must not be freed on their
        // own.
        mem_free(hf->block_textures);
    }
    mem_free(hf->shadows);
    mem_free(hf->shading_piece_dirty);
    mem_free(hf->block_stamps);
    if (hf->shading_piece_textures) {
        delete_textures(hf->shading_piece_textures, hf->shading_pieces * hf->shading_pieces);
        mem_free(hf->shading_piece_textures);
    }
    mem_free(hf->tilemap);
    mem_free(hf->shading);
    mem_free(hf->normal_map);
    mem_free(hf->heights);
    mem_free(hf->lod_active);
    mem_free(hf->lod_errors);
    mem_free(hf->lod_errors_next);
    mem_free(hf->folder);
    // Tile and decal pictures belong to the texture cache.
    terrain_reset(hf);
}

// terrain_set_grid must have run, since both counts come from the sizes it stores. The heights are
// left unset for the caller to fill.
void terrain_allocate_grid(Heightfield* hf) {
    size_t samples = (size_t)hf->grid_size * (size_t)hf->grid_size;
    int32_t nodes = terrain_lod_node_count(hf->log2_tiles);
    // One bit per node, rounded up to whole bytes: 21845 nodes take 2731 bytes.
    hf->lod_active = (uint8_t*)xmalloc((uint32_t)((nodes + 7) / 8));
    memset(hf->lod_active, 0, (size_t)(nodes + 7) / 8);
    hf->heights = (float*)xmalloc((uint32_t)(samples * sizeof(float)));
    hf->lod_errors = (float*)xmalloc((uint32_t)nodes * (uint32_t)sizeof(float));
    hf->lod_errors_next = (float*)xmalloc((uint32_t)nodes * (uint32_t)sizeof(float));
    memset(hf->lod_errors, 0, (size_t)nodes * sizeof(float));
    memset(hf->lod_errors_next, 0, (size_t)nodes * sizeof(float));
    hf->lod_tolerance = ground_lod_tolerance;
    // Starts one ahead of lod_pass_revision, so the zeroed errors are not taken as finished for
    // these heights.
    hf->height_revision = 1;
    // The error pass starts at the finest level with nothing done.
    hf->lod_pass_level = hf->log2_tiles;
    hf->lod_pass_x = 0;
    hf->lod_pass_z = 0;
    hf->lod_pass_revision = 0;
}

const char* terrain_confined_name(const char* file, const char* name) {
    // A leading '!' is left out of the check but kept in the interned name, so callers still see
    // it.
    if (is_safe_data_name(name[0] == '!' ? name + 1 : name)) return intern_string(name);
    terrain_printf("%s warning: '%.900s' is not a data name, ignored", file, name);
    return NULL;
}

int terrain_grid_in_range(int32_t n, float spacing) {
    // The upper limit also keeps the 32-bit allocation sizes from wrapping: n = 12 has 8193
    // samples a side, so the heights take 268,500,996 bytes.
    if (n < TERRAIN_MIN_LOG2_TILES || n > TERRAIN_MAX_LOG2_TILES) {
        terrain_printf("Height field size %d is outside %d..%d", n, TERRAIN_MIN_LOG2_TILES,
                       TERRAIN_MAX_LOG2_TILES);
        return 0;
    }
    // Written as a negated comparison so that NaN is refused too; infinity passes it and is caught
    // by isfinite.
    if (!(spacing > 0.0f) || !isfinite(spacing)) {
        terrain_printf("Height field spacing %f is not a positive number", (double)spacing);
        return 0;
    }
    return 1;
}

int terrain_create_flat(Heightfield* hf, const char* folder, int32_t n, float spacing,
                        float height) {
    terrain_reset(hf);
    // Refused before anything is allocated, so a 0 return leaves hf empty with nothing to free.
    if (!terrain_grid_in_range(n, spacing)) return 0;
    size_t length = strlen(folder);
    hf->folder = (char*)xmalloc((uint32_t)(length + 1));
    memcpy(hf->folder, folder, length + 1);
    terrain_set_grid(hf, n, spacing);
    terrain_allocate_grid(hf);
    size_t samples = (size_t)hf->grid_size * (size_t)hf->grid_size;
    for (size_t k = 0; k < samples; k++) hf->heights[k] = height;
    // terrain_deform only ever widens this range, so it has to start at the real height.
    hf->min_height = hf->max_height = height;
    // Not cleared, because the shading update at the end covers the whole grid.
    hf->shading = (uint8_t*)xmalloc((uint32_t)(samples * 3));
    hf->shadows = (uint8_t*)xmalloc((uint32_t)samples);
    // A shadow byte is 255 minus the light, so zero means fully lit.
    memset(hf->shadows, 0, samples);
    // T * T as a shift: n = 7 gives 2^14 = 16384 cells, all set to tile 0, the one tile defined
    // below.
    size_t cells = (size_t)1 << (2 * n);
    hf->tilemap = (uint8_t*)xmalloc((uint32_t)cells);
    memset(hf->tilemap, 0, cells);
    terrain_default_tile(hf, 0);
    hf->tile_count = 1;
    // Comes last because shading a sample reads its neighbours' heights and its shadow byte.
    terrain_update_shading(hf, 0, 0, hf->grid_size - 1, hf->grid_size - 1);
    return 1;
}
