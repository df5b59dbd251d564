// The "lighting" file: the sun, the ambient light, the clip planes, the sky box, the fog and
// the lens flares. The terrain's shading is baked from the light read here.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"
#include "terrain/terrain.h"

// The sun's default (1, 1, 1) is kept as the unit vector it stands for: a track without a
// lighting file is lit like one whose sun_vector line says [1 1 1].
static const Lighting default_lighting = {{0.57735026f, 0.57735026f, 0.57735026f},
                                          {1.0f, 1.0f, 1.0f},
                                          {0.5f, 0.5f, 0.5f},
                                          {0.2f, 0.2f, 0.2f},
                                          0.25f,
                                          5000.0f,
                                          0};

TextureId sky_textures[SKY_FACES];
TextureId sky_env;
float fog_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float fog_density;
GrowableArray lens_flares;

static void start_flare(LensFlare* flare) {
    memset(flare, 0, sizeof *flare);
    for (int i = 0; i < FLARE_ELEMENTS; i++) {
        flare->color[i][0] = flare->color[i][1] = flare->color[i][2] = 1.0f;
        flare->size[i] = 1.0f;
    }
    flare->kind = FLARE_VECTOR;
}

static void read_vector(const char* value, float out[3]) {
    float v[3];
    if (sscanf(value, " [ %f %f %f ] ", &v[0], &v[1], &v[2]) == 3) memcpy(out, v, sizeof v);
}

static void read_flare_element(const char* value, LensFlare* flare) {
    if (flare->element_count >= FLARE_ELEMENTS) return;
    float g, h, r, gr, b, size;
    char name[1024];
    if (sscanf(value, " [ %f %f ] [ %f %f %f ] %f %1023s", &g, &h, &r, &gr, &b, &size, name) != 7)
        return;
    int32_t i = flare->element_count++;
    flare->placement[i][0] = g;
    flare->placement[i][1] = h;
    flare->color[i][0] = r;
    flare->color[i][1] = gr;
    flare->color[i][2] = b;
    flare->size[i] = size;
    flare->texture[i] = race_texture_load(name);
}

// One key and its value; 0 when the key is unknown (the rest of the file is then ignored).
static int read_lighting_key(const char* key, const char* value, LensFlare* flare) {
    static const char* const sky_keys[SKY_FACES] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u"};
    for (int i = 0; i < SKY_FACES; i++)
        if (strcmp(key, sky_keys[i]) == 0) {
            sky_textures[i] = race_texture_load(value);
            return 1;
        }
    if (strcmp(key, "sun_vector") == 0) {
        read_vector(value, lighting.sun_vector);
    } else if (strcmp(key, "sun_color") == 0) {
        read_vector(value, lighting.sun_color);
    } else if (strcmp(key, "ambient") == 0) {
        read_vector(value, lighting.ambient);
    } else if (strcmp(key, "global_ambient") == 0) {
        read_vector(value, lighting.global_ambient);
    } else if (strcmp(key, "sky_env") == 0) {
        sky_env = race_texture_load(value);
    } else if (strcmp(key, "flare_element") == 0) {
        read_flare_element(value, flare);
    } else if (strcmp(key, "flare_point") == 0 || strcmp(key, "flare_vector") == 0) {
        read_vector(value, flare->position);
        flare->kind = strcmp(key, "flare_point") == 0 ? FLARE_POINT : FLARE_VECTOR;
        array_append(&lens_flares, flare);
        start_flare(flare);
    } else if (strcmp(key, "fog") == 0) {
        float r, g, b, density;
        if (sscanf(value, " [ %f %f %f ] %f ", &r, &g, &b, &density) == 4) {
            fog_color[0] = r;
            fog_color[1] = g;
            fog_color[2] = b;
            fog_density = density;
        }
    } else if (strcmp(key, "dynamic_lighting") == 0) {
        int32_t flag = 0;
        sscanf(value, "%d", &flag);
        lighting.dynamic_lighting = flag > 0 ? 1 : 0;
    } else if (strcmp(key, "near_plane") == 0) {
        sscanf(value, "%f", &lighting.near_plane);
    } else if (strcmp(key, "far_plane") == 0) {
        sscanf(value, "%f", &lighting.far_plane);
    } else {
        race_printf("Error reading lighting: Unknown identifier '%.950s'\n", key);
        return 0;
    }
    return 1;
}

// Splits a line into its key and its value (blanks and tabs around them, trailing white space
// removed); 0 for an empty line.
static int split_line(char* line, char** key, char** value) {
    while (*line == ' ' || *line == '\t') line++;
    size_t end = strlen(line);
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r' ||
                       line[end - 1] == '\n'))
        line[--end] = 0;
    if (!line[0]) return 0;
    *key = line;
    char* p = line + strcspn(line, " \t");
    if (*p) *p++ = 0;
    while (*p == ' ' || *p == '\t') p++;
    *value = p;
    return 1;
}

static float clamp_plane(float value, float low, float high) {
    // Written so that a plane that is not a number ends at the low bound as well.
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

// The sun only points somewhere with a length; a zero (or broken) vector keeps the default.
static void normalise_sun(void) {
    float* v = lighting.sun_vector;
    double length = sqrt((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
    if (!(length > 0.0) || !isfinite(length)) {
        race_printf("Warning: lighting sun_vector has no direction, the default sun is used\n");
        memcpy(v, default_lighting.sun_vector, sizeof default_lighting.sun_vector);
        return;
    }
    for (int i = 0; i < 3; i++) v[i] = (float)(v[i] / length);
}

// The terrain bakes its shading from this light before it loads.
static void publish_terrain_light(void) {
    memcpy(terrain_lighting.sun_vector, lighting.sun_vector, sizeof lighting.sun_vector);
    memcpy(terrain_lighting.sun_color, lighting.sun_color, sizeof lighting.sun_color);
    memcpy(terrain_lighting.ambient, lighting.ambient, sizeof lighting.ambient);
    terrain_lighting.dynamic_lighting = lighting.dynamic_lighting;
}

static void load_default_sky(void) {
    static const char* const names[SKY_FACES] = {"@sky-n.ppm", "@sky-e.ppm", "@sky-s.ppm",
                                                 "@sky-w.ppm", "@sky-u.ppm"};
    for (int i = 0; i < SKY_FACES; i++)
        if (!sky_textures[i]) sky_textures[i] = race_texture_load(names[i]);
    if (!sky_env) sky_env = race_texture_load("@sky-env.ppm");
}

void load_lighting(const char* path) {
    array_free(&lens_flares);
    array_init(&lens_flares, sizeof(LensFlare));
    lighting = default_lighting;
    memset(sky_textures, 0, sizeof sky_textures);
    sky_env = 0;
    fog_density = 0.0f;
    FileStream* stream = stream_open(path, "rb");
    if (!stream) {
        publish_terrain_light();
        return;
    }
    static const char step[] = "Loading lighting";
    begin_progress_step(step);
    LensFlare flare;
    start_flare(&flare);
    char line[1024];
    while (stream_gets(stream, line, sizeof line)) {
        char *key, *value;
        if (!split_line(line, &key, &value)) continue;
        if (!read_lighting_key(key, value, &flare)) break;
        show_progress_spinner(step);
    }
    lighting.near_plane = clamp_plane(lighting.near_plane, 1.0f / 1024.0f, 0.875f);
    lighting.far_plane = clamp_plane(lighting.far_plane, lighting.near_plane, 1048576.0f);
    normalise_sun();
    stream_close(stream);
    publish_terrain_light();
    load_default_sky();
    show_progress_done(step);
    if (race_has_gl()) {
        glFogi(GL_FOG_MODE, GL_EXP);
        glFogf(GL_FOG_DENSITY, fog_density);
        glFogfv(GL_FOG_COLOR, fog_color);
    }
}

void free_lens_flares(void) {
    array_free(&lens_flares);
}
