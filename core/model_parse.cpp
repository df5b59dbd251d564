// Reading "HM" model files: the current form (a header, then parts until one fails to
// convert) and the older single-part form. Tangents are computed and bad triangles dropped here;
// the GL work of a load is a separate step (model_compile_display_lists).
#include <math.h>
#include <string.h>

#include "core/core_internal.h"

// Triangles dropped while reading the current file.
static int32_t dropped_triangles;

// One block holds the struct, its arrays and its name, so a single mem_free of the part releases
// everything and the array pointers must not be freed on their own. Returns NULL when a count is
// out of range.
Model* model_alloc_part(const char* name, int32_t vertex_count, int32_t triangle_count,
                        int32_t bone_count) {
    if (vertex_count < 0 || vertex_count > MODEL_MAX_VERTICES || triangle_count < 0 ||
        triangle_count > MODEL_MAX_TRIANGLES || bone_count < 0)
        return NULL;
    // A part with bones keeps positions, normals and tangents twice: the first copy is the one
    // drawn, the second starts at vertex_count and holds the values as loaded.
    size_t v = (size_t)vertex_count, copies = bone_count > 0 ? 2 : 1;
    // For 100 vertices, 50 triangles and 2 bones this gives 1800 + 200 + 400 = 2400 floats, and
    // 400 + 150 = 550 ints below.
    size_t floats = v * 3 * copies * 3 + v * 2 + (bone_count > 0 ? v * 4 : 0);
    size_t ints = (bone_count > 0 ? v * 4 : 0) + (size_t)triangle_count * 3;
    size_t name_bytes = strlen(name) + 1;
    size_t bytes = sizeof(Model) + floats * sizeof(float) + ints * sizeof(int32_t) + name_bytes;
    // xmalloc takes a 32-bit size, so a larger total must be refused before the cast cuts it
    // short.
    if (bytes > 0xFFFFFFFFu) return NULL;

    Model* part = (Model*)xmalloc((uint32_t)bytes);
    // Later steps rely on the zeros: place_weight reads weight 0 as a free slot, and next_part and
    // display_list start out empty.
    memset(part, 0, bytes);
    // The floats and ints follow the struct and the name comes last, since text needs no alignment
    // and its length may be odd.
    float* f = (float*)(part + 1);
    part->positions = f;
    f += v * 3 * copies;
    part->normals = f;
    f += v * 3 * copies;
    part->tangents = f;
    f += v * 3 * copies;
    part->uvs = f;
    f += v * 2;
    if (bone_count > 0) {
        part->bone_weights = f;
        f += v * 4;
    }
    int32_t* n = (int32_t*)f;
    if (bone_count > 0) {
        part->bone_indices = n;
        n += v * 4;
    }
    part->triangles = n;
    n += (size_t)triangle_count * 3;
    char* text = (char*)n;
    // The name is copied, so the caller may free its string after the load, as model_attach_lods
    // does.
    memcpy(text, name, name_bytes);
    part->name = text;
    part->vertex_count = vertex_count;
    part->triangle_count = triangle_count;
    part->bone_count = bone_count;
    return part;
}

// The indices must already be known to be in range, because positions are read through them
// unchecked.
int model_triangle_is_degenerate(const Model* part, int32_t triangle) {
    const int32_t* t = part->triangles + triangle * 3;
    const float* p0 = part->positions + t[0] * 3;
    const float* p1 = part->positions + t[1] * 3;
    const float* p2 = part->positions + t[2] * 3;
    float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                  e1[0] * e2[1] - e1[1] * e2[0]};
    // The cross product's length is twice the area, so this compares four times the squared area:
    // a triangle under 2^-41 in area counts as degenerate.
    return c[0] * c[0] + c[1] * c[1] + c[2] * c[2] < 0x1p-80f;
}

static int triangle_in_range(const Model* part, const int32_t* t) {
    for (int k = 0; k < 3; k++)
        if (t[k] < 0 || t[k] >= part->vertex_count) return 0;
    return 1;
}

static void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

static float dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The tangent one triangle adds to its corners.
static void triangle_tangent(const Model* part, const int32_t* t, float out[3]) {
    const float* p0 = part->positions + t[0] * 3;
    const float* p1 = part->positions + t[1] * 3;
    const float* p2 = part->positions + t[2] * 3;
    const float* uv0 = part->uvs + t[0] * 2;
    const float* uv1 = part->uvs + t[1] * 2;
    const float* uv2 = part->uvs + t[2] * 2;
    float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // The edges satisfy e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B. The code below solves
    // this pair for the tangent T and the bitangent B, with det as the divisor.
    float du1 = uv1[0] - uv0[0], dv1 = uv1[1] - uv0[1];
    float du2 = uv2[0] - uv0[0], dv2 = uv2[1] - uv0[1];
    float det = du1 * dv2 - du2 * dv1;
    if (fabsf(det) >= 0x1p-20f) {
        float b[3], tb[3], n[3];
        for (int k = 0; k < 3; k++) {
            // With e1 = (2,0,0), e2 = (0,2,0) and uv steps (1,0) and (0,1), det is 1, out is
            // (2,0,0) and b is (0,2,0). The result is not unit length; model_compute_tangents
            // normalises the sum.
            out[k] = (e1[k] * dv2 - e2[k] * dv1) / det;
            b[k] = (e2[k] * du1 - e1[k] * du2) / det;
        }
        cross(out, b, tb);
        cross(e1, e2, n);
        // A mirrored mapping makes T x B point against the face normal, and the tangent is then
        // turned round. With uv steps (-1,0) and (0,1) in the example above, out is first (-2,0,0)
        // and ends as (2,0,0).
        if (!(dot(tb, n) > 0.0f))
            for (int k = 0; k < 3; k++) out[k] = -out[k];
        return;
    }
    // No usable texture mapping: a tiny tangent along the longer edge, so that such triangles
    // count almost nothing against proper ones.
    float l1 = sqrtf(dot(e1, e1)), l2 = sqrtf(dot(e2, e2));
    const float* e = l1 > l2 ? e1 : e2;
    float l = l1 > l2 ? l1 : l2;
    // All three corners coincide, so there is no edge to follow; a tiny x direction avoids
    // dividing 0 by 0.
    if (l == 0.0f) {
        out[0] = 0x1p-20f;
        out[1] = out[2] = 0.0f;
        return;
    }
    for (int k = 0; k < 3; k++) out[k] = e[k] / l * 0x1p-20f;
}

// Sums the tangents of all triangles sharing a vertex, then scales each sum to length 1.
// Positions, uvs and triangles must be filled in first.
void model_compute_tangents(Model* part) {
    int32_t v = part->vertex_count;
    memset(part->tangents, 0, sizeof(float) * 3 * v);
    for (int32_t i = 0; i < part->triangle_count; i++) {
        const int32_t* t = part->triangles + i * 3;
        // This runs before drop_bad_triangles, so indices straight from the file can still be out
        // of range and would reach outside the arrays.
        if (!triangle_in_range(part, t)) continue;
        float tangent[3];
        triangle_tangent(part, t, tangent);
        for (int k = 0; k < 3; k++)
            for (int c = 0; c < 3; c++) part->tangents[t[k] * 3 + c] += tangent[c];
    }
    for (int32_t i = 0; i < v; i++) {
        float* t = part->tangents + i * 3;
        // A vertex used by no triangle, or whose tangents cancel out, gets the x axis, which keeps
        // the division below from being 0 by 0.
        if (t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f) t[0] = 1.0f;
        float l = sqrtf(dot(t, t));
        for (int c = 0; c < 3; c++) t[c] /= l;
    }
    // Copied only after normalising, so both halves agree; read_vertices has already doubled the
    // positions and normals.
    if (part->bone_count > 0) memcpy(part->tangents + v * 3, part->tangents, sizeof(float) * 3 * v);
}

// Keeps, in order, the triangles that index real vertices and have an area.
static void drop_bad_triangles(Model* part) {
    // kept never passes i, so no triangle is overwritten before it is looked at. If 1 and 3 of
    // five are bad, 0, 2 and 4 move to places 0, 1 and 2 and the count becomes 3.
    int32_t kept = 0;
    for (int32_t i = 0; i < part->triangle_count; i++) {
        int32_t* t = part->triangles + i * 3;
        // The range test must come first, since the area test reads positions through the indices.
        if (!triangle_in_range(part, t) || model_triangle_is_degenerate(part, i)) continue;
        memmove(part->triangles + kept * 3, t, sizeof(int32_t) * 3);
        kept++;
    }
    // Adds up over all parts of a file; model_read_file clears the total beforehand and reports it
    // afterwards.
    dropped_triangles += part->triangle_count - kept;
    part->triangle_count = kept;
}

// Four (weight, bone) slots a vertex: each further positive weight takes the slot of the
// smallest, so the strongest four influences survive (almost: see the warning).
static void place_weight(Model* part, int32_t vertex, int32_t bone, float weight, int* warned) {
    // Written this way round, the test turns away NaN as well as zero and negative weights.
    if (!(weight > 0.0f)) return;
    float* w = part->bone_weights + vertex * 4;
    int32_t* b = part->bone_indices + vertex * 4;
    int smallest = 0;
    for (int k = 1; k < 4; k++)
        if (w[k] < w[smallest]) smallest = k;
    // A smallest weight other than 0 means all four slots are taken. The warned flag belongs to
    // read_vertices, so a part warns once, not once a vertex.
    if (w[smallest] != 0.0f && !*warned) {
        console_printf("Warning: vertex with more than 4 bone influences in '%.900s'", part->name);
        *warned = 1;
    }
    w[smallest] = weight;
    b[smallest] = bone;
}

// Makes the four weights sum to 1: 2, 1, 1, 0 become 0.5, 0.25, 0.25, 0. With no positive weight
// each slot gets 0.25, and as the indices are still zero the vertex follows bone 0 entirely.
static void normalise_weights(Model* part, int32_t vertex) {
    float* w = part->bone_weights + vertex * 4;
    float sum = w[0] + w[1] + w[2] + w[3];
    for (int k = 0; k < 4; k++) w[k] = sum != 0.0f ? w[k] / sum : 0.25f;
}

static int read_vertices(FileStream* stream, Model* part) {
    int32_t v = part->vertex_count;
    int warned = 0;
    for (int32_t i = 0; i < v; i++) {
        float* p = part->positions + i * 3;
        float* n = part->normals + i * 3;
        float* uv = part->uvs + i * 2;
        if (stream_scanf(stream, "%f %f %f %f %f %f %f %f", &p[0], &p[1], &p[2], &n[0], &n[1],
                         &n[2], &uv[0], &uv[1]) != 8)
            return 0;
        // The file's v runs the opposite way to the one used for drawing, so 0.25 becomes 0.75.
        uv[1] = 1.0f - uv[1];
        if (part->bone_count <= 0) continue;
        // The second copy of vertex i sits at v + i: with 100 vertices, vertex 3 is repeated at
        // 103, which is float 309.
        memcpy(part->positions + (v + i) * 3, p, sizeof(float) * 3);
        memcpy(part->normals + (v + i) * 3, n, sizeof(float) * 3);
        // The file lists a weight for every bone, zeros included, so all must be read to stay in
        // step with the next vertex.
        for (int32_t j = 0; j < part->bone_count; j++) {
            float weight;
            if (stream_scanf(stream, "%f", &weight) != 1) return 0;
            place_weight(part, i, j, weight, &warned);
        }
        normalise_weights(part, i);
    }
    return 1;
}

// Stores the indices unchecked; the tangent and drop steps test them against vertex_count.
static int read_triangles(FileStream* stream, Model* part) {
    for (int32_t i = 0; i < part->triangle_count; i++) {
        int32_t* t = part->triangles + i * 3;
        if (stream_scanf(stream, "%d %d %d", &t[0], &t[1], &t[2]) != 3) return 0;
    }
    return 1;
}

// A part whose counts no model can have: refused before anything is allocated.
static int counts_acceptable(const char* name, int32_t vertices, int32_t triangles) {
    if (vertices >= 0 && vertices <= MODEL_MAX_VERTICES && triangles >= 0 &&
        triangles <= MODEL_MAX_TRIANGLES)
        return 1;
    kobl_log("Model '%.900s': part of %d vertices and %d triangles refused\n", name, vertices,
             triangles);
    return 0;
}

// The vertices and triangles of a part whose header is read, its tangents, and its good
// triangles; NULL (and the part freed) when they do not convert.
static Model* read_part_body(FileStream* stream, Model* part) {
    // Vertices come before triangles in the file, so the order of these calls is fixed. At this
    // point nothing else points to the part.
    if (!read_vertices(stream, part) || !read_triangles(stream, part)) {
        mem_free(part);
        return NULL;
    }
    model_compute_tangents(part);
    drop_bad_triangles(part);
    return part;
}

// NULL is also the normal end of a model: read_current_form calls this until no further part
// header converts.
Model* model_read_part(FileStream* stream, const char* name, int32_t bone_count) {
    float shininess, alpha, rgb[3];
    int32_t vertices, triangles;
    if (stream_scanf(stream, "%f %f %f %f %f %d %d", &shininess, &alpha, &rgb[0], &rgb[1], &rgb[2],
                     &vertices, &triangles) < 7)
        return NULL;
    if (!counts_acceptable(name, vertices, triangles)) return NULL;
    Model* part = model_alloc_part(name, vertices, triangles, bone_count > 0 ? bone_count : 0);
    if (!part) return NULL;
    // Negative shininess is a marker, not an exponent: -1 makes the part reflective. The alpha
    // from the file counts only for such parts; at shininess 32, say, color[3] is 1.
    part->reflective = shininess == -1.0f;
    memcpy(part->color, rgb, sizeof rgb);
    part->color[3] = shininess >= 0.0f ? 1.0f : alpha;
    part->shininess = shininess;
    return read_part_body(stream, part);
}

// The older form: vertex and triangle counts, then one white part with shininess 32.
static Model* read_old_form(FileStream* stream, const char* name) {
    // Files that do not begin with "HM" and a number come here, so that failed match must leave
    // the first count unread.
    int32_t vertices, triangles;
    if (stream_scanf(stream, "%d %d", &vertices, &triangles) != 2) return NULL;
    if (!counts_acceptable(name, vertices, triangles)) return NULL;
    Model* part = model_alloc_part(name, vertices, triangles, 0);
    if (!part) return NULL;
    part->color[0] = part->color[1] = part->color[2] = part->color[3] = 1.0f;
    part->shininess = 32.0f;
    return read_part_body(stream, part);
}

static Model* read_current_form(FileStream* stream, const char* name, int32_t version) {
    int32_t bones = 0;
    // Version 2 adds a bone count and a word, which is read only to step over it; version 1 has no
    // bones, and other versions are refused.
    if (version == 2) {
        char word[1024];
        if (stream_scanf(stream, "%d %1023s", &bones, word) != 2) return NULL;
        if (bones < 0) bones = 0;
    } else if (version != 1) {
        return NULL;
    }
    Model* first = model_read_part(stream, name, bones);
    if (!first) return NULL;
    Model* last = first;
    // The final NULL also ends the chain. A later part that fails to convert ends the model there
    // and keeps the parts before it, while a failing first part fails the load.
    while ((last->next_part = model_read_part(stream, name, bones)) != NULL) {
        last = last->next_part;
        // The first part gathers the flag for the whole chain, so model_is_reflective need not
        // walk it.
        first->reflective |= last->reflective;
    }
    return first;
}

Model* model_read_file(const char* name) {
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return NULL;
    dropped_triangles = 0;
    int32_t version;
    Model* model;
    if (stream_scanf(stream, "HM%d", &version) == 1)
        model = read_current_form(stream, name, version);
    else
        model = read_old_form(stream, name);
    stream_close(stream);
    if (dropped_triangles)
        console_printf("%d degenerate triangles deleted in %.100s", dropped_triangles, name);
    // Lists copy the arrays, so this has to wait until tangents are computed and bad triangles are
    // gone.
    if (model) model_compile_display_lists(model);
    return model;
}
