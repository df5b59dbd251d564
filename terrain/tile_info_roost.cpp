// The value of a tileinfo "roost" line: key=value tokens that describe one kind of thrown dirt.
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "terrain/terrain_internal.h"

enum { ROOST_TOKEN_BYTES = 1024 };

static int is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\b';
}

// Copies the next token into token (a double-quoted run loses its quotes and keeps its
// separators); returns the text after it, or NULL when no token is left.
static const char* next_token(const char* p, char* token, size_t size) {
    while (*p && is_separator(*p)) p++;
    if (!*p) return NULL;
    size_t length = 0;
    int quoted = 0;
    for (; *p && (quoted || !is_separator(*p)); p++) {
        if (*p == '"') {
            quoted = !quoted;
            continue;
        }
        if (length + 1 < size) token[length++] = *p;
    }
    token[length] = 0;
    return p;
}

// The low 8 bits of a number truncated toward zero; 0 for what no integer can hold.
static int32_t low_byte(double number) {
    if (!(fabs(number) < 9.0e18)) return 0;
    return (int32_t)((int64_t)number & 0xFF);
}

static void warn(const char* key) {
    char text[64];
    snprintf(text, sizeof text, "tileinfo warning: bad %.40s\n", key);
    console_print(text);
}

// Parses the number of a key=value token; no digits give 0 and the key's warning.
static double number_of(const char* key, const char* text) {
    char* end;
    double number = strtod(text, &end);
    if (end == text) {
        warn(key);
        return 0.0;
    }
    return number;
}

struct FloatKey {
    const char* key;
    size_t offset;
};

#define ROOST_FIELD(name)                                                                          \
    { #name, offsetof(RoostType, name) }
static const FloatKey FLOAT_KEYS[] = {
    ROOST_FIELD(count),      ROOST_FIELD(dig),        ROOST_FIELD(slip_threshold),
    ROOST_FIELD(slow_angle), ROOST_FIELD(fast_angle), ROOST_FIELD(slow_speed),
    ROOST_FIELD(fast_speed), ROOST_FIELD(size),       ROOST_FIELD(grow),
    ROOST_FIELD(drag),       ROOST_FIELD(vscale),     ROOST_FIELD(randomize),
};
#undef ROOST_FIELD

static int set_float(RoostType* roost, const char* key, const char* text) {
    for (const FloatKey& k : FLOAT_KEYS) {
        if (strcmp(key, k.key) != 0) continue;
        *(float*)((char*)roost + k.offset) = (float)number_of(key, text);
        return 1;
    }
    return 0;
}

static int set_colour(RoostType* roost, const char* key, const char* text) {
    static const char* const COLOURS[4] = {"r", "g", "b", "a"};
    static const char* const FADES[4] = {"fade_r", "fade_g", "fade_b", "fade_a"};
    uint8_t* colour[4] = {&roost->r, &roost->g, &roost->b, &roost->a};
    int8_t* fade[4] = {&roost->fade_r, &roost->fade_g, &roost->fade_b, &roost->fade_a};
    for (int c = 0; c < 4; c++) {
        if (strcmp(key, COLOURS[c]) == 0) {
            *colour[c] = (uint8_t)low_byte(number_of(key, text));
            return 1;
        }
        // A fade is given per second and kept per physics tick of 1/128 s.
        if (strcmp(key, FADES[c]) == 0) {
            *fade[c] = (int8_t)(uint8_t)low_byte(number_of(key, text) * 0.0078125);
            return 1;
        }
    }
    return 0;
}

static void warn_unknown(const char* token) {
    char text[96];
    snprintf(text, sizeof text, "tileinfo warning: unknown roost parameter '%.40s'\n", token);
    console_print(text);
}

int terrain_parse_roost(Heightfield* hf, int32_t tile, int32_t roost_index, const char* value) {
    RoostType* roost = &hf->roost_types[tile][roost_index];
    roost->kind = 1;
    char token[ROOST_TOKEN_BYTES];
    const char* p = value;
    while ((p = next_token(p, token, sizeof token)) != NULL) {
        char* equals = strchr(token, '=');
        if (!equals) {
            warn_unknown(token);
            continue;
        }
        *equals = 0;
        const char* text = equals + 1;
        if (strcmp(token, "texture") == 0) {
            hf->roost_texture_names[tile][roost_index] = terrain_confined_name("tileinfo", text);
        } else if (strcmp(token, "splash") == 0) {
            if (strtod(text, NULL) != 0.0) roost->kind = 2;
        } else if (!set_float(roost, token, text) && !set_colour(roost, token, text)) {
            *equals = '=';
            warn_unknown(token);
        }
    }
    return 1;
}
