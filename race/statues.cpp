// Statues: placed models with optional collision shapes (the starting gates, fences, hay
// bales), their normal and specular maps, the "statues" file and its save.
#include <math.h>
#include <string.h>

#include "race/race_internal.h"

// Builds statues from entries of a text stream and writes them back in the same seven-field form.
// Each entry passes through add_statue, which loads what the statue needs, seats it on the ground
// and appends it to statue_list. The ground must therefore be ready before statues are added.
// Saving starts at first_editable_statue, so statues below that index stay out of the written
// file.
int32_t first_editable_statue;

// The name built by replace_suffix is owned here and freed once the load has been tried; 0 means
// no texture.
TextureId texture_load_variant(const char* name, const char* tail, const char* replacement) {
    char* variant = replace_suffix(name, tail, replacement);
    if (!variant) return 0;
    TextureId tid = race_texture_load(variant);
    mem_free(variant);
    return tid;
}

static int ends_with(const char* text, const char* tail) {
    size_t n = strlen(text), m = strlen(tail);
    // The length test comes first, so a tail longer than the text never puts the pointer before
    // its start.
    return n >= m && strcmp(text + n - m, tail) == 0;
}

// The first of the three map files (".seq", ".png", ".ppm" after the kind) that loads.
static TextureId load_map_variant(const char* name, const char* tail, const char* kind,
                                  const char* repeat) {
    // The order is the priority: the first ending that loads wins.
    static const char* const endings[3] = {".seq", ".png", ".ppm"};
    for (int i = 0; i < 3; i++) {
        char replacement[32];
        strcpy(replacement, kind);
        strcat(replacement, repeat);
        strcat(replacement, endings[i]);
        TextureId tid = texture_load_variant(name, tail, replacement);
        if (tid) return tid;
    }
    return 0;
}

// The normal ("_norm") or specular ("_spec") map of a statue: beside its texture, else beside
// its model.
static TextureId find_statue_map(const char* texture, const char* model, const char* kind) {
    // A repeating texture keeps its marker behind the kind: for "_norm", "wall-repeat.png" is cut
    // at the dash and tried as "wall_norm-repeat.seq" first, while "wall.png" gives
    // "wall_norm.seq".
    int repeat = ends_with(texture, "-repeat.png") || ends_with(texture, "-repeat.ppm") ||
                 ends_with(texture, "-repeat.seq");
    const char* tail = strrchr(texture, repeat ? '-' : '.');
    if (!tail) return 0;
    TextureId tid = load_map_variant(texture, tail, kind, repeat ? "-repeat" : "");
    if (tid || !model) return tid;
    const char* model_tail = strrchr(model, '.');
    return model_tail ? load_map_variant(model, model_tail, kind, "") : 0;
}

int32_t add_statue(float x, float offset, float z, float heading, const char* model_name,
                   const char* texture_name, const char* shape_name) {
    Statue s;
    memset(&s, 0, sizeof s);
    s.model_name = model_name ? intern_string(model_name) : NULL;
    s.texture_name = texture_name ? intern_string(texture_name) : NULL;
    s.shape_name = shape_name ? intern_string(shape_name) : NULL;
    // Headings below 3.25 store 0; from there on the code is two to the heading, so 4 gives 16. A
    // nonzero code makes the gate collision use an unrotated shape.
    s.scale_code = heading >= 3.25f ? powf(2.0f, heading) : 0.0f;
    // Models and pictures only for drawing: a headless race keeps the names alone.
    if (s.model_name && race_has_gl()) s.model = model_load(s.model_name);
    if (s.model && s.texture_name) {
        s.texture = race_texture_load(s.texture_name);
        if (shaders_in_use) {
            s.normal_map = find_statue_map(s.texture_name, s.model_name, "_norm");
            s.spec_map = find_statue_map(s.texture_name, s.model_name, "_spec");
        }
    }
    if (s.shape_name) {
        s.shape = shape_instantiate(s.shape_name);
        if (!s.shape) race_printf("Warning: missing shape file %.900s", s.shape_name);
    }
    s.x = x;
    s.z = z;
    s.offset = offset;
    s.heading = heading;
    reseat_statue(&s);
    s.last_touched = 0;
    if (!array_append(&statue_list, &s)) mem_free(s.shape);
    return statue_list.count - 1;
}

// The height is derived from the offset: ground at 12 and an offset of 0.5 give 12.5. Call this
// again after changing position, offset or heading; it overwrites any tilt held in the rotation.
void reseat_statue(Statue* statue) {
    statue->y = race_ground_height(statue->x, statue->z) + statue->offset;
    race_ground_frame(statue->rotation, statue->x, statue->z, statue->heading);
}

void read_statues_file(FileStream* stream, const char* step) {
    float x, offset, z, heading;
    char model[1024], texture[1024], shape[1024];
    // Reading ends at the first entry that does not yield all seven fields; the width 1023 leaves
    // room for the terminator.
    while (stream_scanf(stream, " [ %f %f %f ] %f %1023s %1023s %1023s ", &x, &offset, &z, &heading,
                        model, texture, shape) == 7) {
        add_statue(x, offset, z, heading, race_file_name(model), race_file_name(texture),
                   race_file_name(shape));
        if (step) show_progress_spinner(step);
    }
}

// A missing name still needs a word in its place, or the reader would count fewer than seven
// fields.
static const char* name_or_null(const char* name) {
    return name ? name : "null";
}

int save_statues(void) {
    FileStream* stream = begin_track_file("statues");
    if (!stream) return 0;
    for (int32_t i = first_editable_statue; i < statue_list.count; i++) {
        const Statue* s = statue_at(i);
        // The offset is saved, not the height, so loading seats the statue on the ground as it
        // then is.
        stream_printf(stream, "[%f %f %f] %f %s %s %s\n", s->x, s->offset, s->z, s->heading,
                      name_or_null(s->model_name), name_or_null(s->texture_name),
                      name_or_null(s->shape_name));
    }
    return finish_track_file(stream, "statues");
}
