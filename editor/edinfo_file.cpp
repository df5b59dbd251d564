// The track's "edinfo" file keeps the gradients from one editor session to the next: one
// "add_gradient" line per gradient followed by its "add_point" lines.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "editor/editor_internal.h"
#include "race/race.h"

// "@" + track folder + "/" + file, or NULL when the folder is not a plain data name.
static char* track_data_name(const char* file) {
    if (!track_folder) return NULL;
    // The 3 extra bytes are "@", "/" and the ending zero: folder "oak" with file "edinfo" needs 3
    // + 6 + 3 = 12.
    size_t length = strlen(track_folder) + strlen(file) + 3;
    char* name = (char*)xmalloc((uint32_t)length);
    snprintf(name, length, "@%s/%s", track_folder, file);
    // A refused name is freed here, so the caller gets either NULL or a string it must free.
    if (!is_safe_data_name(name)) {
        mem_free(name);
        return NULL;
    }
    return name;
}

// The selection links the lines: "add_point" appends to whichever gradient is selected, so the
// order of lines in the file matters. Lines with another keyword or too few numbers are skipped.
static void read_line(const char* line) {
    while (isspace((unsigned char)*line)) line++;
    const char* rest;
    if ((rest = text_after_keyword(line, "add_gradient")) != NULL) {
        float x0, z0, x1, z1;
        // Parsed before anything is created, so an incomplete line adds no gradient.
        if (sscanf(rest, "%f %f %f %f", &x0, &z0, &x1, &z1) != 4) return;
        editor_new_gradient();
        EditorGradient* g = editor_selected_gradient();
        if (!g) return;
        // Leaves only the file's own points in the profile.
        gradient_clear_points(g);
        g->x0 = x0;
        g->z0 = z0;
        g->x1 = x1;
        g->z1 = z1;
    } else if ((rest = text_after_keyword(line, "add_point")) != NULL) {
        int type;
        float distance, height;
        EditorGradient* g = editor_selected_gradient();
        if (!g || sscanf(rest, "%d %f %f", &type, &distance, &height) != 3) return;
        // Any type but 1 becomes a line: "add_point 1 12.5 3" appends a curve point at distance
        // 12.5, height 3.
        gradient_append_point(g, distance, height, type == 1 ? SEGMENT_CURVE : SEGMENT_LINE);
    }
}

void editor_read_edinfo(void) {
    char* name = track_data_name("edinfo");
    if (!name) return;
    FileStream* stream = stream_open(name, "rb");
    mem_free(name);
    if (!stream) return;
    char line[1000];
    while (stream_gets(stream, line, sizeof line)) read_line(line);
    stream_close(stream);
}

int editor_save_edinfo(void) {
    char* name = track_data_name("edinfo");
    char* temporary = track_data_name("edinfo.new");
    FileStream* stream = temporary ? stream_open(temporary, "wb") : NULL;
    if (!stream) {
        console_print("Can't open 'edinfo'\n");
        mem_free(name);
        mem_free(temporary);
        return 0;
    }
    for (int32_t i = 0; i < editor.gradients.count; i++) {
        EditorGradient* g = editor_gradient_at(i);
        stream_printf(stream, "add_gradient %f %f %f %f\n", g->x0, g->z0, g->x1, g->z1);
        for (int32_t k = 0; k < g->points.count; k++) {
            const GradientPoint* p = gradient_point(g, k);
            // "%f" keeps six decimals, so a third comes back as 0.333333.
            stream_printf(stream, "add_point %d %f %f\n", *gradient_segment_type(g, k), p->distance,
                          p->height);
        }
    }
    // The old file is replaced only by a complete new one.
    int ok = stream_flush(stream) == 0 && stream_sync(stream);
    // The close stands left of && so that it runs even after a failed flush or sync; its own
    // failure also blocks the replacement.
    ok = stream_close(stream) && ok;
    ok = ok && replace_file(temporary, name);
    if (!ok) console_print("Can't write 'edinfo'\n");
    mem_free(name);
    mem_free(temporary);
    return ok;
}
