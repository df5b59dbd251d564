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
// The game shows the middle 7/8 of a tile picture: 112 texels from texel 8. Patterns repeat
// over those 112, so neighbouring tiles meet without a seam.
const int32_t TILE_SHOWN = 112, TILE_MARGIN = 8;

// The surfaces: dirt grips best and throws the most; loam is looser; grass is slick and throws
// clods. Every tile of a material (and a transition mostly of it) rides the same.
const char* const SURFACES[3] = {
    "friction 1.0 0\nfriction 0.9 20\nfriction 0.75 60\n"
    "roll_resist 2 12 0\nroll_resist 3 18 40\n"
    "roost count=10 dig=1 slip_threshold=3 size=0.3 grow=3 drag=0.5 "
    "r=124 g=92 b=62 fade_a=-192\n"
    "roost count=4 dig=0.6 size=0.12 grow=1 drag=0.8 splash=1 "
    "r=104 g=78 b=54 fade_a=-256\n"
    "erode_depth 0.5\n",
    "friction 0.9 0\nfriction 0.8 20\nfriction 0.68 60\n"
    "roll_resist 4 20 0\nroll_resist 5 26 40\n"
    "roost count=12 dig=1.4 slip_threshold=2.5 size=0.35 grow=3 "
    "r=92 g=68 b=48 fade_a=-160\n"
    "erode_depth 0.8\n",
    "friction 0.75 0\nfriction 0.62 20\nfriction 0.5 60\n"
    "roll_resist 6 24 0\nroll_resist 7 30 40\n"
    "roost count=5 dig=0.5 slip_threshold=5 size=0.25 grow=2 "
    "r=78 g=112 b=50 fade_a=-224\n"
    "erode_depth 0.2\n",
};

struct TilePicture {
    const char* name;
    uint8_t r, g, b;
    uint32_t seed;
    float stones; // share of texels that are pebbles
    float blades; // streaks of grass blades, 0 for bare ground
};

const TilePicture PICTURES[3] = {{"dirt.png", 134, 96, 62, 21, 0.05f, 0.0f},
                                 {"loam.png", 98, 72, 50, 22, 0.025f, 0.0f},
                                 {"grass.png", 70, 112, 44, 23, 0.0f, 1.0f}};

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// The texel's place in the repeating pattern.
int32_t wrap(int32_t texel) {
    return ((texel - TILE_MARGIN) % TILE_SHOWN + TILE_SHOWN) % TILE_SHOWN;
}

// Value noise over cells of cell texels (a divisor of TILE_SHOWN) that repeats with the tiles.
float tiling_noise(int32_t x, int32_t y, int32_t cell, uint32_t seed) {
    int32_t cells = TILE_SHOWN / cell;
    x = wrap(x), y = wrap(y);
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

// One texel of a material: broad patches, clumps and grain, pebbles on bare ground and blade
// streaks in grass, with the contrast that reads at a rider's height.
void material_texel(const TilePicture& p, int32_t x, int32_t y, float out[3]) {
    float broad = tiling_noise(x, y, 56, p.seed);
    float clump = tiling_noise(x, y, 14, p.seed + 100);
    float grain = tiling_noise(x, y, 4, p.seed + 200);
    uint32_t h = mix((uint32_t)(wrap(y) * TILE_SHOWN + wrap(x)) ^ p.seed);
    float speck = (float)(h & 0xFF) / 255.0f;
    float shade = 0.62f + 0.34f * broad + 0.26f * clump + 0.16f * grain + 0.12f * speck;
    float r = p.r * shade, g = p.g * shade, b = p.b * shade;
    if (p.blades > 0) {
        // Blades lean one way: a streak noise stretched along y.
        float blade = tiling_noise(x * 4, y, 8, p.seed + 300);
        float tint = 0.8f + 0.45f * blade;
        r *= tint, g *= tint, b *= tint * 0.9f;
    }
    float stone = (float)((h >> 8) & 0xFFFF) / 65535.0f;
    if (stone < p.stones) {
        float light = (h >> 24) & 1 ? 1.45f : 0.6f; // sunlit tops, shaded sides
        r = r * 0.3f + 150 * light * 0.7f, g = g * 0.3f + 138 * light * 0.7f,
        b = b * 0.3f + 120 * light * 0.7f;
    }
    out[0] = r, out[1] = g, out[2] = b;
}

float smoothstep(float lo, float hi, float v) {
    float t = (v - lo) / (hi - lo);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// A tile picture: outer material a, and inner material b on the corners of the mask (none for
// a plain tile), the edge between them following the corners bilinearly, roughened by noise
// that continues into the neighbouring tiles.
int write_tile_picture(const TilePicture& a, const TilePicture* b, int32_t mask, const char* path) {
    uint8_t* rgb = (uint8_t*)malloc((size_t)TILE_SIDE * TILE_SIDE * 3);
    for (int32_t y = 0; y < TILE_SIDE; y++) {
        for (int32_t x = 0; x < TILE_SIDE; x++) {
            float colour[3];
            material_texel(a, x, y, colour);
            if (b) {
                float s = ((float)x + 0.5f - TILE_MARGIN) / TILE_SHOWN;
                float t = ((float)y + 0.5f - TILE_MARGIN) / TILE_SHOWN;
                s = s < 0 ? 0 : (s > 1 ? 1 : s), t = t < 0 ? 0 : (t > 1 ? 1 : t);
                float px_pz = (mask & CORNER_PX_PZ) ? 1.0f : 0.0f;
                float nx_pz = (mask & CORNER_NX_PZ) ? 1.0f : 0.0f;
                float px_nz = (mask & CORNER_PX_NZ) ? 1.0f : 0.0f;
                float nx_nz = (mask & CORNER_NX_NZ) ? 1.0f : 0.0f;
                float w =
                    (nx_nz * (1 - s) + px_nz * s) * (1 - t) + (nx_pz * (1 - s) + px_pz * s) * t;
                float rough =
                    tiling_noise(x, y, 16, 77) - 0.5f + 0.5f * (tiling_noise(x, y, 4, 78) - 0.5f);
                float share = smoothstep(0.4f, 0.6f, w + 0.35f * rough);
                float inner[3];
                material_texel(*b, x, y, inner);
                for (int c = 0; c < 3; c++) colour[c] += (inner[c] - colour[c]) * share;
            }
            uint8_t* out = rgb + ((size_t)y * TILE_SIDE + x) * 3;
            out[0] = channel(colour[0]);
            out[1] = channel(colour[1]);
            out[2] = channel(colour[2]);
        }
    }
    int ok = write_png_rgb(path, rgb, TILE_SIDE, TILE_SIDE);
    free(rgb);
    return ok;
}

// The name of tile k (see gen_tracks.h), as its picture is called.
std::string tile_name(int32_t k) {
    if (k < TILE_LOAM_DIRT) return PICTURES[k].name;
    int32_t first = k < TILE_GRASS_LOAM ? TILE_LOAM_DIRT : TILE_GRASS_LOAM;
    int32_t mask = k - first + 1;
    char name[40];
    // The corners from the highest bit: (-x, -z), (+x, -z), (-x, +z), (+x, +z).
    snprintf(name, sizeof name, "%s-%d%d%d%d.png",
             first == TILE_LOAM_DIRT ? "loam-dirt" : "grass-loam", (mask >> 3) & 1, (mask >> 2) & 1,
             (mask >> 1) & 1, mask & 1);
    return name;
}

int write_tile(int32_t k, const char* path) {
    if (k < TILE_LOAM_DIRT) return write_tile_picture(PICTURES[k], NULL, 0, path);
    int loam_dirt = k < TILE_GRASS_LOAM;
    int32_t mask = k - (loam_dirt ? TILE_LOAM_DIRT : TILE_GRASS_LOAM) + 1;
    return loam_dirt ? write_tile_picture(PICTURES[TILE_LOAM], &PICTURES[TILE_DIRT], mask, path)
                     : write_tile_picture(PICTURES[TILE_GRASS], &PICTURES[TILE_LOAM], mask, path);
}

// The tileinfo: every tile's picture and surface; a transition rides as the material of most
// of its corners. The pictures lie in the data's top folder: a tile's name for transitions
// keeps the "/" of a folder, and "/loam-dirt-..." would then find no tile "dirt".
std::string tileinfo_text(void) {
    std::string text;
    for (int32_t k = 0; k < TILE_TYPES; k++) {
        int32_t surface = k;
        if (k >= TILE_LOAM_DIRT) {
            int loam_dirt = k < TILE_GRASS_LOAM;
            int32_t mask = k - (loam_dirt ? TILE_LOAM_DIRT : TILE_GRASS_LOAM) + 1;
            int inner_corners = __builtin_popcount((unsigned)mask);
            surface = loam_dirt ? (inner_corners >= 2 ? TILE_DIRT : TILE_LOAM)
                                : (inner_corners >= 2 ? TILE_LOAM : TILE_GRASS);
        }
        text += "texture @" + tile_name(k) + "\n" + SURFACES[surface] + "addtile\n";
    }
    return text;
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
    ok = ok && write_text(t->folder, "tileinfo", tileinfo_text());
    ok = ok && write_text(t->folder, "desc", std::string(t->display_name) + "\n");
    terrain_free(hf);
    free(hf);
    rmdir(scratch.c_str());
    rmdir(base.c_str());
    if (!ok) fprintf(stderr, "vt_gen_data: track '%s' failed\n", t->folder);
    return ok;
}

// The tile pictures every default track shares.
int write_tile_pictures(void) {
    std::string scratch = std::string(gen_output_folder()) + ".gen-tile.png";
    for (int32_t k = 0; k < TILE_TYPES; k++)
        if (!write_tile(k, scratch.c_str()) ||
            !gen_publish_scratch(scratch.c_str(), tile_name(k).c_str()))
            return 0;
    return 1;
}

} // namespace

int gen_tracks(void) {
    if (!write_tile_pictures()) return 0;
    for (const char* const* name = track_layout_names(); *name; name++)
        if (!generate_track(track_layout(*name))) return 0;
    return 1;
}
