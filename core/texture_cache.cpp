// texture_load: every texture of the game by name, loaded once and kept in the texture cache
// with its generation, so a track load keeps what the new track uses and frees the rest.
#include <stddef.h>
#include <strings.h>

#include "core/core_internal.h"

int32_t texture_generation;
int32_t texture_detail_levels;
int32_t texture_compress; // the settings file's default "No"
int32_t animation_pixel_limit = 65536;
int32_t debug_level;

static GrowableArray texture_cache; // of TextureRecord*
static int texture_cache_created;

int32_t find_cached_name(void* const* records, int32_t count, size_t name_offset,
                         const char* name) {
    // One walk in the order of loading: the first record whose name equals this one, exactly
    // or in other letter case, is the answer.
    for (int32_t i = 0; i < count; i++) {
        const char* cached = (const char*)records[i] + name_offset;
        if (strcmp(cached, name) == 0) return i;
        if (strcasecmp(cached, name) == 0) {
            console_printf("Warning: case mismatch on '%.900s'", name);
            return i;
        }
    }
    return -1;
}

// The cache is made by its first use, a load or a texture made elsewhere and added.
static void create_texture_cache(void) {
    if (texture_cache_created) return;
    array_init(&texture_cache, (int32_t)sizeof(TextureRecord*));
    texture_cache_created = 1;
}

static TextureRecord* record_at(int32_t index) {
    return ((TextureRecord**)texture_cache.data)[index];
}

static TextureRecord* record_of(TextureId tid) {
    if (!texture_cache_created || tid == 0) return NULL;
    for (int32_t i = 0; i < texture_cache.count; i++)
        if (record_at(i)->tid == tid) return record_at(i);
    return NULL;
}

int texture_cache_holds(TextureId tid) {
    return record_of(tid) != NULL;
}

const char* texture_name(TextureId tid) {
    TextureRecord* r = record_of(tid);
    return r ? r->name : NULL;
}

const char* texture_info(TextureId tid) {
    TextureRecord* r = record_of(tid);
    return r ? r->info : NULL;
}

void texture_cache_add(TextureId tid, uint32_t bytes, char* info, const char* name) {
    create_texture_cache();
    size_t length = strlen(name);
    TextureRecord* r =
        (TextureRecord*)xmalloc((uint32_t)(offsetof(TextureRecord, name) + length + 1));
    r->tid = tid;
    r->generation = texture_generation;
    r->bytes = bytes;
    r->info = info;
    memcpy(r->name, name, length + 1);
    // When the cache cannot grow the texture still works, it is only not found again.
    if (!array_append(&texture_cache, &r)) {
        if (info) mem_free(info);
        mem_free(r);
    }
}

// The upload flags a name asks for.
static int32_t repeat_flags(const char* name) {
    int32_t flags = 0;
    if (strstr(name, "-hrepeat.")) flags |= UPLOAD_REPEAT_S;
    if (strstr(name, "-vrepeat.")) flags |= UPLOAD_REPEAT_T;
    if (strstr(name, "-repeat.")) flags |= UPLOAD_REPEAT_S | UPLOAD_REPEAT_T;
    return flags;
}

// A PNG texture; the compression follows its info text and the setting.
static TextureId load_png(const char* name, int32_t levels, int32_t flags, int32_t* width,
                          int32_t* height, char** info) {
    MipChainImage* pixels;
    int32_t bpp;
    if (!read_png_texture(name, &pixels, width, height, &bpp, info)) return 0;
    if (info_has_key(*info, "[compress]")) flags |= UPLOAD_COMPRESS;
    if (texture_compress == 0) flags &= ~UPLOAD_COMPRESS;
    if (texture_compress == 2) flags |= UPLOAD_COMPRESS;
    TextureId tid = upload_texture_reduced(pixels, *width, *height, bpp, levels, flags, name);
    mem_free(pixels);
    return tid;
}

// A picture of the game's own or a PPM: never compressed.
static TextureId load_plain(const char* magic, FileStream* stream, const char* name, int32_t levels,
                            int32_t flags, int32_t* width, int32_t* height) {
    MipChainImage* pixels;
    int32_t bpp = strcmp(magic, "H7") == 0 ? 4 : 3;
    int ok = magic[0] == 'H' ? read_predicted_image(magic, stream, bpp, &pixels, width, height)
                             : read_ppm(magic, stream, &pixels, width, height);
    if (!ok) return 0;
    TextureId tid = upload_texture_reduced(pixels, *width, *height, bpp, levels, flags, name);
    mem_free(pixels);
    return tid;
}

TextureId texture_load(const char* name) {
    create_texture_cache();
    // "!" keeps every level the file has: the detail setting never shrinks such a texture
    // (levels that add nothing over the next one are still left out).
    int32_t levels = texture_detail_levels;
    if (name[0] == '!') {
        levels = 0;
        name++;
    }
    const char* target = texture_link_target(name);
    if (target) name = target;

    int32_t found = find_cached_name(texture_cache.data ? (void* const*)texture_cache.data : NULL,
                                     texture_cache.count, offsetof(TextureRecord, name), name);
    if (found >= 0) {
        TextureRecord* r = record_at(found);
        if (r->generation != 0 && r->generation != texture_generation) {
            r->generation = texture_generation;
            texture_memory_bytes += r->bytes;
        }
        return r->tid;
    }

    FileStream* stream = stream_open(name, "rb");
    if (!stream) {
        if (debug_level > 0) console_printf("Can't open texture \"%.900s\"", name);
        return 0;
    }
    int32_t flags = repeat_flags(name);
    uint32_t bytes_before = texture_memory_bytes;
    int32_t width = 1, height = 1;
    char* info = NULL;
    TextureId tid = 0;
    char magic[16];
    read_magic_word(stream, magic);
    if (strcmp(magic, "H7") == 0 || strcmp(magic, "H6") == 0 || strcmp(magic, "P3") == 0 ||
        strcmp(magic, "P6") == 0) {
        tid = load_plain(magic, stream, name, levels, flags, &width, &height);
        stream_close(stream);
    } else if (strcmp(magic, "ANIM1") == 0) {
        tid = texture_load_animation(stream, flags, &width, &height);
        stream_close(stream);
    } else if (strcmp(magic, "LINK") == 0) {
        tid = texture_load_link(name, stream);
        stream_close(stream);
        return tid;
    } else {
        stream_close(stream);
        tid = load_png(name, levels, flags, &width, &height, &info);
    }
    // A broken picture of the other kinds is no PNG either: nothing to retry.
    if (!tid) return 0;
    if (!is_power_of_two(width) || !is_power_of_two(height))
        console_printf("Warning: Non power of 2 texture '%.950s'", name);
    texture_cache_add(tid, texture_memory_bytes - bytes_before, info, name);
    return tid;
}

void texture_purge(int32_t all) {
    if (texture_cache_created) {
        for (int32_t i = texture_cache.count - 1; i >= 0; i--) {
            TextureRecord* r = record_at(i);
            if (!all && (r->generation == 0 || r->generation == texture_generation)) continue;
            if (debug_level > 0) console_printf("deleting tid %d (%.900s)", (int)r->tid, r->name);
            GLuint tid = r->tid;
            glDeleteTextures(1, &tid);
            if (r->info) mem_free(r->info);
            mem_free(r);
            array_remove(&texture_cache, i);
        }
    }
    texture_purge_images(all);
    texture_purge_animations(all);
    if (all) {
        texture_free_links();
        if (texture_cache_created) array_free(&texture_cache);
        texture_cache_created = 0;
    }
}
