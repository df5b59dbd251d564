// What every track file reader and writer shares: file names in the track folder, writes that
// replace a file only once it is complete, names read from the files, the GL test of a headless
// race, and the object lists a track load starts from.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"
#include "terrain/terrain.h"

int race_has_gl(void) {
    return gl_capabilities.version_major > 0;
}

TextureId race_texture_load(const char* name) {
    if (!name || !race_has_gl()) return 0;
    return texture_load(name);
}

const char* race_file_name(const char* word) {
    if (strcmp(word, "null") == 0) return NULL;
    return intern_string(word);
}

float race_ground_height(float x, float z) {
    if (!current_terrain || !current_terrain->heights) return 0.0f;
    return terrain_height_at(current_terrain, x, z);
}

void race_ground_frame(float m[9], float x, float z, float heading) {
    if (current_terrain && current_terrain->heights) {
        terrain_ground_frame(m, x, z, heading);
        return;
    }
    // Without ground a statue stands level, turned by its heading.
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    memcpy(m, identity, sizeof identity);
    if (heading >= 3.25f) return;
    float c = cosf(heading), s = sinf(heading);
    m[0] = c;
    m[2] = s;
    m[6] = -s;
    m[8] = c;
}

char* track_file_path(const char* file) {
    const char* folder = track_folder ? track_folder : "";
    size_t length = strlen(folder) + strlen(file) + 3;
    char* path = (char*)xmalloc((uint32_t)length);
    snprintf(path, length, "@%s/%s", folder, file);
    return path;
}

// The temporary name a track file is written under before it replaces the old one.
static char* temporary_path(const char* file) {
    char* path = track_file_path(file);
    size_t length = strlen(path) + 5;
    char* temp = (char*)xmalloc((uint32_t)length);
    snprintf(temp, length, "%s.new", path);
    mem_free(path);
    return temp;
}

FileStream* begin_track_file(const char* file) {
    char* temp = temporary_path(file);
    FileStream* stream = stream_open(temp, "wb");
    mem_free(temp);
    if (!stream) race_printf("Can't open '%s'\n", file);
    return stream;
}

int finish_track_file(FileStream* stream, const char* file) {
    int flushed = stream_flush(stream) == 0;
    stream_close(stream);
    char* temp = temporary_path(file);
    char* path = track_file_path(file);
    // A write that did not reach the disk leaves the old file as it was.
    int done = flushed && replace_file(temp, path);
    mem_free(temp);
    mem_free(path);
    if (!done) race_printf("Can't write '%s'\n", file);
    return done;
}

void race_printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    console_print(text);
}

void create_track_object_lists(void) {
    array_init(&billboard_list, sizeof(Billboard));
    array_init(&billboard_sort_words, sizeof(uint32_t));
    array_init(&statue_list, sizeof(Statue));
    array_init(&flaggers.section_flaggers, sizeof(SectionFlagger));
    first_editable_statue = 0;
    first_editable_billboard = 0;
}

void free_track_object_lists(void) {
    for (int32_t i = 0; i < statue_list.count; i++) {
        mem_free(statue_at(i)->shape);
        statue_at(i)->shape = NULL;
    }
    free_lens_flares();
    array_free(&statue_list);
    array_free(&billboard_list);
    array_free(&billboard_sort_words);
    array_free(&flaggers.section_flaggers);
    first_editable_statue = 0;
    first_editable_billboard = 0;
}
