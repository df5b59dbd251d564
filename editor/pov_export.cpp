// The track as POV-Ray declarations, for rendering stills outside the game: one object per
// distinct statue model, the placed statues, the billboards (each calls a macro named after its
// texture, which the user's scene defines) and the ground as a height field over "terrain.png".
// Camera, lights and the scene itself are the user's own file that includes this one.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "core/core.h"
#include "editor/editor.h"
#include "race/race.h"
#include "terrain/terrain.h"

void editor_write_pov_identifier(FileStream* stream, const char* file_name) {
    const char* start = file_name[0] == '@' ? file_name + 1 : file_name;
    const char* slash = strrchr(start, '/');
    if (slash) start = slash;
    const char* dot = strrchr(start, '.');
    const char* end = dot ? dot : start + strlen(start);
    if (start < end && isdigit((unsigned char)*start)) stream_putc(stream, '_');
    for (const char* c = start; c < end; c++)
        stream_putc(stream, isalnum((unsigned char)*c) ? *c : '_');
}

// The model declarations: the first statue of each model name declares it.
static void write_statue_models(FileStream* stream) {
    int32_t count = statue_list.count;
    uint8_t* declared = (uint8_t*)mem_alloc((uint32_t)count);
    if (!declared) return;
    memset(declared, 0, (size_t)count);
    for (int32_t i = 0; i < count; i++) {
        const Model* model = statue_at(i)->model;
        if (declared[i] || !model) continue;
        const char* name = model_name(model);
        for (int32_t k = i + 1; k < count; k++) {
            const Model* other = statue_at(k)->model;
            if (other && strcmp(model_name(other), name) == 0) declared[k] = 1;
        }
        stream_puts(stream, "#declare ");
        editor_write_pov_identifier(stream, name);
        stream_puts(stream, " = ");
        model_write_pov(model, stream);
    }
    mem_free(declared);
}

// A ".ppm" name (longer than the suffix alone, case as written) is a PPM; anything else a PNG.
static const char* pov_image_type(const char* name) {
    size_t length = strlen(name);
    return length > 4 && strcmp(name + length - 4, ".ppm") == 0 ? "ppm" : "png";
}

// A name as a POV-Ray string: a quote or backslash in it (names come from track files) would end
// the string or start an escape, so each is escaped.
static void write_pov_string(FileStream* stream, const char* text) {
    stream_putc(stream, '"');
    for (const char* c = text; *c; c++) {
        if (*c == '"' || *c == '\\') stream_putc(stream, '\\');
        stream_putc(stream, *c);
    }
    stream_putc(stream, '"');
}

static void write_statues(FileStream* stream) {
    stream_puts(stream, "#declare statues = union {\n");
    for (int32_t i = 0; i < statue_list.count; i++) {
        const Statue* s = statue_at(i);
        if (!s->model) continue;
        stream_puts(stream, "\tobject {\n\t\t");
        editor_write_pov_identifier(stream, model_name(s->model));
        stream_puts(stream, "\n");
        const char* texture = texture_name(s->texture);
        if (texture) {
            if (texture[0] == '@') texture++;
            stream_printf(stream, "\t\ttexture { uv_mapping pigment { image_map { %s ",
                          pov_image_type(texture));
            write_pov_string(stream, texture);
            stream_puts(stream, "} } scale <1,-1,1> }\n");
        }
        // Column by column: POV-Ray multiplies row vectors, the game column vectors.
        const float* r = s->rotation;
        stream_printf(stream, "\t\tmatrix <%f,%f,%f,%f,%f,%f,%f,%f,%f,0,0,0>\n", r[0], r[3], r[6],
                      r[1], r[4], r[7], r[2], r[5], r[8]);
        stream_printf(stream, "\t\ttranslate <%f,%f,%f>\n", s->x, s->y, s->z);
        stream_puts(stream, "\t}\n");
    }
    stream_puts(stream, "}\n");
}

static void write_billboards(FileStream* stream) {
    stream_puts(stream, "#declare billboards = union {\n");
    for (int32_t i = 0; i < billboard_list.count; i++) {
        const Billboard* b = billboard_at(i);
        const char* texture = texture_name(b->texture);
        if (!texture) continue;
        stream_puts(stream, "object {\n\t");
        editor_write_pov_identifier(stream, texture);
        stream_printf(stream, "()\n\ttranslate <%f,%f,%f>\n", b->x, b->y, b->z);
        stream_puts(stream, "}\n");
    }
    stream_puts(stream, "}\n");
}

// The unit height field flipped in z to the game's orientation and stretched over the track,
// its grey range spanning the terrain's heights.
static void write_ground(FileStream* stream) {
    const Heightfield* field = current_terrain;
    stream_puts(stream, "#declare ground = height_field {\n\tpng \"terrain.png\"\n");
    stream_printf(stream, "\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n\tscale <%f,%f,%f>\n",
                  field->field_size, field->max_height - field->min_height, field->field_size);
    stream_printf(stream, "\ttranslate <0,%f,0>\n}\n", field->min_height);
}

void editor_export_pov(void) {
    if (!track_folder || !current_terrain) return;
    size_t length = strlen(track_folder) + sizeof "@/track.pov.new";
    char* path = (char*)mem_alloc((uint32_t)length);
    char* temporary = (char*)mem_alloc((uint32_t)length);
    FileStream* stream = NULL;
    if (path && temporary) {
        snprintf(path, length, "@%s/track.pov", track_folder);
        snprintf(temporary, length, "@%s/track.pov.new", track_folder);
        if (is_safe_data_name(path)) stream = stream_open(temporary, "wb");
    }
    if (stream) {
        if (statue_list.count > 0) {
            write_statue_models(stream);
            write_statues(stream);
        }
        write_billboards(stream);
        write_ground(stream);
        // The last export is replaced only by a complete one.
        int ok = stream_flush(stream) == 0;
        if (stream_close(stream) && ok) replace_file(temporary, path);
    }
    mem_free(path);
    mem_free(temporary);
}
