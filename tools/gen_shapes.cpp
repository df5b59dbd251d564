// Generator step: the collision shapes of the default bike, rider and starting gate, written as
// loose ".shp" files directly in the game folder (where "@name.shp" is found through root 1).
// Each part's spheres sit in its body frame around the design pose of the built-in models; the
// frame's, forks' and swingarm's stay off flat ground when the bike settles under its rider, and
// the rider's keep clear of the frame's and the fork's.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tools/gen.h"

namespace {

struct GenSphere {
    double x, y, z, radius;
};

struct GenSurface {
    double friction, spring, damping;
};

// Bike parts are hard; the rider gives a little; the gate is a steel barrier.
const GenSurface part_surface = {0.5, 20000, 1000};
const GenSurface rider_surface = {0.5, 8000, 400};
const GenSurface wheel_surface = {1.0, 25000, 2500};
const GenSurface gate_surface = {0.3, 25000, 2500};

// Frame body at (0, 1.98, 3.6): steering head, tank, seat, rear fender, engine, skid plate and
// radiator shrouds.
const GenSphere frame_spheres[] = {
    {0, 0.77, -1.25, 0.3},  {0, 0.77, -0.6, 0.4},      {0, 0.87, 0.25, 0.3},
    {0, 0.97, 1.15, 0.3},   {0, 1.07, 2.0, 0.25},      {0, 0.07, -0.4, 0.45},
    {0, -0.43, -0.05, 0.4}, {-0.45, 0.47, -0.8, 0.25}, {0.45, 0.47, -0.8, 0.25},
};

// Fork upper body at (0, 2.9, 2.16): triple clamp, front fender, stem, bar and bar ends (the
// grips are at x = +-1.097, 1.145 up, 0.753 back).
const GenSphere fork_upper_spheres[] = {
    {0, 0, 0, 0.3},      {0, -0.2, -0.6, 0.25},     {0, 0.55, 0.35, 0.2},
    {0, 1.05, 0.7, 0.2}, {-0.85, 1.12, 0.74, 0.18}, {0.85, 1.12, 0.74, 0.18},
};

// Fork lower body at (0, 1.77, 1.59): the two sliders, from the body down toward the axle.
const GenSphere fork_lower_spheres[] = {
    {-0.42, 0, 0, 0.15},        {0.42, 0, 0, 0.15},         {-0.42, -0.38, -0.22, 0.15},
    {0.42, -0.38, -0.22, 0.15}, {-0.42, -0.6, -0.42, 0.12}, {0.42, -0.6, -0.42, 0.12},
};

// Swingarm body at (0, 1.34, 4.99): both arms (x = +-frame_box.x / 2), a quarter and seven
// tenths of the way from the pivot to the rear axle.
const GenSphere swingarm_spheres[] = {
    {-0.42, 0.12, -0.43, 0.2},
    {0.42, 0.12, -0.43, 0.2},
    {-0.42, -0.132, 0.434, 0.18},
    {0.42, -0.132, 0.434, 0.18},
};

// Rider body at (0, 4.5, 4.12): helmet over the head point, chest and belly along the line from
// the hips to the shoulders, seat.
const GenSphere rider_spheres[] = {
    {0, 1.158, -1.093, 0.42},
    {0, 0.292, -0.324, 0.5},
    {0, -0.168, 0.207, 0.5},
    {0, -0.55, 0.67, 0.4},
};

// The starting gate of one rider: a plate 3 ft wide and 3.65 ft long lying flat on the ground
// from its hinge at the statue's origin toward the rider (+z), seven rows of seven spheres; the
// race stands it up by tilting it about its hinge until the start. As it falls its top edge
// swings down toward the rider and stays clear of the front wheel of a rider waiting on his
// spot (its axle about 4.8 ft behind the hinge); a wheel rolled up against it is pushed over
// its edge, and the plate ends on the ground just in front of that wheel.
const int gate_columns = 7;
const int gate_rows = 7;

struct ShapeText {
    char* data;
    size_t size;
    size_t capacity;
};

void text_append(ShapeText* text, const char* line) {
    size_t length = strlen(line);
    if (text->size + length + 1 > text->capacity) {
        size_t capacity = text->capacity ? text->capacity * 2 : 1024;
        while (capacity < text->size + length + 1) capacity *= 2;
        text->data = (char*)realloc(text->data, capacity);
        if (!text->data) abort();
        text->capacity = capacity;
    }
    memcpy(text->data + text->size, line, length + 1);
    text->size += length;
}

// A value that prints as zero is written as zero, never as "-0.0000".
double printable(double value) {
    return fabs(value) < 0.00005 ? 0.0 : value;
}

// Fixed decimals keep the files the same bytes on every run.
void text_add_sphere(ShapeText* text, GenSphere s, GenSurface surface) {
    char line[160];
    snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f %.2f %.0f %.0f\n", printable(s.x),
             printable(s.y), printable(s.z), s.radius, surface.friction, surface.spring,
             surface.damping);
    text_append(text, line);
}

void text_add_count(ShapeText* text, int count) {
    char line[32];
    snprintf(line, sizeof line, "%d\n", count);
    text_append(text, line);
}

void text_add_table(ShapeText* text, const GenSphere* spheres, int count, GenSurface surface) {
    text_add_count(text, count);
    for (int i = 0; i < count; i++) text_add_sphere(text, spheres[i], surface);
}

// A wheel as seen by other bikes: 16 tube spheres around the ring, each at its own angle k pi/8
// so that no rounding builds up around the rim.
void text_add_wheel(ShapeText* text, double ring_radius, double tube_radius) {
    text_add_count(text, 16);
    for (int k = 0; k < 16; k++) {
        double angle = k * 0.39269908169872414;
        GenSphere s = {0, ring_radius * cos(angle), ring_radius * sin(angle), tube_radius};
        text_add_sphere(text, s, wheel_surface);
    }
}

void text_add_gate(ShapeText* text) {
    text_add_count(text, gate_rows * gate_columns);
    for (int row = 0; row < gate_rows; row++)
        for (int i = 0; i < gate_columns; i++) {
            GenSphere s = {-1.5 + 0.5 * i, 0.1, 0.35 + 0.5 * row, 0.3};
            text_add_sphere(text, s, gate_surface);
        }
}

} // namespace

int gen_write_shape(const char* name, const double (*spheres)[4], int count, double friction,
                    double spring, double damping) {
    ShapeText text = {NULL, 0, 0};
    text_add_count(&text, count);
    for (int i = 0; i < count; i++) {
        GenSphere s = {spheres[i][0], spheres[i][1], spheres[i][2], spheres[i][3]};
        text_add_sphere(&text, s, GenSurface{friction, spring, damping});
    }
    int ok = gen_write_file(name, text.data, (uint32_t)text.size);
    free(text.data);
    return ok;
}

int gen_shapes(void) {
    enum { FRAME, FORK_UPPER, FORK_LOWER, SWINGARM, FRONT_WHEEL, REAR_WHEEL, RIDER, GATE };
    static const char* const leaves[] = {
        "generic_frame.shp",    "generic_fork_upper.shp", "generic_fork_lower.shp",
        "generic_swingarm.shp", "front_wheel.shp",        "rear_wheel.shp",
        "generic_rider.shp",    "startgate.shp",
    };
    int ok = 1;
    for (int shape = FRAME; shape <= GATE; shape++) {
        ShapeText text = {NULL, 0, 0};
        switch (shape) {
        case FRAME:
            text_add_table(&text, frame_spheres, 9, part_surface);
            break;
        case FORK_UPPER:
            text_add_table(&text, fork_upper_spheres, 6, part_surface);
            break;
        case FORK_LOWER:
            text_add_table(&text, fork_lower_spheres, 6, part_surface);
            break;
        case SWINGARM:
            text_add_table(&text, swingarm_spheres, 4, part_surface);
            break;
        case FRONT_WHEEL: // ring and tube of every built-in model's front wheel
            text_add_wheel(&text, 0.8333333, 0.33333334);
            break;
        case REAR_WHEEL:
            text_add_wheel(&text, 0.75, 0.33333334);
            break;
        case RIDER:
            text_add_table(&text, rider_spheres, 4, rider_surface);
            break;
        default:
            text_add_gate(&text);
            break;
        }
        ok &= gen_write_file(leaves[shape], text.data, (uint32_t)text.size);
        free(text.data);
    }
    return ok;
}
