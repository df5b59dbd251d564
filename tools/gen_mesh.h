// Low-poly meshes for the default bike and rider models: boxes, beams, cylinders, tori and
// ellipsoids with flat-coloured texture cells, written as "HM" models with the game's own
// writer; and the texture atlases those cells come from.
#pragma once

#include <stdint.h>

#include <vector>

struct P3 {
    float x, y, z;
};
inline P3 operator+(P3 a, P3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline P3 operator-(P3 a, P3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline P3 operator*(P3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
P3 p3_cross(P3 a, P3 b);
float p3_dot(P3 a, P3 b);
P3 p3_unit(P3 a);

// A rectangle of texture coordinates as the file has them: v from the bottom of the picture
// (v0 the bottom edge, v1 the top).
struct UvRect {
    float u0, v0, u1, v1;
};
// Cell index (row-major from the top left) of an 8 x 8 atlas, shrunk so mip levels keep its
// colour.
UvRect atlas_cell(int32_t index);
// The whole picture (number plates).
constexpr UvRect whole_picture = {0, 0, 1, 1};

struct MeshVertex {
    P3 position;
    P3 normal;
    float u, v;
    int32_t bone; // -1 for an unskinned model
};

// Positions are given in design coordinates and stored relative to origin (the body's design
// position), so every part is modelled where it sits on the bike.
struct Mesh {
    P3 origin = {0, 0, 0};
    int32_t bone_count = 0; // 0 unskinned, else every vertex belongs to one bone
    int32_t bone = -1;      // the bone new pieces belong to
    std::vector<MeshVertex> vertices;
    std::vector<int32_t> triangles;
};

// A flat quad a, b, c, d counter-clockwise seen from the side it faces; u runs a to b, v runs
// b to c.
void mesh_quad(Mesh* mesh, P3 a, P3 b, P3 c, P3 d, UvRect uv);
// An axis-aligned box.
void mesh_box(Mesh* mesh, P3 centre, P3 half, UvRect uv);
// A box of square-ish section from one point to another (half sizes across: side, up).
void mesh_beam(Mesh* mesh, P3 from, P3 to, float half_side, float half_up, UvRect uv);
// A closed cylinder from one point to another.
void mesh_cylinder(Mesh* mesh, P3 from, P3 to, float radius, int32_t segments, UvRect uv);
// A torus about the x axis through centre.
void mesh_torus(Mesh* mesh, P3 centre, float ring_radius, float tube_radius, int32_t ring_segments,
                int32_t tube_segments, UvRect uv);
// An ellipsoid.
void mesh_ellipsoid(Mesh* mesh, P3 centre, P3 radii, int32_t stacks, int32_t slices, UvRect uv);

// Writes the mesh as the model file name under the game folder; 1 when written.
int gen_write_mesh(const char* name, const Mesh* mesh);

// One cell of an atlas: a colour, and an optional second colour for stripes or dots.
struct AtlasCell {
    uint8_t colour[3];
    uint8_t second[3];
    int32_t pattern; // 0 flat, 1 diagonal stripes, 2 dots
};
// Writes a 256 x 256 RGB picture of up to 64 cells (the rest grey) as a PNG under the game
// folder; 1 when written.
int gen_write_atlas(const char* name, const AtlasCell* cells, int32_t count);
// The same atlas in another colour scheme: every cell colour equal to from becomes to, so a
// variant picture fits the same models (the robots' and the alternative riders' colours).
int gen_write_atlas_recoloured(const char* name, const AtlasCell* cells, int32_t count,
                               const uint8_t from[3], const uint8_t to[3]);
