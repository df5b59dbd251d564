// Models as POV-Ray "mesh2" objects, for the track editor's scene export.
#include "core/core_internal.h"

// Prints a chain of model parts as scene text, one mesh2 block for each part, by walking next_part
// from the first. Each list starts with its element count and puts a comma after all entries but
// the last, so a count of 3 gives two commas.
static void write_vectors3(FileStream* stream, const char* block, const float* v, int32_t count) {
    stream_printf(stream, "\t%s {\n", block);
    stream_printf(stream, "\t\t%d\n", count);
    for (int32_t i = 0; i < count; i++)
        stream_printf(stream, "\t\t<%f,%f,%f>%s\n", v[i * 3], v[i * 3 + 1], v[i * 3 + 2],
                      i + 1 < count ? "," : "");
    stream_printf(stream, "\t}\n");
}

static void write_mesh2(const Model* part, FileStream* stream) {
    // In a part with bones the arrays hold the rest pose in a second run of v entries. Writing
    // just the first v exports the pose last stored there.
    int32_t v = part->vertex_count;
    stream_printf(stream, "mesh2 {\n");
    write_vectors3(stream, "vertex_vectors", part->positions, v);
    write_vectors3(stream, "normal_vectors", part->normals, v);
    stream_printf(stream, "\tuv_vectors {\n");
    stream_printf(stream, "\t\t%d\n", v);
    for (int32_t i = 0; i < v; i++)
        stream_printf(stream, "\t\t<%f,%f>%s\n", part->uvs[i * 2], part->uvs[i * 2 + 1],
                      i + 1 < v ? "," : "");
    stream_printf(stream, "\t}\n");
    // Indices go out unshifted, since each mesh2 block carries its own vertex lists.
    int32_t t = part->triangle_count;
    stream_printf(stream, "\tface_indices {\n");
    stream_printf(stream, "\t\t%d\n", t);
    for (int32_t i = 0; i < t; i++)
        stream_printf(stream, "\t\t<%d,%d,%d>%s\n", part->triangles[i * 3],
                      part->triangles[i * 3 + 1], part->triangles[i * 3 + 2], i + 1 < t ? "," : "");
    stream_printf(stream, "\t}\n");
    stream_printf(stream, "}\n");
}

int model_write_pov(const Model* model, FileStream* stream) {
    // A union joins several parts into one object; a single part needs no wrapper.
    int several = model->next_part != NULL;
    if (several) stream_printf(stream, "union {\n");
    for (const Model* part = model; part; part = part->next_part) write_mesh2(part, stream);
    if (several) stream_printf(stream, "}\n");
    return stream_flush(stream) == 0;
}
