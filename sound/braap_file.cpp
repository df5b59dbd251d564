// ".braap" engine descriptions: a few keyword lines that change a built-in engine (pipe,
// speed and torque bounds, cyclic speed variations, the sample table), found beside the bike's
// graphics picture or by the bike's class.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bike/bike.h"
#include "sound/sound_internal.h"

// The numbers after a list keyword, up to ENGINE_LIST; the count read (possibly 0).
static int32_t read_number_list(const char* text, float* list) {
    int32_t count = 0;
    while (count < ENGINE_LIST) {
        char* end;
        double value = strtod(text, &end);
        if (end == text) break;
        list[count++] = (float)value;
        text = end;
    }
    return count;
}

static void read_table_line(const char* rest, EngineSoundParams* params) {
    while (isspace((unsigned char)*rest)) rest++;
    char name[1024];
    snprintf(name, sizeof name, "%s", rest);
    size_t length = strlen(name);
    while (length && isspace((unsigned char)name[length - 1])) name[--length] = 0;
    if (!length) return;
    // Descriptions come with tracks and bikes from anywhere: only plain data names are read.
    if (!is_safe_data_name(name)) {
        console_printf("Warning: sound table '%.512s' is not a data name, ignored", name);
        return;
    }
    // The reader prints what went wrong; a bad table keeps the one we had.
    SoundTable* table = sound_table_get(name);
    if (table) params->table = table;
}

static void read_line(char* line, EngineSoundParams* params) {
    char* comment = strchr(line, '#');
    if (comment) *comment = 0;
    float pipe[3] = {5.0f, 0.91820717f, -0.85f};
    int32_t taps[2] = {0, 15};
    float value;
    const char* rest;
    if (sscanf(line, "pipe %f %f %f %d %d", &pipe[0], &pipe[1], &pipe[2], &taps[0], &taps[1]) >= 1)
        engine_sound_set_pipe(params, pipe[0], pipe[1], pipe[2], taps[0], taps[1]);
    else if (sscanf(line, "minrpm %f", &value) == 1)
        params->minimum_rpm = value;
    else if (sscanf(line, "lowtorque %f", &value) == 1)
        params->low_torque = value;
    else if (sscanf(line, "hightorque %f", &value) == 1)
        params->high_torque = value;
    else if ((rest = text_after_keyword(line, "bias")))
        params->bias_count = read_number_list(rest, params->bias);
    else if ((rest = text_after_keyword(line, "scale")))
        params->scale_count = read_number_list(rest, params->scale);
    else if ((rest = text_after_keyword(line, "soundtable")))
        read_table_line(rest, params);
}

void braap_read(FileStream* stream, EngineSoundParams* params) {
    // No pipe resonance unless the file asks for one.
    engine_sound_set_pipe(params, 1.0f, 1.0f, 0.0f, 0, 15);
    char line[1024];
    while (stream_gets(stream, line, sizeof line)) read_line(line, params);
    if (params->scale_count == 0) {
        params->scale_count = 1;
        params->scale[0] = 1.0f;
    }
    if (params->bias_count == 0) {
        params->bias_count = 1;
        params->bias[0] = 0.0f;
    }
}

// Replaces the text from marker (inside name) on with ".braap"; 0 when it does not fit.
static int replace_from(char* name, char* marker, size_t size) {
    size_t at = (size_t)(marker - name);
    if (at + sizeof ".braap" > size) return 0;
    memcpy(marker, ".braap", sizeof ".braap");
    return 1;
}

FileStream* braap_open_for_texture(const char* texture, const Bike* bike) {
    char name[1024];
    // Picture names reach us from demos and servers: only plain data names are followed.
    if (texture && is_safe_data_name(texture) && strlen(texture) < sizeof name) {
        strcpy(name, texture);
        char* slash = strrchr(name, '/');
        char* component = slash ? slash + 1 : name;
        char* dot = strrchr(component, '.');
        if (dot && replace_from(name, dot, sizeof name)) {
            FileStream* stream = stream_open(name, "rb");
            if (stream) return stream;
        }
        char* dash;
        while ((dash = strrchr(component, '-')) && replace_from(name, dash, sizeof name)) {
            FileStream* stream = stream_open(name, "rb");
            if (stream) return stream;
        }
    }
    return engine_sound_open_default(bike);
}
