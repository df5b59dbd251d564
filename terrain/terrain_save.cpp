// Writing the editable terrain files back. Every file goes to a temporary name first and every
// write is checked; only when all of them are complete are they renamed into place, the
// pictures before "terrain.hf", so a full disk or a failed write never costs the track its
// heights while the save reports success.
#include <stdio.h>
#include <string.h>

#include "terrain/terrain_internal.h"

enum { SAVE_FILES = 6 };

struct SaveFile {
    const char* name;
    char* path;
    char* temporary;
};

static void recompute_height_range(Heightfield* hf) {
    size_t samples = (size_t)hf->grid_size * (size_t)hf->grid_size;
    float low = hf->heights[0], high = hf->heights[0];
    for (size_t k = 1; k < samples; k++) {
        if (hf->heights[k] < low) low = hf->heights[k];
        if (hf->heights[k] > high) high = hf->heights[k];
    }
    hf->min_height = low;
    hf->max_height = high;
}

static int write_heights_png(Heightfield* hf, const char* path) {
    int32_t g = hf->grid_size;
    size_t samples = (size_t)g * (size_t)g;
    uint16_t* values = (uint16_t*)xmalloc((uint32_t)(samples * 2));
    float low = hf->min_height;
    float range = hf->max_height - low;
    float scale = range > 0.0f ? 1.0f / range : 0.0f;
    for (size_t k = 0; k < samples; k++) {
        float v = range > 0.0f ? (hf->heights[k] - low) * scale * 65535.0f + 0.5f : 0.0f;
        values[k] = (uint16_t)(v >= 65535.0f ? 65535 : (v > 0.0f ? (int32_t)v : 0));
    }
    int ok = write_png_gray16(path, values, g, g);
    mem_free(values);
    return ok;
}

// The writers give 1 when the file is complete, 0 when a write failed, -1 when the file could
// not be opened. finish closes the stream; 1 when everything before reached the file.
static int finish(FileStream* stream, int ok) {
    if (stream_flush(stream) != 0) ok = 0;
    stream_close(stream);
    return ok;
}

static int write_shading(Heightfield* hf, const char* path, int doubled) {
    FileStream* stream = stream_open(path, "wb");
    if (!stream) return -1;
    size_t bytes = (size_t)hf->grid_size * (size_t)hf->grid_size * 3;
    const uint8_t* rgb = hf->shading;
    uint8_t* full = NULL;
    if (doubled) {
        // "shading.ppm" holds full intensity: each kept byte doubled, capped at 255.
        full = (uint8_t*)xmalloc((uint32_t)bytes);
        for (size_t k = 0; k < bytes; k++)
            full[k] = (uint8_t)(hf->shading[k] >= 128 ? 255 : hf->shading[k] * 2);
        rgb = full;
    }
    int ok = write_ppm(stream, rgb, hf->grid_size, hf->grid_size);
    mem_free(full);
    return finish(stream, ok);
}

static int write_tilemap(Heightfield* hf, const char* path) {
    FileStream* stream = stream_open(path, "wb");
    if (!stream) return -1;
    int32_t cells = 1 << (2 * hf->log2_tiles);
    return finish(stream, stream_write(stream, hf->tilemap, cells) == cells);
}

static int write_decals(Heightfield* hf, const char* path) {
    FileStream* stream = stream_open(path, "wb");
    if (!stream) return -1;
    int ok = 1;
    const Decal* decals = (const Decal*)hf->decals.data;
    for (int32_t k = 0; k < hf->decals.count && ok; k++) {
        const Decal* d = &decals[k];
        ok = stream_printf(stream, "[%f %f] %f %f %f %s\n", (double)d->x, (double)d->z,
                           (double)d->angle, (double)d->size, (double)d->aspect,
                           d->name ? d->name : "") >= 0;
    }
    return finish(stream, ok);
}

static int write_header(Heightfield* hf, const char* path) {
    FileStream* stream = stream_open(path, "wb");
    if (!stream) return -1;
    int ok = stream_printf(stream, "%d %f %f %f\n", hf->log2_tiles, (double)hf->grid_spacing,
                           (double)hf->min_height, (double)hf->max_height) >= 0;
    return finish(stream, ok);
}

static int write_one(Heightfield* hf, const SaveFile* file) {
    const char* name = file->name;
    if (strcmp(name, "terrain.png") == 0) return write_heights_png(hf, file->temporary);
    if (strcmp(name, "shading.ppm") == 0) return write_shading(hf, file->temporary, 1);
    if (strcmp(name, "shadingx2.ppm") == 0) return write_shading(hf, file->temporary, 0);
    if (strcmp(name, "tilemap") == 0) return write_tilemap(hf, file->temporary);
    if (strcmp(name, "decals") == 0) return write_decals(hf, file->temporary);
    return write_header(hf, file->temporary);
}

int terrain_save(Heightfield* hf) {
    if (!hf->heights || !hf->folder) return 0;
    recompute_height_range(hf);
    // Renamed in this order once all are written; the header that gives the pictures their
    // meaning comes last.
    const char* names[SAVE_FILES] = {"terrain.png", "shading.ppm", "shadingx2.ppm",
                                     "tilemap",     "decals",      "terrain.hf"};
    SaveFile files[SAVE_FILES];
    int32_t count = 0;
    for (const char* name : names) {
        if (strcmp(name, "decals") == 0 && !hf->decals.data) continue;
        SaveFile* f = &files[count++];
        f->name = name;
        f->path = terrain_file_path(hf->folder, name);
        size_t length = strlen(f->path);
        f->temporary = (char*)xmalloc((uint32_t)(length + 5));
        memcpy(f->temporary, f->path, length);
        memcpy(f->temporary + length, ".tmp", 5);
    }
    int ok = 1;
    for (int32_t k = 0; k < count && ok; k++) {
        int result = write_one(hf, &files[k]);
        if (result < 0) terrain_printf("Can't open '%s'", files[k].name);
        if (result == 0) terrain_printf("Can't write '%.950s'", files[k].path);
        ok = result == 1;
    }
    for (int32_t k = 0; k < count && ok; k++) {
        if (!replace_file(files[k].temporary, files[k].path)) {
            terrain_printf("Can't replace '%.950s'", files[k].path);
            ok = 0;
        }
    }
    for (int32_t k = 0; k < count; k++) {
        mem_free(files[k].path);
        mem_free(files[k].temporary);
    }
    return ok;
}
