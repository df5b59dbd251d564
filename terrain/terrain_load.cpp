// Reading a track's terrain files into the Heightfield: heights, shading, shadows, tiles, the
// tile map and the decal records. No GL call is made here, so tracks load without a window.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "terrain/terrain_internal.h"

// Loading runs as a chain of steps that stops at the first failure, and each step fills its own
// part of the Heightfield. The heights step comes first because it sets the grid size that sizes
// the height, shading and shadow arrays, and the later pictures are refused if they don't match
// it. The tile list must be read before the tile map, whose cells are limited by the tile count.
// Arrays filled before a failure stay in the Heightfield and are not freed here.
enum { HEIGHT_CHUNK_BYTES = 65536 };

// Maps 0 to min_height and 65535 to max_height, so both must be set before any sample is
// converted. With a range of 10 to 30, the value 13107 (a fifth of 65535) gives 14.
static float height_of(const Heightfield* hf, uint32_t value) {
    return hf->min_height + (float)value * (hf->max_height - hf->min_height) / 65535.0f;
}

// The ":" form: G x G little-endian 16-bit values right in "terrain.hf".
static int read_raw_heights(Heightfield* hf, FileStream* stream, Ripemd160Context* digest) {
    size_t samples = (size_t)hf->grid_size * (size_t)hf->grid_size;
    uint8_t* chunk = (uint8_t*)xmalloc(HEIGHT_CHUNK_BYTES);
    size_t done = 0;
    int ok = 1;
    while (done < samples) {
        show_progress_spinner("Loading heights");
        size_t want = samples - done;
        // At most 32768 samples fit one chunk, so a 257 x 257 grid (66049 samples) is read as
        // 32768, 32768 and then 513.
        if (want > HEIGHT_CHUNK_BYTES / 2) want = HEIGHT_CHUNK_BYTES / 2;
        int32_t got = stream_read(stream, chunk, (int32_t)(want * 2));
        // A file cut short would leave made-up heights behind; refuse it.
        if (got != (int32_t)(want * 2)) {
            ok = 0;
            break;
        }
        ripemd160_update(digest, chunk, (uint32_t)got);
        // The two bytes are put together by hand, low byte first, so the result does not depend on
        // the byte order of the machine.
        for (size_t k = 0; k < want; k++)
            hf->heights[done + k] = height_of(hf, chunk[2 * k] | (uint32_t)chunk[2 * k + 1] << 8);
        done += want;
    }
    mem_free(chunk);
    if (!ok) console_print("Error reading heights");
    return ok;
}

// "terrain.png": a smaller picture repeats its last column and row, a larger one is cut.
static void read_png_heights(Heightfield* hf, const char* folder, Ripemd160Context* digest) {
    char* path = terrain_file_path(folder, "terrain.png");
    uint16_t* values = NULL;
    int32_t w = 0, h = 0;
    int32_t g = hf->grid_size;
    // On this path nothing is fed to the digest, and the load still goes on.
    if (!read_png_gray16(path, &values, &w, &h)) {
        // Silent: a track without its picture is a flat field at the minimum height.
        for (size_t k = 0; k < (size_t)g * (size_t)g; k++) hf->heights[k] = hf->min_height;
        mem_free(path);
        return;
    }
    uint8_t* row = (uint8_t*)xmalloc((uint32_t)g * 2);
    for (int32_t j = 0; j < g; j++) {
        show_progress_spinner("Loading heights");
        // With a 200-row picture on a 257 grid, rows 200 to 256 all read row 199; columns are held
        // at the last one in the same way.
        const uint16_t* source = values + (size_t)(j < h ? j : h - 1) * (size_t)w;
        for (int32_t i = 0; i < g; i++) {
            uint16_t v = source[i < w ? i : w - 1];
            // The row is rebuilt as low byte, high byte after cropping or repeating, so the digest
            // covers the same bytes as the raw form would for equal samples.
            row[2 * i] = (uint8_t)(v & 0xFF);
            row[2 * i + 1] = (uint8_t)(v >> 8);
            hf->heights[(size_t)j * (size_t)g + (size_t)i] = height_of(hf, v);
        }
        ripemd160_update(digest, row, (uint32_t)g * 2);
    }
    mem_free(row);
    mem_free(values);
    mem_free(path);
}

static int read_heights(Heightfield* hf, const char* folder) {
    FileStream* stream = stream_open_concat(folder, "terrain.hf", "rb", 1);
    if (!stream) return 0;
    int32_t n = 0;
    float spacing = 0, low = 0, high = 0;
    // The blank that ends the format skips the line break after the four numbers, so the next
    // character read can be the ":" that selects the raw form.
    if (stream_scanf(stream, "%d %f %f %f ", &n, &spacing, &low, &high) < 4) {
        console_print("Bad height field parameters");
        console_print("Error reading heights");
        stream_close(stream);
        return 0;
    }
    // Every height is low + v * (high - low) / 65535: an infinite range makes them all NaN.
    int range_finite = isfinite(low) && isfinite(high) && isfinite(high - low);
    if (!range_finite)
        terrain_printf("Height field range %g..%g is not finite", (double)low, (double)high);
    // Both checks come before anything is allocated, so a bad header leaves the grid as it was.
    if (!range_finite || !terrain_grid_in_range(n, spacing)) {
        console_print("Bad height field parameters");
        console_print("Error reading heights");
        stream_close(stream);
        return 0;
    }
    // The readers take grid_size and the height range from hf, so these are set, and the arrays
    // allocated, before a sample is read. The first header number is the one write_header saves
    // from log2_tiles.
    terrain_set_grid(hf, n, spacing);
    hf->min_height = low;
    hf->max_height = high;
    terrain_allocate_grid(hf);
    Ripemd160Context digest;
    ripemd160_init(&digest);
    int ok = 1;
    begin_progress_step("Loading heights");
    if (stream_getc(stream) == ':')
        ok = read_raw_heights(hf, stream, &digest);
    else
        read_png_heights(hf, folder, &digest);
    stream_close(stream);
    if (!ok) return 0;
    // The ground mesh needs every node's error before its first frame.
    terrain_update_lod_errors(hf, INT32_MAX);
    ripemd160_final(&digest);
    if (debug_level == 2) {
        // Twenty digest bytes give 40 hex digits plus the closing zero. Each snprintf writes two
        // digits and a zero that the next one overwrites.
        char hex[41];
        for (int k = 0; k < 20; k++) snprintf(hex + 2 * k, 3, "%02x", digest.digest[k]);
        kobl_log("%s\n", hex);
    }
    return 1;
}

// "shadingx2.ppm" as it is, else "shading.ppm" at half its values.
static int read_shading(Heightfield* hf, const char* folder) {
    // Shading is kept in memory at half intensity, which is how "shadingx2.ppm" already stores it.
    // Only the fallback file needs halving.
    int halve = 0;
    FileStream* stream = stream_open_concat(folder, "shadingx2.ppm", "rb", 0);
    if (!stream) {
        stream = stream_open_concat(folder, "shading.ppm", "rb", 1);
        if (!stream) return 0;
        halve = 1;
    }
    MipChainImage* pixels = NULL;
    int32_t w = 0, h = 0;
    int ok = read_rgb_image(stream, &pixels, &w, &h);
    stream_close(stream);
    if (!ok) {
        console_print("Error reading shading");
        return 0;
    }
    int32_t g = hf->grid_size;
    if (w != g || h != g) {
        terrain_printf("Bad shading dimensions (%dx%d)", w, h);
        mem_free(pixels);
        return 0;
    }
    size_t bytes = (size_t)g * (size_t)g * 3;
    hf->shading = (uint8_t*)xmalloc((uint32_t)bytes);
    // A full-intensity 200 becomes 100, and write_shading doubles it again when saving
    // "shading.ppm". An odd value loses its lowest bit: 255 is kept as 127 and saved as 254.
    for (size_t k = 0; k < bytes; k++) hf->shading[k] = halve ? pixels[k] >> 1 : pixels[k];
    mem_free(pixels);
    return 1;
}

static int read_shadows(Heightfield* hf, const char* folder) {
    int32_t g = hf->grid_size;
    size_t samples = (size_t)g * (size_t)g;
    FileStream* stream = stream_open_concat(folder, "shadows.pgm", "rb", 0);
    // Shadows are optional. Zero is what a white pixel becomes after the inversion below, so a
    // missing file acts like an all-white picture.
    if (!stream) {
        hf->shadows = (uint8_t*)xmalloc((uint32_t)samples);
        memset(hf->shadows, 0, samples);
        return 1;
    }
    uint8_t* grey = NULL;
    int32_t w = 0, h = 0;
    int ok = read_pgm(stream, &grey, &w, &h);
    stream_close(stream);
    if (!ok) {
        console_print("Error reading shadows");
        return 0;
    }
    if (w != g || h != g) {
        kobl_log("Bad shadow dimensions (%dx%d)\n", w, h);
        mem_free(grey);
        return 0;
    }
    for (size_t k = 0; k < samples; k++) grey[k] = (uint8_t)(255 - grey[k]);
    // The picture's own buffer is inverted in place and handed over to hf, so it must not be freed
    // here.
    hf->shadows = grey;
    return 1;
}

static int read_tiles(Heightfield* hf, const char* folder) {
    // Remembers which of the two lists was opened, so that the error below names the right file.
    const char* file = "tileinfo";
    FileStream* stream = stream_open_concat(folder, "tileinfo", "rb", 0);
    if (stream) {
        terrain_read_tileinfo(hf, stream);
    } else {
        file = "texturelist";
        stream = stream_open_concat(folder, "texturelist", "rb", 1);
        if (!stream) return 0;
        terrain_read_texturelist(hf, stream);
    }
    stream_close(stream);
    // Every tile-map cell must name a tile that exists.
    if (hf->tile_count == 0) {
        terrain_printf("No tiles defined in '%.900s/%s'", folder, file);
        return 0;
    }
    return 1;
}

static int read_tilemap(Heightfield* hf, const char* folder) {
    FileStream* stream = stream_open_concat(folder, "tilemap", "rb", 1);
    if (!stream) return 0;
    // The map is square with 2^log2_tiles cells a side and one byte per cell: log2_tiles of 8
    // gives 65536 bytes.
    int32_t cells = 1 << (2 * hf->log2_tiles);
    hf->tilemap = (uint8_t*)xmalloc((uint32_t)cells);
    int32_t got = stream_read(stream, hf->tilemap, cells);
    stream_close(stream);
    if (got != cells) {
        terrain_printf("Error reading tilemap (%d of %d bytes)", got, cells);
        return 0;
    }
    // Relies on read_tiles having refused an empty list, since a count of 0 would wrap this to
    // 255. With 4 tiles, a cell holding 9 is changed to 3.
    uint8_t last = (uint8_t)(hf->tile_count - 1);
    for (int32_t k = 0; k < cells; k++)
        if (hf->tilemap[k] > last) hf->tilemap[k] = last;
    return 1;
}

// The heights step, error pass included, is the one "Loading terrain" stands for.
static int read_terrain(Heightfield* hf, const char* folder) {
    begin_progress_step("Loading terrain");
    int ok = read_heights(hf, folder);
    if (ok) show_progress_done("Loading terrain");
    return ok;
}

// One file's step on the progress screen, then its reader.
static int read_step(Heightfield* hf, const char* folder, const char* step,
                     int (*read)(Heightfield*, const char*)) {
    begin_progress_step(step);
    return read(hf, folder);
}

// The && chain fixes the order and skips every step after a failed one. Returns 1 only when all
// five steps succeed.
int terrain_read_files(Heightfield* hf, const char* folder) {
    return read_terrain(hf, folder) && read_step(hf, folder, "Loading shading", read_shading) &&
           read_step(hf, folder, "Loading shadows", read_shadows) &&
           read_step(hf, folder, "Loading tileinfo", read_tiles) &&
           read_step(hf, folder, "Loading tilemap", read_tilemap);
}
