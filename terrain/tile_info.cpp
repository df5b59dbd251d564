// The ground tiles of a track: the "tileinfo" keyword file (and the older "texturelist"), read
// into the Heightfield's tile tables. The pictures are only named here; they are made into
// textures once a GL context exists, so a headless load still has every surface value.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "terrain/terrain_internal.h"

enum { TILE_LINE_BYTES = 1024 };

// Every speed read from a file is raised to this, so a given point never ends its curve.
static const float MIN_SPEED = 9.536743e-7f; // 2^-20

static float at_least(float value, float low) {
    return value > low ? value : low;
}

// Point counts of the tile being read; its values are staged at index tile_count.
struct PendingTile {
    int32_t friction_points;
    int32_t roll_points;
    int32_t roosts;
};

static void start_pending_tile(Heightfield* hf, PendingTile* pending) {
    memset(pending, 0, sizeof *pending);
    if (hf->tile_count < TERRAIN_MAX_TILES) terrain_default_tile(hf, hf->tile_count);
}

// Exchange sort by ascending speed of the first count points: each later point whose speed is
// smaller is swapped into place i.
static void sort_friction(Heightfield* hf, int32_t t, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        for (int32_t j = i + 1; j < count; j++) {
            if (hf->friction_speed[t][j] < hf->friction_speed[t][i]) {
                float s = hf->friction_speed[t][i];
                float v = hf->friction_value[t][i];
                hf->friction_speed[t][i] = hf->friction_speed[t][j];
                hf->friction_value[t][i] = hf->friction_value[t][j];
                hf->friction_speed[t][j] = s;
                hf->friction_value[t][j] = v;
            }
        }
    }
}

static void sort_roll_resist(Heightfield* hf, int32_t t, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        for (int32_t j = i + 1; j < count; j++) {
            if (hf->roll_resist_speed[t][j] < hf->roll_resist_speed[t][i]) {
                float s = hf->roll_resist_speed[t][i];
                float a = hf->roll_resist_value[t][i][0];
                float b = hf->roll_resist_value[t][i][1];
                hf->roll_resist_speed[t][i] = hf->roll_resist_speed[t][j];
                hf->roll_resist_value[t][i][0] = hf->roll_resist_value[t][j][0];
                hf->roll_resist_value[t][i][1] = hf->roll_resist_value[t][j][1];
                hf->roll_resist_speed[t][j] = s;
                hf->roll_resist_value[t][j][0] = a;
                hf->roll_resist_value[t][j][1] = b;
            }
        }
    }
}

static void add_friction(Heightfield* hf, PendingTile* pending, const char* value) {
    int32_t t = hf->tile_count;
    if (pending->friction_points == TERRAIN_CURVE_POINTS) {
        console_print("tileinfo warning: too many friction points\n");
        return;
    }
    float coefficient, speed;
    if (sscanf(value, "%f %f", &coefficient, &speed) < 2) {
        console_print("tileinfo warning: bad friction parameters\n");
        return;
    }
    int32_t k = pending->friction_points++;
    hf->friction_value[t][k] = at_least(coefficient, 0.0f);
    hf->friction_speed[t][k] = at_least(speed, MIN_SPEED);
}

static void add_roll_resist(Heightfield* hf, PendingTile* pending, const char* value) {
    int32_t t = hf->tile_count;
    if (pending->roll_points == TERRAIN_CURVE_POINTS) {
        console_print("tileinfo warning: too many roll_resist points\n");
        return;
    }
    float a, b, speed;
    if (sscanf(value, "%f %f %f", &a, &b, &speed) < 3) {
        console_print("tileinfo warning: bad roll_resist parameters\n");
        return;
    }
    int32_t k = pending->roll_points++;
    hf->roll_resist_value[t][k][0] = at_least(a, 0.0f);
    hf->roll_resist_value[t][k][1] = at_least(b, 0.0f);
    hf->roll_resist_speed[t][k] = at_least(speed, MIN_SPEED);
}

static const char* const EROSION_KEYS[TERRAIN_EROSION_VALUES] = {
    "erode_depth",  "erode_lower",     "erode_upper",     "erode_displacement",
    "erode_radius", "erode_max_slope", "erode_off_speed", "erode_on_speed"};

static int read_erosion(Heightfield* hf, const char* key, const char* value) {
    for (int32_t k = 0; k < TERRAIN_EROSION_VALUES; k++) {
        if (strcmp(key, EROSION_KEYS[k]) != 0) continue;
        float number;
        if (sscanf(value, "%f", &number) < 1) {
            char text[64];
            snprintf(text, sizeof text, "tileinfo warning: bad %s\n", EROSION_KEYS[k]);
            console_print(text);
        } else {
            hf->erosion[hf->tile_count][k] = number;
        }
        return 1;
    }
    return 0;
}

static void commit_tile(Heightfield* hf, PendingTile* pending) {
    int32_t t = hf->tile_count;
    // With no point of a curve the tile keeps the single default point staged for it.
    if (pending->friction_points > 0) sort_friction(hf, t, pending->friction_points);
    if (pending->roll_points > 0) sort_roll_resist(hf, t, pending->roll_points);
    hf->tile_count++;
    start_pending_tile(hf, pending);
}

// The keyword runs to the next blank, tab or line end; the value follows the blanks after it,
// cut at the line end.
static void split_line(char* line, char** key, char** value) {
    char* p = line + strspn(line, " \t\r\n");
    *key = p;
    p += strcspn(p, " \t\r\n");
    if (*p == ' ' || *p == '\t') {
        *p++ = 0;
        p += strspn(p, " \t");
    }
    p[strcspn(p, "\r\n")] = 0;
    *value = p;
}

int terrain_read_tileinfo(Heightfield* hf, FileStream* stream) {
    char line[TILE_LINE_BYTES];
    PendingTile pending;
    start_pending_tile(hf, &pending);
    while (hf->tile_count < TERRAIN_MAX_TILES && stream_gets(stream, line, sizeof line)) {
        show_progress_spinner("Loading tileinfo");
        char* key;
        char* value;
        split_line(line, &key, &value);
        if (!*key) continue;
        int32_t t = hf->tile_count;
        if (strcmp(key, "texture") == 0) {
            hf->tile_names[t] = terrain_confined_name("tileinfo", value);
        } else if (strcmp(key, "friction") == 0) {
            add_friction(hf, &pending, value);
        } else if (strcmp(key, "roll_resist") == 0) {
            add_roll_resist(hf, &pending, value);
        } else if (strcmp(key, "roost") == 0) {
            if (pending.roosts == TERRAIN_ROOST_TYPES)
                console_print("tileinfo warning: too many roost types\n");
            else
                terrain_parse_roost(hf, t, pending.roosts++, value);
        } else if (read_erosion(hf, key, value)) {
        } else if (strcmp(key, "addtile") == 0) {
            commit_tile(hf, &pending);
        } else {
            char text[1024];
            snprintf(text, sizeof text, "tileinfo warning: Unknown identifier '%.950s'\n", key);
            console_print(text);
        }
    }
    // Keywords after the last "addtile" describe no tile; leave that slot as an unused default.
    if (hf->tile_count < TERRAIN_MAX_TILES) terrain_default_tile(hf, hf->tile_count);
    terrain_compute_transitions(hf);
    return 1;
}

void terrain_read_texturelist(Heightfield* hf, FileStream* stream) {
    char line[TILE_LINE_BYTES];
    while (hf->tile_count < TERRAIN_MAX_TILES && stream_gets(stream, line, sizeof line)) {
        char* p = line + strspn(line, " \t\r\n\f\v");
        if (!*p) continue;
        float friction = 1.0f, roll_a = 5.0f, roll_b = 15.0f;
        int used = 0;
        float f, a, b;
        if (sscanf(p, "%f %f %f%n", &f, &a, &b, &used) == 3) {
            friction = f;
            roll_a = a;
            roll_b = b;
            p += used;
            p += strspn(p, " \t");
        }
        // Only the line end goes: a last line without one keeps its whole name.
        size_t length = strlen(p);
        while (length > 0 && (p[length - 1] == '\n' || p[length - 1] == '\r')) p[--length] = 0;
        int32_t t = hf->tile_count;
        terrain_default_tile(hf, t);
        hf->friction_value[t][0] = friction;
        hf->roll_resist_value[t][0][0] = roll_a;
        hf->roll_resist_value[t][0][1] = roll_b;
        hf->roost_types[t][0].kind = 1;
        char name[TILE_LINE_BYTES + 1];
        snprintf(name, sizeof name, "@%s", p);
        hf->tile_names[t] = terrain_confined_name("texturelist", name);
        hf->tile_count++;
    }
    terrain_compute_transitions(hf);
}

// A tile's name for transitions: its picture's name without a leading "@" and without what
// comes before the last "/" (the "/" itself stays).
static const char* transition_name(const char* file_name) {
    if (!file_name) return NULL;
    if (*file_name == '@') file_name++;
    const char* slash = strrchr(file_name, '/');
    return slash ? slash : file_name;
}

// The first tile whose name is part followed by ".", or -1.
static int32_t find_tile_part(const char* part, size_t length, const char* const* names,
                              int32_t count) {
    for (int32_t k = 0; k < count; k++) {
        if (names[k] && strncmp(names[k], part, length) == 0 && names[k][length] == '.') return k;
    }
    return -1;
}

int32_t terrain_parse_tile_transition(const char* name, const char* const* names, int32_t count) {
    const char* dash = strchr(name, '-');
    if (!dash) return -1;
    int32_t a = find_tile_part(name, (size_t)(dash - name), names, count);
    if (a < 0) return -1;
    const char* rest = dash + 1;
    if (strncmp(rest, "alt", 3) == 0 && rest[3] >= '0' && rest[3] <= '9') return a << 16 | a << 8;
    const char* dash2 = strchr(rest, '-');
    size_t length = dash2 ? (size_t)(dash2 - rest) : strlen(rest);
    int32_t b = find_tile_part(rest, length, names, count);
    if (b < 0) return -256;
    int32_t corners = 0;
    if (dash2) {
        for (int k = 1; k <= 4; k++) {
            char c = dash2[k];
            if (c != '0' && c != '1') {
                corners = 0;
                break;
            }
            corners = corners << 1 | (c - '0');
        }
    }
    return a << 16 | b << 8 | corners;
}

void terrain_compute_transitions(Heightfield* hf) {
    const char* names[TERRAIN_MAX_TILES];
    for (int32_t t = 0; t < hf->tile_count; t++) names[t] = transition_name(hf->tile_names[t]);
    for (int32_t t = 0; t < hf->tile_count; t++) {
        int32_t code =
            names[t] ? terrain_parse_tile_transition(names[t], names, hf->tile_count) : -1;
        hf->tile_transition[t] = code == -1 ? (t << 16 | t << 8) : code;
    }
}
