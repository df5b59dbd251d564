// The track as a POV-Ray scene of declarations: one object per statue model, the placed statues,
// the billboards as calls of macros named after their pictures, and the ground as a height field
// over "terrain.png". Camera, lights and the scene itself belong to a file that includes it.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "editor/editor_internal.h"
#include "race/race.h"

void editor_write_pov_identifier(FileStream* stream, const char* name) {
    if (name[0] == '@') name++;
    const char* slash = strrchr(name, '/');
    if (slash) name = slash;
    const char* dot = strrchr(name, '.');
    const char* end = dot ? dot : name + strlen(name);
    if (isdigit((unsigned char)name[0])) stream_putc(stream, '_');
    for (const char* p = name; p < end; p++)
        stream_putc(stream, isalnum((unsigned char)*p) ? *p : '_');
}

static const char* statue_texture(const Statue* s) {
    const char* name = s->texture ? texture_name(s->texture) : NULL;
    return name ? name : s->texture_name;
}

static const char* billboard_texture(const Billboard* b) {
    const char* name = b->texture ? texture_name(b->texture) : NULL;
    return name ? name : b->name;
}

static const char* statue_model(const Statue* s) {
    if (!s->model) return NULL;
    const char* name = model_name(s->model);
    return name ? name : s->model_name;
}

static void write_models(FileStream* stream) {
    int32_t n = statue_list.count;
    uint8_t* declared = (uint8_t*)xmalloc((uint32_t)n + 1);
    memset(declared, 0, (size_t)n + 1);
    for (int32_t i = 0; i < n; i++) {
        const char* name = statue_model(statue_at(i));
        if (declared[i] || !name) continue;
        for (int32_t k = i + 1; k < n; k++) {
            const char* other = statue_model(statue_at(k));
            if (other && strcmp(other, name) == 0) declared[k] = 1;
        }
        stream_puts(stream, "#declare ");
        editor_write_pov_identifier(stream, name);
        stream_puts(stream, " = ");
        model_write_pov(statue_at(i)->model, stream);
    }
    mem_free(declared);
}

static void write_statues(FileStream* stream) {
    stream_puts(stream, "#declare statues = union {\n");
    for (int32_t i = 0; i < statue_list.count; i++) {
        const Statue* s = statue_at(i);
        const char* model = statue_model(s);
        if (!model) continue;
        stream_puts(stream, "\tobject {\n\t\t");
        editor_write_pov_identifier(stream, model);
        stream_puts(stream, "\n");
        const char* texture = statue_texture(s);
        if (texture) {
            if (texture[0] == '@') texture++;
            size_t length = strlen(texture);
            const char* type =
                length > 4 && strcmp(texture + length - 4, ".ppm") == 0 ? "ppm" : "png";
            stream_printf(stream,
                          "\t\ttexture { uv_mapping pigment { image_map { %s \"%s\"} } scale "
                          "<1,-1,1> }\n",
                          type, texture);
        }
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
        const char* texture = billboard_texture(b);
        if (!texture) continue;
        stream_puts(stream, "object {\n\t");
        editor_write_pov_identifier(stream, texture);
        stream_printf(stream, "()\n\ttranslate <%f,%f,%f>\n", b->x, b->y, b->z);
        stream_puts(stream, "}\n");
    }
    stream_puts(stream, "}\n");
}

void editor_export_pov(void) {
    if (!track_folder) return;
    char name[1100], temporary[1100];
    snprintf(name, sizeof name, "@%s/track.pov", track_folder);
    snprintf(temporary, sizeof temporary, "@%s/track.pov.new", track_folder);
    if (!is_safe_data_name(name)) return;
    FileStream* stream = stream_open(temporary, "wb");
    if (!stream) return;
    if (statue_list.count > 0) {
        write_models(stream);
        write_statues(stream);
    }
    write_billboards(stream);
    const Heightfield* hf = editor.heightfield;
    stream_puts(stream, "#declare ground = height_field {\n\tpng \"terrain.png\"\n");
    stream_printf(stream, "\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n\tscale <%f,%f,%f>\n",
                  hf->field_size, hf->max_height - hf->min_height, hf->field_size);
    stream_printf(stream, "\ttranslate <0,%f,0>\n}\n", hf->min_height);
    // A complete export replaces the last one; a failed one leaves it.
    int ok = stream_flush(stream) == 0;
    ok = stream_close(stream) && ok;
    if (ok) replace_file(temporary, name);
}
