// The default courses, drawn as a turtle would: straights and arcs, each with the feature the
// ground gets there, sampled about every two feet and centred in the field.
#include "tools/track_layout.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

const double PI = 3.14159265358979323846;
const float STEP = 2.0f;

struct Piece {
    float length;  // straights; 0 for an arc
    float radius;  // arcs
    float degrees; // arcs: signed turn of the heading
    int32_t feature;
    float width;
};

struct Builder {
    TrackPoint* points;
    int32_t count;
    int32_t capacity;
    double x, z, heading;
};

void push(Builder* b, float width, float curvature, int32_t feature, float at, float length) {
    if (b->count == b->capacity) {
        b->capacity = b->capacity ? b->capacity * 2 : 256;
        b->points = (TrackPoint*)realloc(b->points, (size_t)b->capacity * sizeof(TrackPoint));
    }
    TrackPoint* p = &b->points[b->count++];
    p->x = (float)b->x;
    p->z = (float)b->z;
    p->heading = (float)b->heading;
    p->width = width;
    p->along = 0.0f;
    p->curvature = curvature;
    p->feature = feature;
    p->feature_at = at;
    p->feature_length = length;
}

void add_piece(Builder* b, const Piece& piece) {
    double turn = piece.degrees * PI / 180.0;
    double length = piece.length > 0 ? piece.length : piece.radius * fabs(turn);
    int32_t steps = (int32_t)ceil(length / STEP);
    double ds = length / steps;
    float curvature = piece.length > 0 ? 0.0f : (float)((turn > 0 ? 1 : -1) / piece.radius);
    for (int32_t k = 0; k < steps; k++) {
        push(b, piece.width, curvature, piece.feature, (float)(k * ds), (float)length);
        // Midpoint rule along the arc keeps the turtle on the circle closely enough.
        double mid = b->heading + 0.5 * ds * curvature;
        b->x += ds * cos(mid);
        b->z += ds * sin(mid);
        b->heading += ds * curvature;
    }
}

void finish_line(TrackLine* line, Builder* b, int32_t closed) {
    line->points = b->points;
    line->count = b->count;
    line->closed = closed;
    float along = 0.0f;
    for (int32_t k = 0; k < line->count; k++) {
        if (k > 0) {
            float dx = line->points[k].x - line->points[k - 1].x;
            float dz = line->points[k].z - line->points[k - 1].z;
            along += sqrtf(dx * dx + dz * dz);
        }
        line->points[k].along = along;
    }
}

// The lap begins on the finish line: halfway down the finish straight.
void start_lap_at_finish(TrackLine* lap) {
    int32_t first = 0;
    for (int32_t k = 0; k < lap->count; k++) {
        const TrackPoint& p = lap->points[k];
        if (p.feature == FEATURE_FINISH && p.feature_at >= 0.5f * p.feature_length) {
            first = k;
            break;
        }
    }
    TrackPoint* turned = (TrackPoint*)malloc((size_t)lap->count * sizeof(TrackPoint));
    for (int32_t k = 0; k < lap->count; k++) turned[k] = lap->points[(first + k) % lap->count];
    free(lap->points);
    lap->points = turned;
    Builder b = {turned, lap->count, lap->count, 0, 0, 0};
    finish_line(lap, &b, 1);
}

void move_lines(TrackLayout* t, float dx, float dz) {
    TrackLine* lines[2] = {&t->start_line, &t->lap_line};
    for (TrackLine* line : lines) {
        for (int32_t k = 0; k < line->count; k++) {
            line->points[k].x += dx;
            line->points[k].z += dz;
        }
    }
    t->gate_x += dx;
    t->gate_z += dz;
}

// Centres the courses' bounding box in the field.
void centre_in_field(TrackLayout* t) {
    float lo_x = 1e30f, hi_x = -1e30f, lo_z = 1e30f, hi_z = -1e30f;
    const TrackLine* lines[2] = {&t->start_line, &t->lap_line};
    for (const TrackLine* line : lines) {
        for (int32_t k = 0; k < line->count; k++) {
            const TrackPoint& p = line->points[k];
            lo_x = fminf(lo_x, p.x), hi_x = fmaxf(hi_x, p.x);
            lo_z = fminf(lo_z, p.z), hi_z = fmaxf(hi_z, p.z);
        }
    }
    float field = (float)(2 << t->log2_tiles) * t->grid_spacing;
    // Whole feet keep the course on the same samples whatever the rounding.
    move_lines(t, floorf(0.5f * field - 0.5f * (lo_x + hi_x)),
               floorf(0.5f * field - 0.5f * (lo_z + hi_z)));
}

// A start chute from behind the gate (the starting pad) to the join with the lap.
void make_start_line(TrackLayout* t, float pad_length, float pad_width, float chute_length,
                     float join_width) {
    Builder b = {NULL,
                 0,
                 0,
                 t->gate_x - pad_length * cos(t->gate_heading),
                 t->gate_z - pad_length * sin(t->gate_heading),
                 t->gate_heading};
    float total = pad_length + chute_length;
    int32_t steps = (int32_t)ceilf(total / STEP);
    double ds = total / steps;
    for (int32_t k = 0; k <= steps; k++) {
        float along = (float)(k * ds);
        // Full width over the pad and a little past the gate, then narrowing to the lap's.
        float narrow = (along - pad_length - 20.0f) / (chute_length - 20.0f);
        narrow = narrow < 0 ? 0 : (narrow > 1 ? 1 : narrow);
        push(&b, pad_width + (join_width - pad_width) * narrow, 0.0f, FEATURE_START, along, total);
        b.x += ds * cos(b.heading);
        b.z += ds * sin(b.heading);
    }
    finish_line(&t->start_line, &b, 0);
}

void make_lap(TrackLayout* t, const Piece* pieces, int32_t count, double x, double z) {
    Builder b = {NULL, 0, 0, x, z, 0.0};
    for (int32_t k = 0; k < count; k++) add_piece(&b, pieces[k]);
    // Close the loop with a straight back to the first point.
    double dx = x - b.x, dz = z - b.z;
    double gap = sqrt(dx * dx + dz * dz);
    if (gap > 0.5) {
        b.heading = atan2(dz, dx);
        add_piece(&b, Piece{(float)gap, 0, 0, FEATURE_FINISH, pieces[count - 1].width});
    }
    finish_line(&t->lap_line, &b, 1);
    start_lap_at_finish(&t->lap_line);
}

void set_sun(TrackLayout* t) {
    // Late-afternoon sun, thirty degrees up in the south-west, a little warm: the jumps cast
    // shadows; the ambient light keeps shadowed dirt readable.
    float sun[3] = {-0.6f, 0.45f, 0.55f};
    float length = sqrtf(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    for (int k = 0; k < 3; k++) t->sun_vector[k] = sun[k] / length;
    t->sun_color[0] = 0.95f, t->sun_color[1] = 0.9f, t->sun_color[2] = 0.8f;
    t->ambient[0] = 0.46f, t->ambient[1] = 0.47f, t->ambient[2] = 0.50f;
}

void set_grid(TrackLayout* t) {
    // 160 riders: 8 rows of 20, elbow room of 4.5 ft, a bike length and a half between rows.
    t->grid_rows = 8;
    t->grid_per_row = 20;
    t->grid_pitch = 4.5f;
    t->grid_row_spacing = 11.0f;
}

// Rabbit Hill: a start chute into a bermed first turn, then tabletops, doubles, a rhythm
// section and whoops, over and around the hill, back down a sweeping finish straight.
TrackLayout make_rabbithill(void) {
    TrackLayout t = {};
    t.folder = "rabbithill";
    t.display_name = "Rabbit Hill";
    t.log2_tiles = 9;
    t.grid_spacing = 2.0f;
    const float W = 34.0f, TW = 40.0f;
    static const Piece pieces[] = {
        {30, 0, 0, FEATURE_FLAT, W},      {0, 70, -90, FEATURE_TURN, TW},
        {60, 0, 0, FEATURE_FLAT, W},      {140, 0, 0, FEATURE_TABLETOP, W},
        {60, 0, 0, FEATURE_FLAT, W},      {0, 60, -90, FEATURE_TURN, TW},
        {60, 0, 0, FEATURE_FLAT, W},      {190, 0, 0, FEATURE_RHYTHM, W},
        {50, 0, 0, FEATURE_FLAT, W},      {0, 60, 90, FEATURE_TURN, TW},
        {80, 0, 0, FEATURE_FLAT, W},      {120, 0, 0, FEATURE_DOUBLE, W},
        {60, 0, 0, FEATURE_FLAT, W},      {0, 60, 90, FEATURE_TURN, TW},
        {40, 0, 0, FEATURE_FLAT, W},      {180, 0, 0, FEATURE_WHOOPS, W},
        {60, 0, 0, FEATURE_FLAT, W},      {0, 60, -90, FEATURE_TURN, TW},
        {60, 0, 0, FEATURE_FLAT, W},      {160, 0, 0, FEATURE_TABLETOP, W},
        {80, 0, 0, FEATURE_FLAT, W},      {0, 70, -180, FEATURE_TURN, TW},
        {100, 0, 0, FEATURE_FLAT, W},     {0, 60, 90, FEATURE_TURN, TW},
        {80, 0, 0, FEATURE_FLAT, W},      {150, 0, 0, FEATURE_DOUBLE, W},
        {60, 0, 0, FEATURE_FLAT, W},      {0, 60, -90, FEATURE_TURN, TW},
        {100, 0, 0, FEATURE_FLAT, W},     {260, 0, 0, FEATURE_FLAT, W},
        {150, 0, 0, FEATURE_TABLETOP, W}, {120, 0, 0, FEATURE_FLAT, W},
        {0, 80, -90, FEATURE_TURN, TW},   {60, 0, 0, FEATURE_FLAT, W},
        {0, 100, 45, FEATURE_TURN, TW},   {200, 0, 0, FEATURE_FINISH, W},
        {0, 100, -45, FEATURE_FINISH, W},
    };
    make_lap(&t, pieces, (int32_t)(sizeof pieces / sizeof pieces[0]), 870.0, 1700.0);
    t.gate_x = 360.0f;
    t.gate_z = 1700.0f;
    t.gate_heading = 0.0f;
    make_start_line(&t, 110.0f, 100.0f, 870.0f - 360.0f, W);
    set_grid(&t);
    set_sun(&t);
    centre_in_field(&t);
    return t;
}

// A flat oval on the smallest field the terrain takes, for tests.
TrackLayout make_flattest(void) {
    TrackLayout t = {};
    t.folder = "flattest";
    t.display_name = "Flat Test";
    t.log2_tiles = 7;
    t.grid_spacing = 2.0f;
    static const Piece pieces[] = {
        {100, 0, 0, FEATURE_FINISH, 30}, {0, 60, 180, FEATURE_FLAT, 30},
        {200, 0, 0, FEATURE_FLAT, 30},   {0, 60, 180, FEATURE_FLAT, 30},
        {100, 0, 0, FEATURE_FINISH, 30},
    };
    make_lap(&t, pieces, (int32_t)(sizeof pieces / sizeof pieces[0]), 150.0, 100.0);
    t.gate_x = 150.0f;
    t.gate_z = 100.0f;
    t.gate_heading = 0.0f;
    make_start_line(&t, 100.0f, 100.0f, 40.0f, 30.0f);
    set_grid(&t);
    set_sun(&t);
    centre_in_field(&t);
    return t;
}

TrackLayout layouts[2];
int made;

} // namespace

const char* const* track_layout_names(void) {
    static const char* const names[] = {"rabbithill", "flattest", NULL};
    return names;
}

const TrackLayout* track_layout(const char* folder) {
    if (!made) {
        layouts[0] = make_rabbithill();
        layouts[1] = make_flattest();
        made = 1;
    }
    for (const TrackLayout& t : layouts)
        if (strcmp(t.folder, folder) == 0) return &t;
    return NULL;
}

void track_grid_place(const TrackLayout* t, int32_t k, float* x, float* z) {
    int32_t row = k / t->grid_per_row;
    int32_t column = k % t->grid_per_row;
    float back = 4.0f + (float)row * t->grid_row_spacing;
    float side = ((float)column - 0.5f * (float)(t->grid_per_row - 1)) * t->grid_pitch;
    float c = cosf(t->gate_heading), s = sinf(t->gate_heading);
    *x = t->gate_x - back * c - side * s;
    *z = t->gate_z - back * s + side * c;
}

float double_take_off_speed(float length) {
    float take_off = DOUBLE_TAKE_OFF * length, landing = DOUBLE_LANDING * length;
    // The kicker rises as (a / take_off)^1.5: its lip leaves at the slope 1.5 h / take_off.
    float lip = atanf(1.5f * DOUBLE_HEIGHT / take_off);
    // Aim half-way down the landing ramp, whose crest stands about as high as the lip: ridden,
    // the bike comes down short of where a thrown stone would, the suspension taking some of
    // the lift, so this lands it past the crest with the rest of the ramp to spare.
    float flight = (length - landing + landing / 2.0f) - take_off;
    return sqrtf(32.0f * flight / sinf(2.0f * lip));
}
