// Writing models in the "HM" text form, so that the data generator can make every model of the
// default data. Numbers are written with enough digits to read back to the same floats (the
// flipped texture v to within one unit in the last place).
#include "core/core_internal.h"

static void write_part(const Model* part, FileStream* stream) {
    // The file's second header value is the alpha only for parts with negative shininess.
    float alpha = part->shininess >= 0.0f ? 1.0f : part->color[3];
    stream_printf(stream, "%.9g %.9g %.9g %.9g %.9g %d %d\n", part->shininess, alpha,
                  part->color[0], part->color[1], part->color[2], part->vertex_count,
                  part->triangle_count);
    int32_t v = part->vertex_count;
    for (int32_t i = 0; i < v; i++) {
        const float* p = part->positions + (part->bone_count > 0 ? (v + i) * 3 : i * 3);
        const float* n = part->normals + (part->bone_count > 0 ? (v + i) * 3 : i * 3);
        const float* uv = part->uvs + i * 2;
        stream_printf(stream, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", p[0], p[1], p[2], n[0],
                      n[1], n[2], uv[0], 1.0f - uv[1]);
        for (int32_t j = 0; j < part->bone_count; j++) {
            // The file holds one weight per bone; the part keeps four (weight, bone) slots.
            float w = 0.0f;
            for (int k = 0; k < 4; k++)
                if (part->bone_indices[i * 4 + k] == j) w += part->bone_weights[i * 4 + k];
            stream_printf(stream, " %.9g", w);
        }
        stream_printf(stream, "\n");
    }
    for (int32_t i = 0; i < part->triangle_count; i++)
        stream_printf(stream, "%d %d %d\n", part->triangles[i * 3], part->triangles[i * 3 + 1],
                      part->triangles[i * 3 + 2]);
}

int model_write_hm(const Model* model, FileStream* stream) {
    if (model->bone_count > 0)
        stream_printf(stream, "HM2\n%d bones\n", model->bone_count);
    else
        stream_printf(stream, "HM1\n");
    for (const Model* part = model; part; part = part->next_part) write_part(part, stream);
    return stream_flush(stream) == 0;
}
