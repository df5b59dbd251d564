// The courses of the default tracks: centre lines with their widths and features, the starting
// gate and its grid, and the sun the ground is shaded with. Every generator step that places
// something along a course (terrain, timing gates, riding lines, cameras, lighting) reads it
// from here, so they all agree.
#pragma once

#include <stdint.h>

// What the ground does along a stretch of the course.
enum TrackFeature {
    FEATURE_FLAT,
    FEATURE_START,    // the starting pad and chute
    FEATURE_TURN,     // a bermed turn: the outside is banked up
    FEATURE_TABLETOP, // face, flat top, landing
    FEATURE_DOUBLE,   // take-off and landing ramps with a gap between
    FEATURE_RHYTHM,   // a row of small jumps
    FEATURE_WHOOPS,   // short, even bumps
    FEATURE_FINISH,   // the finish straight
};

// One sample of a centre line, about every two feet.
struct TrackPoint {
    float x, z;      // world feet
    float heading;   // radians, direction (cos, sin) in (x, z)
    float width;     // of the riding surface, feet
    float along;     // distance from the line's first point, feet
    float curvature; // 1/radius, positive when the heading turns toward +angle, 0 straight
    int32_t feature;
    float feature_at; // distance into the feature's stretch, feet
    float feature_length;
};

struct TrackLine {
    TrackPoint* points;
    int32_t count;
    int32_t closed; // the last point runs back into the first
};

struct TrackLayout {
    const char* folder;       // the track folder, lower case
    const char* display_name; // first line of its "desc"
    int32_t log2_tiles;       // n of the terrain
    float grid_spacing;       // feet
    TrackLine start_line;     // from behind the starting gate to where it joins the lap
    TrackLine lap_line;       // the lap, closed, starting on the finish line
    float gate_x, gate_z;     // centre of the starting gate
    float gate_heading;       // the way the riders face
    int32_t grid_rows;        // starting places: rows behind the gate
    int32_t grid_per_row;
    float grid_pitch;       // feet between riders in a row
    float grid_row_spacing; // feet between rows
    float sun_vector[3];    // unit, toward the sun
    float sun_color[3];
    float ambient[3];
};

// A double's shape: a kicker DOUBLE_HEIGHT ft high over the first DOUBLE_TAKE_OFF of its
// length, a gap, and a landing ramp whose crest stands DOUBLE_LANDING of the length from its end.
const float DOUBLE_HEIGHT = 5.5f;
const float DOUBLE_TAKE_OFF = 0.18f;
const float DOUBLE_LANDING = 0.3f;
// The speed (ft/s) at which a bike leaving the kicker of a double of this length comes down on
// the landing ramp past its crest; much faster, it flies past the ramp onto the flat.
float double_take_off_speed(float length);

// The courses, made on the first call; NULL for an unknown name.
const TrackLayout* track_layout(const char* folder);
// The names of every default track, NULL-ended.
const char* const* track_layout_names(void);
// Starting place k (0..grid_rows * grid_per_row - 1), row by row from the gate back.
void track_grid_place(const TrackLayout* layout, int32_t k, float* x, float* z);
