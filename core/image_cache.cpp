// The image cache: RGBA pictures kept in memory by name, for the terrain's own composition of
// its ground textures; generations as in the texture cache.
#include <stddef.h>

#include "core/core_internal.h"

// Loads a picture by name, brings it to power-of-two sides and RGBA, and keeps its whole mip
// chain, so that a second request returns the same pixels. A miss reads, resamples and widens the
// picture, then appends it to an array of pointers. Callers receive pixels that the cache still
// owns, valid until a purge frees the entry. Generations tell a purge which entries the current
// round has used. The first load creates the array, and a full purge takes it down again.
struct CachedImage {
    int32_t width;
    int32_t height;
    int32_t bytes_per_pixel; // always 4
    MipChainImage* pixels;   // owned
    // 0 pins the entry: a hit leaves it at 0, and only a full purge removes it.
    int32_t generation;
    // Counts level 0 alone: 256 by 256 gives 262144, without the smaller levels.
    int32_t bytes;
    char name[1]; // inline
};

static GrowableArray image_cache; // of CachedImage*
static int image_cache_created;

static CachedImage* image_at(int32_t index) {
    return ((CachedImage**)image_cache.data)[index];
}

// Reads a picture by its first word: "H7", "H6", a PPM, otherwise a PNG.
static int read_image_file(const char* name, FileStream* stream, MipChainImage** pixels,
                           int32_t* width, int32_t* height, int32_t* bpp) {
    char magic[16];
    read_magic_word(stream, magic);
    int ok;
    if (strcmp(magic, "H7") == 0 || strcmp(magic, "H6") == 0) {
        *bpp = magic[1] == '7' ? 4 : 3;
        ok = read_predicted_image(magic, stream, *bpp, pixels, width, height);
    } else if (strcmp(magic, "P3") == 0 || strcmp(magic, "P6") == 0) {
        *bpp = 3;
        ok = read_ppm(magic, stream, pixels, width, height);
    } else {
        // The PNG reader opens the file again by name, since this stream has already moved past
        // the first word.
        stream_close(stream);
        char* info = NULL;
        ok = read_png_texture(name, pixels, width, height, bpp, &info);
        if (info) mem_free(info);
        return ok;
    }
    stream_close(stream);
    return ok;
}

// The whole chain of an RGB picture as RGBA, alpha 255.
static MipChainImage* chain_to_rgba(MipChainImage* rgb, int32_t width, int32_t height) {
    // At one byte per pixel the chain's size is its pixel count: 4x4 gives 16 + 4 + 1 = 21, so 63
    // RGB bytes become 84. One loop covers all levels because they lie back to back.
    size_t count = mip_chain_bytes(width, height, 1);
    MipChainImage* rgba = mip_chain_alloc(width, height, 4);
    for (size_t i = 0; i < count; i++) {
        memcpy(rgba + 4 * i, rgb + 3 * i, 3);
        rgba[4 * i + 3] = 255;
    }
    mem_free(rgb);
    return rgba;
}

int texture_load_image(const char* name, MipChainImage** pixels, int32_t* width, int32_t* height) {
    if (!image_cache_created) {
        array_init(&image_cache, (int32_t)sizeof(CachedImage*));
        image_cache_created = 1;
    }
    int32_t levels = texture_detail_levels;
    // The mark is stripped before the lookup, so a name with and without it shares one entry.
    if (name[0] == '!') {
        levels = 0;
        name++;
    }
    int32_t found = find_cached_name((void* const*)image_cache.data, image_cache.count,
                                     offsetof(CachedImage, name), name);
    if (found >= 0) {
        CachedImage* image = image_at(found);
        if (image->generation != 0) image->generation = texture_generation;
        *pixels = image->pixels;
        *width = image->width;
        *height = image->height;
        return 1;
    }
    FileStream* stream = stream_open(name, "rb");
    if (!stream) {
        if (debug_level > 0) console_printf("Can't open texture \"%.900s\"", name);
        return 0;
    }
    MipChainImage* chain;
    int32_t w, h, bpp;
    // The stream is already closed here, on success and failure alike.
    if (!read_image_file(name, stream, &chain, &w, &h, &bpp)) return 0;
    resample_to_power_of_two(&chain, &w, &h, bpp, 0, levels);
    if (bpp == 3) chain = chain_to_rgba(chain, w, h);

    size_t length = strlen(name);
    CachedImage* image =
        (CachedImage*)xmalloc((uint32_t)(offsetof(CachedImage, name) + length + 1));
    image->width = w;
    image->height = h;
    image->bytes_per_pixel = 4;
    image->pixels = chain;
    image->generation = texture_generation;
    image->bytes = w * h * 4;
    memcpy(image->name, name, length + 1);
    if (!array_append(&image_cache, &image)) {
        // Nobody would free an image the cache does not hold.
        mem_free(chain);
        mem_free(image);
        return 0;
    }
    *pixels = chain;
    *width = w;
    *height = h;
    return 1;
}

// The name lives inside the cache entry, so it is valid only as long as the pixels are.
const char* texture_image_name(const MipChainImage* pixels) {
    if (!image_cache_created) return NULL;
    for (int32_t i = 0; i < image_cache.count; i++)
        if (image_at(i)->pixels == pixels) return image_at(i)->name;
    return NULL;
}

void texture_purge_images(int32_t all) {
    if (!image_cache_created) return;
    // Runs backwards so that removing entry i does not disturb the indexes still to be visited.
    for (int32_t i = image_cache.count - 1; i >= 0; i--) {
        CachedImage* image = image_at(i);
        if (!all && (image->generation == 0 || image->generation == texture_generation)) continue;
        if (debug_level > 0) console_printf("deleting image %.900s", image->name);
        mem_free(image->pixels);
        mem_free(image);
        array_remove(&image_cache, i);
    }
    if (all) {
        array_free(&image_cache);
        // Makes the next load initialise the array again.
        image_cache_created = 0;
    }
}
