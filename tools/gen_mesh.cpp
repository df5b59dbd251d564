// Mesh building and the model and picture files of the default bike and rider.
#include "tools/gen_mesh.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/core.h"
#include "tools/gen.h"

// Operand order sets the sign: x cross y is +z. mesh_quad and across depend on this to get normals
// that point outward.
P3 p3_cross(P3 a, P3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float p3_dot(P3 a, P3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back unchanged instead of being divided by zero, so a quad without area gets
// a zero normal.
P3 p3_unit(P3 a) {
    float length = sqrtf(p3_dot(a, a));
    return length > 0 ? a * (1.0f / length) : a;
}

// Takes indices 0 to 63. Index 9 is column 1, row 1, which gives u 0.15 to 0.225 and v 0.775 to
// 0.85: the row is subtracted from 1 because v grows upward while rows count down.
UvRect atlas_cell(int32_t index) {
    float u = (float)(index % 8), row = (float)(index / 8);
    return {(u + 0.2f) / 8, 1 - (row + 0.8f) / 8, (u + 0.8f) / 8, 1 - (row + 0.2f) / 8};
}

// The one place where origin is subtracted, so the shape functions can work in design coordinates
// throughout. The bone is read at the time of the call, so mesh->bone must be set before a piece
// is added.
static int32_t add_vertex(Mesh* mesh, P3 position, P3 normal, float u, float v) {
    mesh->vertices.push_back({position - mesh->origin, normal, u, v, mesh->bone});
    return (int32_t)mesh->vertices.size() - 1;
}

static void add_triangle(Mesh* mesh, int32_t a, int32_t b, int32_t c) {
    mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
}

// The normal comes from a, b and c alone, so d has to lie in their plane. The quad gets four
// vertices of its own, which keeps its edges hard against neighbouring quads.
void mesh_quad(Mesh* mesh, P3 a, P3 b, P3 c, P3 d, UvRect uv) {
    P3 n = p3_unit(p3_cross(b - a, c - a));
    int32_t i = add_vertex(mesh, a, n, uv.u0, uv.v0);
    add_vertex(mesh, b, n, uv.u1, uv.v0);
    add_vertex(mesh, c, n, uv.u1, uv.v1);
    add_vertex(mesh, d, n, uv.u0, uv.v1);
    add_triangle(mesh, i, i + 1, i + 2);
    add_triangle(mesh, i, i + 2, i + 3);
}

// A box of the given centre and half axes (each axis already scaled).
static void oriented_box(Mesh* mesh, P3 c, P3 x, P3 y, P3 z, UvRect uv) {
    // The bits of k pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore
    // +x, -y, +z, and the face table below uses this numbering.
    P3 corner[8];
    for (int k = 0; k < 8; k++)
        corner[k] = c + x * ((k & 1) ? 1.0f : -1.0f) + y * ((k & 2) ? 1.0f : -1.0f) +
                    z * ((k & 4) ? 1.0f : -1.0f);
    // Faces counter-clockwise from outside: -x, +x, -y, +y, -z, +z (for a right-handed x, y, z).
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces)
        mesh_quad(mesh, corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]], uv);
}

void mesh_box(Mesh* mesh, P3 centre, P3 half, UvRect uv) {
    oriented_box(mesh, centre, {half.x, 0, 0}, {0, half.y, 0}, {0, 0, half.z}, uv);
}

// Two unit vectors square to the unit direction d, the second as near to up as it can be.
static void across(P3 d, P3* side, P3* up) {
    // A steep d is nearly parallel to y and their cross product would shrink toward zero, so z
    // takes over as the hint. Side, up and d come out right-handed: d = +z gives side +x and up
    // +y.
    P3 hint = fabsf(d.y) > 0.9f ? P3{0, 0, 1} : P3{0, 1, 0};
    *side = p3_unit(p3_cross(hint, d));
    *up = p3_cross(d, *side);
}

// The end points are the centres of the end faces. On a vertical beam up falls along z, so half_up
// is then the depth from front to back.
void mesh_beam(Mesh* mesh, P3 from, P3 to, float half_side, float half_up, UvRect uv) {
    P3 d = to - from;
    P3 side, up;
    across(p3_unit(d), &side, &up);
    // x, y, z must be right-handed for the faces to point out.
    oriented_box(mesh, (from + to) * 0.5f, side * half_side, up * half_up, d * 0.5f, uv);
}

// Each segment adds a flat wall quad and one triangle for each cap, 10 vertices and 4 triangles in
// all; 12 segments make 120 vertices and 48 triangles. Nothing is shared between segments, so the
// wall is faceted.
void mesh_cylinder(Mesh* mesh, P3 from, P3 to, float radius, int32_t segments, UvRect uv) {
    P3 d = p3_unit(to - from);
    P3 side, up;
    across(d, &side, &up);
    for (int32_t k = 0; k < segments; k++) {
        double a0 = 2 * M_PI * k / segments, a1 = 2 * M_PI * (k + 1) / segments;
        P3 r0 = side * (float)cos(a0) + up * (float)sin(a0);
        P3 r1 = side * (float)cos(a1) + up * (float)sin(a1);
        mesh_quad(mesh, from + r0 * radius, from + r1 * radius, to + r1 * radius, to + r0 * radius,
                  uv);
        // The caps as fans of triangles.
        int32_t c = add_vertex(mesh, to, d, uv.u0, uv.v0);
        int32_t a = add_vertex(mesh, to + r0 * radius, d, uv.u1, uv.v0);
        int32_t b = add_vertex(mesh, to + r1 * radius, d, uv.u1, uv.v1);
        add_triangle(mesh, c, a, b);
        P3 back = d * -1.0f;
        // This cap looks the other way, so the rim points are taken in reverse, r1 before r0, to
        // stay counter-clockwise from outside.
        c = add_vertex(mesh, from, back, uv.u0, uv.v0);
        a = add_vertex(mesh, from + r1 * radius, back, uv.u1, uv.v0);
        b = add_vertex(mesh, from + r0 * radius, back, uv.u1, uv.v1);
        add_triangle(mesh, c, a, b);
    }
}

// Builds a grid of shared vertices with smooth normals. The last row and column repeat the first
// positions because their texture coordinates differ, so 16 by 8 segments need 17 * 9 = 153
// vertices.
void mesh_torus(Mesh* mesh, P3 centre, float ring_radius, float tube_radius, int32_t ring_segments,
                int32_t tube_segments, UvRect uv) {
    // The mesh may already hold other pieces, so the grid's indices are counted from here.
    int32_t first = (int32_t)mesh->vertices.size();
    for (int32_t i = 0; i <= ring_segments; i++) {
        double a = 2 * M_PI * i / ring_segments;
        P3 out = {0, (float)cos(a), (float)sin(a)};
        for (int32_t j = 0; j <= tube_segments; j++) {
            double b = 2 * M_PI * j / tube_segments;
            // Already of unit length, as out has no x part. At b = 0 it points away from the axis,
            // at a quarter turn along +x.
            P3 n = out * (float)cos(b) + P3{(float)sin(b), 0, 0};
            P3 p = centre + out * ring_radius + n * tube_radius;
            add_vertex(mesh, p, n, uv.u0 + (uv.u1 - uv.u0) * (float)j / tube_segments,
                       uv.v0 + (uv.v1 - uv.v0) * (float)i / ring_segments);
        }
    }
    int32_t row = tube_segments + 1;
    for (int32_t i = 0; i < ring_segments; i++) {
        for (int32_t j = 0; j < tube_segments; j++) {
            // From a, b is one step along the ring and a + 1 one step around the tube; this order
            // makes the triangles face outward.
            int32_t a = first + i * row + j, b = a + row;
            add_triangle(mesh, a, b, b + 1);
            add_triangle(mesh, a, b + 1, a + 1);
        }
    }
}

// Row 0 is the pole at +y and the last row the one at -y, so uv.v0 lands at the top. All three
// radii must be non-zero, since the normals divide by them.
void mesh_ellipsoid(Mesh* mesh, P3 centre, P3 radii, int32_t stacks, int32_t slices, UvRect uv) {
    int32_t first = (int32_t)mesh->vertices.size();
    for (int32_t i = 0; i <= stacks; i++) {
        double polar = M_PI * i / stacks;
        for (int32_t j = 0; j <= slices; j++) {
            double around = 2 * M_PI * j / slices;
            P3 unit = {(float)(sin(polar) * sin(around)), (float)cos(polar),
                       (float)(sin(polar) * cos(around))};
            P3 p = centre + P3{unit.x * radii.x, unit.y * radii.y, unit.z * radii.z};
            // Dividing by the radii keeps the normal square to a stretched surface. With radii 2,
            // 1, 1 the unit point (0.6, 0.8, 0) gives (0.3, 0.8, 0) before scaling, leaning toward
            // the short axis.
            P3 n = p3_unit({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z});
            add_vertex(mesh, p, n, uv.u0 + (uv.u1 - uv.u0) * (float)j / slices,
                       uv.v0 + (uv.v1 - uv.v0) * (float)i / stacks);
        }
    }
    int32_t row = slices + 1;
    for (int32_t i = 0; i < stacks; i++) {
        for (int32_t j = 0; j < slices; j++) {
            int32_t a = first + i * row + j, b = a + row;
            // The rows at the poles are one point each: one triangle per slice there.
            if (i < stacks - 1) add_triangle(mesh, a, b, b + 1);
            // In the top stack a and a + 1 coincide, so this triangle would have no area. With 8
            // stacks and 12 slices, 168 triangles remain of 192.
            if (i > 0) add_triangle(mesh, a, b + 1, a + 1);
        }
    }
}

// Flattens the mesh into plain arrays that the model only points to, so they must outlive the call
// to model_write_hm. The file goes to a scratch name first, then through gen_publish_scratch.
int gen_write_mesh(const char* name, const Mesh* mesh) {
    int32_t count = (int32_t)mesh->vertices.size();
    // Skinned parts keep a working copy before the rest positions the writer writes.
    int32_t copies = mesh->bone_count > 0 ? 2 : 1;
    // For 100 skinned vertices this is 600 floats, the second copy starting at float 300.
    std::vector<float> positions((size_t)count * 3 * copies), normals(positions.size());
    std::vector<float> uvs((size_t)count * 2), weights((size_t)count * 4);
    std::vector<int32_t> bones((size_t)count * 4, 0);
    for (int32_t i = 0; i < count; i++) {
        const MeshVertex& v = mesh->vertices[(size_t)i];
        for (int32_t copy = 0; copy < copies; copy++) {
            float* p = &positions[((size_t)copy * count + i) * 3];
            float* n = &normals[((size_t)copy * count + i) * 3];
            p[0] = v.position.x, p[1] = v.position.y, p[2] = v.position.z;
            n[0] = v.normal.x, n[1] = v.normal.y, n[2] = v.normal.z;
        }
        // The model keeps 1 - v of the file.
        uvs[(size_t)i * 2] = v.u;
        uvs[(size_t)i * 2 + 1] = 1.0f - v.v;
        // Of the four weight slots per vertex only the first is filled; the others stay 0, so a
        // vertex follows a single bone rigidly.
        weights[(size_t)i * 4] = 1;
        bones[(size_t)i * 4] = v.bone < 0 ? 0 : v.bone;
    }
    Model model;
    // Fields not set below stay zero; for an unskinned mesh that leaves both bone pointers null.
    memset(&model, 0, sizeof model);
    model.name = name;
    model.vertex_count = count;
    model.triangle_count = (int32_t)mesh->triangles.size() / 3;
    model.bone_count = mesh->bone_count;
    model.color[0] = model.color[1] = model.color[2] = model.color[3] = 1;
    model.shininess = 24;
    model.positions = positions.data();
    model.normals = normals.data();
    model.uvs = uvs.data();
    if (mesh->bone_count > 0) {
        model.bone_weights = weights.data();
        model.bone_indices = bones.data();
    }
    model.triangles = const_cast<int32_t*>(mesh->triangles.data());

    char scratch[1100];
    snprintf(scratch, sizeof scratch, "%s.gen_model.hm", gen_output_folder());
    FileStream* stream = stream_open(scratch, "wb");
    if (!stream) return 0;
    int ok = model_write_hm(&model, stream);
    // Closed before publishing, which opens the scratch file again by name and then deletes it.
    stream_close(stream);
    return ok && gen_publish_scratch(scratch, name);
}

// Cells use the same numbering as atlas_cell, so an index means the same place in both. Pixels of
// cells past count keep the grey fill.
int gen_write_atlas(const char* name, const AtlasCell* cells, int32_t count) {
    const int32_t side = 256, cell = 32;
    std::vector<uint8_t> rgb((size_t)side * side * 3, 128);
    for (int32_t y = 0; y < side; y++) {
        // The writer takes the bottom row first; cells are counted from the top.
        int32_t row_from_top = side - 1 - y;
        for (int32_t x = 0; x < side; x++) {
            // For x = 40, y = 200 the row from the top is 55, so this is 1 * 8 + 1 = cell 9, at cx
            // 8 and cy 23 within it.
            int32_t index = (row_from_top / cell) * 8 + x / cell;
            if (index >= count) continue;
            const AtlasCell& c = cells[index];
            int32_t cx = x % cell, cy = row_from_top % cell;
            // Stripes change every 6 steps of cx + cy; dots are 3 x 3 pixels, repeated every 8.
            // Both restart in each cell.
            int second = (c.pattern == 1 && ((cx + cy) / 6) % 2 == 1) ||
                         (c.pattern == 2 && cx % 8 < 3 && cy % 8 < 3);
            const uint8_t* colour = second ? c.second : c.colour;
            memcpy(&rgb[((size_t)y * side + x) * 3], colour, 3);
        }
    }
    char scratch[1100];
    snprintf(scratch, sizeof scratch, "%s.gen_atlas.png", gen_output_folder());
    if (!write_png_rgb(scratch, rgb.data(), side, side)) return 0;
    return gen_publish_scratch(scratch, name);
}

// Works on a copy, so the caller can recolour the same table again. Only an exact match of all
// three bytes is replaced; near shades keep their colour.
int gen_write_atlas_recoloured(const char* name, const AtlasCell* cells, int32_t count,
                               const uint8_t from[3], const uint8_t to[3]) {
    std::vector<AtlasCell> recoloured(cells, cells + count);
    for (AtlasCell& c : recoloured) {
        if (memcmp(c.colour, from, 3) == 0) memcpy(c.colour, to, 3);
        if (memcmp(c.second, from, 3) == 0) memcpy(c.second, to, 3);
    }
    return gen_write_atlas(name, recoloured.data(), count);
}
