// The default tracks: for each course of the layout module, its terrain files written by the
// terrain's own save (heights picture, shading, tile map), the shadows, the tile pictures, the
// "tileinfo" with the surfaces' grip and roost, and the "desc" the track list shows.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tools/gen.h"
#include "tools/gen_tracks.h"

namespace {

const int32_t TILE_SIDE = 128;

// Dirt grips best and throws the most; loam is looser; grass is slick and throws clods.
const char* const TILEINFO = "texture @%1$s/dirt.png\n"
                             "friction 1.0 0\nfriction 0.9 20\nfriction 0.75 60\n"
                             "roll_resist 2 12 0\nroll_resist 3 18 40\n"
                             "roost count=10 dig=1 slip_threshold=3 size=0.3 grow=3 drag=0.5 "
                             "r=124 g=92 b=62 fade_a=-192\n"
                             "roost count=4 dig=0.6 size=0.12 grow=1 drag=0.8 splash=1 "
                             "r=104 g=78 b=54 fade_a=-256\n"
                             "erode_depth 0.5\n"
                             "addtile\n"
                             "texture @%1$s/loam.png\n"
                             "friction 0.9 0\nfriction 0.8 20\nfriction 0.68 60\n"
                             "roll_resist 4 20 0\nroll_resist 5 26 40\n"
                             "roost count=12 dig=1.4 slip_threshold=2.5 size=0.35 grow=3 "
                             "r=92 g=68 b=48 fade_a=-160\n"
                             "erode_depth 0.8\n"
                             "addtile\n"
                             "texture @%1$s/grass.png\n"
                             "friction 0.75 0\nfriction 0.62 20\nfriction 0.5 60\n"
                             "roll_resist 6 24 0\nroll_resist 7 30 40\n"
                             "roost count=5 dig=0.5 slip_threshold=5 size=0.25 grow=2 "
                             "r=78 g=112 b=50 fade_a=-224\n"
                             "erode_depth 0.2\n"
                             "addtile\n";

struct TilePicture {
    const char* name;
    uint8_t r, g, b;
    uint32_t seed;
};

const TilePicture PICTURES[3] = {
    {"dirt.png", 128, 94, 64, 21}, {"loam.png", 96, 70, 50, 22}, {"grass.png", 74, 112, 46, 23}};

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Value noise that repeats every TILE_SIDE pixels, so a tile meets its neighbours seamlessly.
float tiling_noise(int32_t x, int32_t y, int32_t cell, uint32_t seed) {
    int32_t cells = TILE_SIDE / cell;
    int32_t i = x / cell, j = y / cell;
    float u = (float)(x % cell) / (float)cell, v = (float)(y % cell) / (float)cell;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    auto at = [&](int32_t a, int32_t b) {
        return (float)(mix((uint32_t)((a % cells) * 977 + (b % cells) * 131) ^ seed) & 0xFFFF) /
               65535.0f;
    };
    float p = at(i, j), q = at(i + 1, j), r = at(i, j + 1), s = at(i + 1, j + 1);
    return p + (q - p) * u + (r - p) * v + (p - q - r + s) * u * v;
}

uint8_t channel(float value) {
    return (uint8_t)(value < 0 ? 0 : (value > 255 ? 255 : (int32_t)value));
}

int write_tile_picture(const TilePicture& p, const char* path) {
    uint8_t* rgb = (uint8_t*)malloc((size_t)TILE_SIDE * TILE_SIDE * 3);
    for (int32_t y = 0; y < TILE_SIDE; y++) {
        for (int32_t x = 0; x < TILE_SIDE; x++) {
            float broad = tiling_noise(x, y, 32, p.seed);
            float grain = tiling_noise(x, y, 4, p.seed + 100);
            float speck = (float)(mix((uint32_t)(y * TILE_SIDE + x) ^ p.seed) & 0xFF) / 255.0f;
            float shade = 0.72f + 0.3f * broad + 0.18f * grain + 0.1f * speck;
            uint8_t* out = rgb + ((size_t)y * TILE_SIDE + x) * 3;
            out[0] = channel(p.r * shade);
            out[1] = channel(p.g * shade);
            out[2] = channel(p.b * shade);
        }
    }
    int ok = write_png_rgb(path, rgb, TILE_SIDE, TILE_SIDE);
    free(rgb);
    return ok;
}

int write_shadows(const char* path, const uint8_t* light, int32_t side) {
    FileStream* stream = stream_open(path, "wb");
    if (!stream) return 0;
    int ok = write_pgm(stream, light, side, side);
    stream_close(stream);
    return ok;
}

// Hands a file made in the scratch folder to the game folder (unchanged bytes stay as they
// are) and removes it from the scratch folder.
int publish(const std::string& scratch, const char* folder, const char* name) {
    std::string path = scratch + "/" + name;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::string bytes;
    char piece[65536];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
    fclose(file);
    remove(path.c_str());
    std::string target = std::string(folder) + "/" + name;
    return gen_write_file(target.c_str(), bytes.data(), (uint32_t)bytes.size());
}

int write_text(const char* folder, const char* name, const std::string& text) {
    std::string target = std::string(folder) + "/" + name;
    return gen_write_file(target.c_str(), text.data(), (uint32_t)text.size());
}

int generate_track(const TrackLayout* t) {
    std::string base = std::string(gen_output_folder()) + ".gen-tracks";
    std::string scratch = base + "/" + t->folder;
    mkdir(base.c_str(), 0755);
    mkdir(scratch.c_str(), 0755);
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    int ok = terrain_create_flat(hf, scratch.c_str(), t->log2_tiles, t->grid_spacing, 0.0f);
    if (ok) {
        gen_shape_ground(hf, t);
        size_t samples = (size_t)hf->grid_size * (size_t)hf->grid_size;
        uint8_t* light = (uint8_t*)malloc(samples);
        gen_cast_shadows(hf, t->sun_vector, light);
        for (size_t k = 0; k < samples; k++) hf->shadows[k] = (uint8_t)(255 - light[k]);
        TerrainLighting saved = terrain_lighting;
        terrain_lighting = TerrainLighting{{t->sun_vector[0], t->sun_vector[1], t->sun_vector[2]},
                                           {t->sun_color[0], t->sun_color[1], t->sun_color[2]},
                                           {t->ambient[0], t->ambient[1], t->ambient[2]},
                                           0};
        terrain_update_shading(hf, 0, 0, hf->grid_size - 1, hf->grid_size - 1);
        terrain_lighting = saved;
        ok = terrain_save(hf) &&
             write_shadows((scratch + "/shadows.pgm").c_str(), light, hf->grid_size);
        free(light);
    }
    static const char* const FILES[] = {"terrain.hf",    "terrain.png", "shading.ppm",
                                        "shadingx2.ppm", "tilemap",     "shadows.pgm"};
    for (const char* name : FILES) ok = publish(scratch, t->folder, name) && ok;
    for (const TilePicture& p : PICTURES) {
        ok = ok && write_tile_picture(p, (scratch + "/" + p.name).c_str());
        ok = publish(scratch, t->folder, p.name) && ok;
    }
    char tileinfo[4096];
    snprintf(tileinfo, sizeof tileinfo, TILEINFO, t->folder);
    ok = ok && write_text(t->folder, "tileinfo", tileinfo);
    ok = ok && write_text(t->folder, "desc", std::string(t->display_name) + "\n");
    terrain_free(hf);
    free(hf);
    rmdir(scratch.c_str());
    rmdir(base.c_str());
    if (!ok) fprintf(stderr, "vt_gen_data: track '%s' failed\n", t->folder);
    return ok;
}

} // namespace

int gen_tracks(void) {
    for (const char* const* name = track_layout_names(); *name; name++)
        if (!generate_track(track_layout(*name))) return 0;
    return 1;
}
