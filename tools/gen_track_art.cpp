// The pictures and models the track objects are drawn with: the starting gate, hay bales, tuff
// blocks and banners (models from the shared meshes, pictures through the PPM and "H7"
// writers), trees, crowds, flags and flaggers with alpha, the sky box and the sun's flare.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "tools/gen.h"
#include "tools/gen_mesh.h"
#include "tools/gen_track_objects.h"

namespace {

// A grain of 0..1 per pixel, the same on every run.
float grain(int32_t x, int32_t y, uint32_t seed) {
    return (float)(gen_hash32((uint32_t)(y * 4099 + x) ^ seed) & 0xFFFF) / 65535.0f;
}

uint8_t byte_of(float v) {
    return (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : (int32_t)(v + 0.5f)));
}

// An RGB or RGBA picture, pixels top row first.
struct Picture {
    int32_t width, height, channels;
    std::vector<uint8_t> pixels;
    Picture(int32_t w, int32_t h, int32_t c) : width(w), height(h), channels(c) {
        pixels.assign((size_t)w * h * c, 0);
    }
    void set(int32_t x, int32_t y, float r, float g, float b, float a = 255) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &pixels[((size_t)y * width + x) * channels];
        p[0] = byte_of(r), p[1] = byte_of(g), p[2] = byte_of(b);
        if (channels == 4) p[3] = byte_of(a);
    }
};

int write_picture(const char* name, const Picture& pic) {
    std::string scratch = gen_scratch_path(name);
    FileStream* stream = stream_open(scratch.c_str(), "wb");
    if (!stream) return 0;
    int ok = pic.channels == 4
                 ? write_predicted_image(stream, pic.pixels.data(), pic.width, pic.height, 4)
                 : write_ppm(stream, pic.pixels.data(), pic.width, pic.height);
    stream_close(stream);
    return ok && gen_publish_scratch(scratch.c_str(), name);
}

// A plain colour with grain, for the statues' pictures.
int write_grainy(const char* name, float r, float g, float b, float amount, uint32_t seed) {
    Picture pic(64, 64, 3);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) {
            float s = 1.0f + amount * (grain(x, y, seed) - 0.5f);
            pic.set(x, y, r * s, g * s, b * s);
        }
    return write_picture(name, pic);
}

// A box from lo to hi with the whole picture on every face.
void add_box(Mesh* mesh, P3 lo, P3 hi) {
    mesh_box(mesh, (lo + hi) * 0.5f, (hi - lo) * 0.5f, whole_picture);
}

int write_statue_models(void) {
    // The starting gate lies flat toward its rider at rest, up to his front wheel; the race
    // tilts it up by its arm, a barrier in front of the wheel with a lip along its top edge.
    Mesh gate, bale, block, banner;
    add_box(&gate, {-1.5f, 0, 0}, {1.5f, 0.12f, 3.65f});
    add_box(&gate, {-1.5f, 0, 3.45f}, {1.5f, 0.3f, 3.65f});
    add_box(&bale, {-2, 0, -0.9f}, {2, 1.5f, 0.9f});
    add_box(&block, {-3, 0, -0.8f}, {3, 1.6f, 0.8f});
    add_box(&banner, {-4, 3, -0.05f}, {4, 6, 0.05f});
    for (float x : {-4.0f, 3.8f}) add_box(&banner, {x, 0, -0.1f}, {x + 0.2f, 6, 0.1f});
    return gen_write_mesh("startgate.hm", &gate) && gen_write_mesh("haybale.hm", &bale) &&
           gen_write_mesh("tuffblock.hm", &block) && gen_write_mesh("banner.hm", &banner) &&
           write_grainy("startgate.ppm", 150, 155, 160, 0.2f, 31) &&
           write_grainy("haybale.ppm", 214, 182, 96, 0.6f, 32) &&
           write_grainy("tuffblock.ppm", 235, 200, 30, 0.1f, 33) &&
           write_grainy("banner.ppm", 200, 40, 40, 0.1f, 34);
}

// A soft-edged shape of alpha 255 inside, for the billboard pictures.
float coverage(float distance_inside) {
    return distance_inside > 1 ? 255 : (distance_inside < 0 ? 0 : 255 * distance_inside);
}

int write_tree(void) {
    Picture pic(64, 128, 4);
    for (int32_t y = 0; y < 128; y++)
        for (int32_t x = 0; x < 64; x++) {
            float dx = fabsf((float)x - 31.5f);
            float half = (float)(y - 4) * 0.27f; // the crown widens downward
            float shade = 0.75f + 0.4f * grain(x, y, 41);
            if (y < 104 && dx < half)
                pic.set(x, y, 40 * shade, 95 * shade, 45 * shade, coverage(half - dx));
            else if (y >= 100 && dx < 3.5f)
                pic.set(x, y, 90, 62, 40, coverage(3.5f - dx));
        }
    return write_picture("billboards/pine.h7", pic);
}

int write_crowd(void) {
    Picture pic(128, 64, 4);
    for (int32_t i = 0; i < 48; i++) {
        float cx = 4 + (float)(gen_hash32(i * 3 + 1) % 120),
              cy = 20 + (float)(gen_hash32(i * 7 + 2) % 30);
        float r = 80 + (float)(gen_hash32(i) % 170), g = 60 + (float)(gen_hash32(i + 99) % 170);
        float b = 60 + (float)(gen_hash32(i + 7) % 170);
        for (int32_t y = (int32_t)cy - 6; y < 64; y++)
            for (int32_t x = (int32_t)cx - 4; x <= (int32_t)cx + 4; x++) {
                float head = 3.0f - hypotf((float)x - cx, (float)y - (cy - 3));
                if (head > 0)
                    pic.set(x, y, 225, 185, 150, coverage(head));
                else if (y > cy && fabsf((float)x - cx) < 4)
                    pic.set(x, y, r, g, b, 255);
            }
    }
    return write_picture("billboards/crowd.h7", pic);
}

int write_flag(const char* name, float r, float g, float b, float arm) {
    Picture pic(64, 64, 4);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) {
            if (x >= 8 && x < 11) pic.set(x, y, 70, 70, 70); // the pole
            float wave = 3.0f * sinf((float)x * 0.25f + arm);
            if (x >= 11 && x < 56 && y >= 4 + wave && y < 28 + wave) pic.set(x, y, r, g, b);
        }
    return write_picture(name, pic);
}

// A flagger: a figure in a vest, the flag held low (pose 0) or high at an angle.
int write_flagger(const char* name, float r, float g, float b, int32_t pose) {
    Picture pic(64, 128, 4);
    for (int32_t y = 0; y < 128; y++)
        for (int32_t x = 0; x < 64; x++) {
            float dx = (float)x - 32;
            if (hypotf(dx, (float)y - 14) < 8) pic.set(x, y, 225, 185, 150);
            if (y >= 22 && y < 70 && fabsf(dx) < 11) pic.set(x, y, 255, 120, 20);
            if (y >= 70 && y < 124 && fabsf(fabsf(dx) - 6) < 4) pic.set(x, y, 40, 45, 80);
        }
    float angle = 0.5f + 0.6f * (float)pose;
    for (int32_t k = 0; k < 40; k++) {
        int32_t x = 42 + (int32_t)((float)k * sinf(angle)), y = 30 - (int32_t)(k * cosf(angle));
        pic.set(x, y, 70, 70, 70);
        if (k > 22)
            for (int32_t j = 0; j < 14; j++) pic.set(x + j, y + 2, r, g, b);
    }
    return write_picture(name, pic);
}

int write_billboard_pictures(void) {
    int ok = write_tree() && write_crowd() &&
             write_flag("billboards/flag-red.h7", 210, 30, 30, 0) &&
             write_flag("billboards/flag-blue.h7", 30, 60, 200, 1.5f);
    static const char* const starter[5] = {"flaggers/starter1.h7", "flaggers/starter2.h7",
                                           "flaggers/starter3.h7", "flaggers/starter4.h7",
                                           "flaggers/starter5.h7"};
    for (int i = 0; i < 5 && ok; i++) ok = write_flagger(starter[i], 240, 240, 240, i % 3);
    static const float finish_colours[4][3] = {
        {255, 255, 255}, {250, 220, 0}, {30, 30, 30}, {250, 250, 250}};
    for (int i = 0; i < 4 && ok; i++) {
        char name[48];
        snprintf(name, sizeof name, "flaggers/finish%d.h7", i + 1);
        ok = write_flagger(name, finish_colours[i][0], finish_colours[i][1], finish_colours[i][2],
                           2);
    }
    return ok && write_flagger("flaggers/idle.h7", 250, 220, 0, 0) &&
           write_flagger("flaggers/waving.h7", 250, 220, 0, 2);
}

// ---- The sky -------------------------------------------------------------------------------
// Every texel is coloured from the direction it is seen in, so the faces meet without a seam
// and the environment map shows the same sky. Clouds are soft value noise on a plane above
// the world, thinning into the haze at the horizon; below the horizon the haze deepens into
// the colour of far-off land, which is what the hills fade into.

struct D3 {
    float x, y, z;
};

float smoothstep01(float lo, float hi, float v) {
    float t = (v - lo) / (hi - lo);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

float lattice01(int32_t i, int32_t j, uint32_t seed) {
    return (float)(gen_hash32((uint32_t)i * 0x9E3779B1u ^ (uint32_t)j * 0x85EBCA77u ^ seed) &
                   0xFFFF) /
           65535.0f;
}

float value_noise(float x, float y, uint32_t seed) {
    float fx = floorf(x), fy = floorf(y);
    int32_t i = (int32_t)fx, j = (int32_t)fy;
    float u = x - fx, v = y - fy;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    float a = lattice01(i, j, seed), b = lattice01(i + 1, j, seed);
    float c = lattice01(i, j + 1, seed), d = lattice01(i + 1, j + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Seven octaves, 0..1: the finest keeps detail in every texel, so no level of the faces is
// judged redundant and dropped.
float cloud_noise(float x, float y) {
    float sum = 0, weight = 0.5f, total = 0;
    for (uint32_t octave = 0; octave < 7; octave++) {
        sum += weight * value_noise(x, y, 0x51u + octave);
        total += weight;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f - 9.7f;
        weight *= 0.5f;
    }
    return sum / total;
}

const float HORIZON[3] = {199, 209, 224}; // the fog colour of the default lighting
const float ZENITH[3] = {64, 118, 198};
const float FAR_LAND[3] = {128, 142, 124};

void sky_colour(D3 d, float out[3]) {
    float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    d = {d.x / length, d.y / length, d.z / length};
    if (d.y < 0) {
        float t = smoothstep01(0.0f, 0.12f, -d.y);
        for (int c = 0; c < 3; c++) out[c] = HORIZON[c] + (FAR_LAND[c] - HORIZON[c]) * t;
        return;
    }
    float up = powf(d.y, 0.55f);
    float base[3];
    for (int c = 0; c < 3; c++) base[c] = HORIZON[c] + (ZENITH[c] - HORIZON[c]) * up;
    // The cloud plane seen from below: far clouds crowd together toward the horizon.
    float lift = d.y + 0.12f;
    float px = 1.1f * d.x / lift, pz = 1.1f * d.z / lift;
    float n = cloud_noise(px, pz);
    float cover = smoothstep01(0.47f, 0.72f, n) * smoothstep01(0.02f, 0.2f, d.y);
    // Thick clouds are darker underneath.
    float belly = smoothstep01(0.6f, 0.85f, n);
    for (int c = 0; c < 3; c++) {
        float cloud = 250.0f - 38.0f * belly + (c == 2 ? 4.0f : 0.0f);
        out[c] = base[c] + (cloud - base[c]) * cover * 0.92f;
    }
}

// The sky faces as the sky box draws them: corner 1 at texture (1/128, 1/128), corner 2 down
// the picture's left edge, corner 4 along its top edge, the edges inset by 1/128.
const float SKY_CORNERS[5][3][3] = {
    {{-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}}, // north
    {{1, 1, -1}, {1, -1, -1}, {1, 1, 1}},    // east
    {{1, 1, 1}, {1, -1, 1}, {-1, 1, 1}},     // south
    {{-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}},  // west
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}},    // up
};
// The side faces show the clouds crowding toward the horizon at 512 texels; overhead the clouds
// are broad, and a 512 face would hold no more than its 256 level.
const int32_t SKY_SIDE = 512, SKY_UP_SIDE = 256;

int write_sky_face(const char* name, const float corners[3][3], int32_t side) {
    Picture pic(side, side, 3);
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) {
            float s = ((float)x + 0.5f) / side, t = ((float)y + 0.5f) / side;
            float a = (s - 1.0f / 128) / (126.0f / 128), b = (t - 1.0f / 128) / (126.0f / 128);
            float p[3];
            for (int c = 0; c < 3; c++)
                p[c] = corners[0][c] + a * (corners[2][c] - corners[0][c]) +
                       b * (corners[1][c] - corners[0][c]);
            float rgb[3];
            sky_colour({p[0], p[1], p[2]}, rgb);
            pic.set(x, y, rgb[0], rgb[1], rgb[2]);
        }
    return write_picture(name, pic);
}

// The environment map as reflective parts look it up: the centre straight up, the distance
// from it the angle from the zenith over 2 pi (the horizon at a quarter), x and z as in the
// world; the rim and beyond straight down at the sunlit ground.
int write_sky_env(void) {
    const int32_t side = 64;
    Picture env(side, side, 3);
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) {
            float dx = ((float)x + 0.5f) / side - 0.5f, dz = ((float)y + 0.5f) / side - 0.5f;
            float r = sqrtf(dx * dx + dz * dz);
            float phi = fminf(r, 0.5f) * 6.2831853f;
            float across = r > 0 ? sinf(phi) / r : 0.0f;
            float rgb[3];
            sky_colour({dx * across, cosf(phi), dz * across}, rgb);
            env.set(x, y, rgb[0], rgb[1], rgb[2]);
        }
    return write_picture("sky-env.ppm", env);
}

int write_sky(void) {
    static const char* const faces[5] = {"sky-n.ppm", "sky-e.ppm", "sky-s.ppm", "sky-w.ppm",
                                         "sky-u.ppm"};
    for (int f = 0; f < 5; f++)
        if (!write_sky_face(faces[f], SKY_CORNERS[f], f == 4 ? SKY_UP_SIDE : SKY_SIDE)) return 0;
    return write_sky_env();
}

// A glow fading from the middle, or a thin ring.
int write_flare(const char* name, int ring) {
    Picture pic(64, 64, 4);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) {
            float d = hypotf((float)x - 31.5f, (float)y - 31.5f) / 32.0f;
            float a = ring ? fmaxf(0.0f, 1.0f - fabsf(d - 0.8f) * 10.0f)
                           : (d < 1.0f ? (1.0f - d) * (1.0f - d) : 0.0f);
            pic.set(x, y, 255, 250, 230, 255 * a);
        }
    return write_picture(name, pic);
}

} // namespace

int gen_track_art(void) {
    return write_statue_models() && write_billboard_pictures() && write_sky() &&
           write_flare("flare-glow.h7", 0) && write_flare("flare-ring.h7", 1);
}
