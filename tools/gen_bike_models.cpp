// The default bike's part models and pictures: the art set "450uxfv2016" (frame, fork upper and
// lower, swingarm, side and front number plates), the two wheels and their picture. The other
// art sets of the built-in models share them: their pictures are links to these, their models
// copies.
#include <string.h>

#include <set>
#include <string>

#include "bike/bike.h"
#include "tools/default_pictures.h"
#include "tools/gen.h"
#include "tools/gen_mesh.h"

namespace {

const char* const art_set = "450uxfv2016";

// Cells of the bike picture.
enum { ORANGE, WHITE, BLACK, ENGINE, SILVER, GOLD, GRAPHIC, SPRING, RADIATOR, SEAT };
const AtlasCell bike_cells[] = {
    {{255, 110, 0}, {0, 0, 0}, 0},       {{238, 238, 238}, {0, 0, 0}, 0},
    {{22, 22, 24}, {0, 0, 0}, 0},        {{72, 72, 78}, {0, 0, 0}, 0},
    {{186, 186, 192}, {0, 0, 0}, 0},     {{204, 160, 40}, {0, 0, 0}, 0},
    {{255, 110, 0}, {245, 245, 245}, 1}, {{200, 32, 28}, {0, 0, 0}, 0},
    {{42, 42, 46}, {90, 90, 96}, 2},     {{30, 30, 34}, {60, 60, 66}, 1},
};

enum { TYRE, RIM, HUB, SPOKE, DISC };
const AtlasCell wheel_cells[] = {
    {{26, 26, 26}, {58, 58, 58}, 2},    {{205, 205, 210}, {0, 0, 0}, 0},
    {{120, 120, 126}, {0, 0, 0}, 0},    {{172, 172, 178}, {0, 0, 0}, 0},
    {{150, 150, 156}, {90, 90, 96}, 2},
};

UvRect cell(int32_t index) {
    return atlas_cell(index);
}

const BikeDefinition* first_model(void) {
    return bike_definition_list[0];
}

// The steering axis, upper minus lower, unit.
P3 fork_axis(const BikeDefinition* d) {
    P3 upper = {d->fork_upper_position[0], d->fork_upper_position[1], d->fork_upper_position[2]};
    P3 lower = {d->fork_lower_position[0], d->fork_lower_position[1], d->fork_lower_position[2]};
    return p3_unit(upper - lower);
}

P3 at(const float* p) {
    return {p[0], p[1], p[2]};
}

Mesh frame_mesh(const BikeDefinition* d) {
    Mesh m;
    m.origin = at(d->frame_position);
    // Engine, cylinder and radiators.
    mesh_box(&m, {0, 1.75f, 3.45f}, {0.28f, 0.45f, 0.55f}, cell(ENGINE));
    mesh_box(&m, {0, 2.38f, 3.05f}, {0.24f, 0.24f, 0.26f}, cell(ENGINE));
    for (float side : {-1.0f, 1.0f}) {
        mesh_box(&m, {side * 0.33f, 2.5f, 2.55f}, {0.06f, 0.3f, 0.25f}, cell(RADIATOR));
        // Frame: spars from the head, downtubes, cradle, rails to the pivot and subframe.
        mesh_beam(&m, {side * 0.12f, 2.78f, 2.3f}, {side * 0.3f, 2.55f, 4.1f}, 0.06f, 0.1f,
                  cell(SILVER));
        mesh_beam(&m, {side * 0.08f, 2.62f, 2.25f}, {side * 0.2f, 1.35f, 2.85f}, 0.05f, 0.05f,
                  cell(SILVER));
        mesh_beam(&m, {side * 0.2f, 1.35f, 2.85f}, {side * 0.22f, 1.25f, 3.95f}, 0.05f, 0.05f,
                  cell(SILVER));
        mesh_beam(&m, {side * 0.3f, 2.55f, 4.1f}, {side * 0.3f, 1.5f, 4.1f}, 0.07f, 0.07f,
                  cell(SILVER));
        mesh_beam(&m, {side * 0.25f, 2.62f, 4.1f}, {side * 0.22f, 3.05f, 5.6f}, 0.035f, 0.035f,
                  cell(BLACK));
        mesh_beam(&m, {side * 0.25f, 1.95f, 4.3f}, {side * 0.22f, 2.98f, 5.4f}, 0.03f, 0.03f,
                  cell(BLACK));
        // Radiator shrouds carry the graphics; white side panels over the airbox.
        mesh_box(&m, {side * 0.45f, 2.72f, 2.65f}, {0.05f, 0.38f, 0.42f}, cell(GRAPHIC));
        mesh_box(&m, {side * 0.36f, 2.88f, 4.6f}, {0.05f, 0.3f, 0.45f}, cell(WHITE));
        // Footpegs where the rider's feet rest.
        P3 peg = at(d->frame_position) + at(d->peg_points[side < 0 ? 0 : 1]);
        mesh_box(&m, peg, {0.15f, 0.03f, 0.06f}, cell(SILVER));
    }
    mesh_box(&m, {0, 2.95f, 2.95f}, {0.36f, 0.26f, 0.55f}, cell(ORANGE)); // tank
    mesh_box(&m, {0, 3.28f, 4.25f}, {0.27f, 0.08f, 1.0f}, cell(SEAT));
    mesh_box(&m, {0, 3.25f, 5.9f}, {0.3f, 0.04f, 0.7f}, cell(ORANGE)); // rear fender
    // The shock, from the frame down to the linkage.
    mesh_cylinder(&m, {0, 2.6f, 4.15f}, {0, 1.75f, 4.45f}, 0.12f, 8, cell(SPRING));
    // Exhaust: header, mid pipe and silencer on the right.
    mesh_beam(&m, {0.12f, 2.3f, 2.75f}, {0.34f, 2.1f, 3.9f}, 0.06f, 0.06f, cell(SILVER));
    mesh_beam(&m, {0.34f, 2.1f, 3.9f}, {0.38f, 2.72f, 4.65f}, 0.06f, 0.06f, cell(SILVER));
    mesh_cylinder(&m, {0.4f, 2.78f, 4.6f}, {0.42f, 2.95f, 6.05f}, 0.17f, 10, cell(SILVER));
    return m;
}

Mesh fork_upper_mesh(const BikeDefinition* d) {
    Mesh m;
    P3 o = at(d->fork_upper_position);
    m.origin = o;
    P3 axis = fork_axis(d);
    float leg = d->fork_leg_spacing / 2;
    mesh_box(&m, o + P3{0, 0.05f, 0}, {0.52f, 0.05f, 0.16f}, cell(SILVER));
    mesh_box(&m, o + axis * -0.55f, {0.52f, 0.06f, 0.16f}, cell(SILVER));
    for (float side : {-1.0f, 1.0f}) {
        P3 x = {side * leg, 0, 0};
        mesh_cylinder(&m, o + x + axis * 0.12f, o + x + axis * -1.1f, 0.11f, 10, cell(GOLD));
        // Bars on risers, rising to the grips.
        P3 riser = o + P3{side * 0.25f, 0.1f, 0.05f};
        P3 bend = o + P3{side * 0.3f, 1.05f, 0.7f};
        P3 grip = o + at(d->grip_points[side < 0 ? 0 : 1]);
        mesh_beam(&m, riser, bend, 0.04f, 0.04f, cell(SILVER));
        mesh_beam(&m, bend, grip, 0.035f, 0.035f, cell(SILVER));
        mesh_beam(&m, grip + P3{side * -0.18f, 0, 0}, grip + P3{side * 0.06f, 0, 0}, 0.055f, 0.055f,
                  cell(BLACK));
    }
    mesh_beam(&m, o + P3{-0.3f, 1.05f, 0.7f}, o + P3{0.3f, 1.05f, 0.7f}, 0.035f, 0.035f,
              cell(SILVER));
    mesh_box(&m, o + P3{0, 1.07f, 0.7f}, {0.18f, 0.05f, 0.05f}, cell(BLACK)); // bar pad
    // The front fender hangs from the lower clamp, over the tyre.
    mesh_box(&m, o + P3{0, -0.52f, -1.1f}, {0.28f, 0.04f, 0.75f}, cell(WHITE));
    return m;
}

Mesh fork_lower_mesh(const BikeDefinition* d) {
    Mesh m;
    m.origin = at(d->fork_lower_position);
    P3 axle = at(d->front_wheel.axle_position);
    P3 axis = fork_axis(d);
    float leg = d->fork_leg_spacing / 2;
    for (float side : {-1.0f, 1.0f}) {
        P3 x = {side * leg, 0, 0};
        mesh_cylinder(&m, axle + x + axis * 0.1f, axle + x + axis * 1.55f, 0.075f, 8, cell(SILVER));
        mesh_box(&m, axle + x, {0.06f, 0.13f, 0.1f}, cell(BLACK));
    }
    mesh_cylinder(&m, axle + P3{-0.46f, 0, 0}, axle + P3{0.46f, 0, 0}, 0.04f, 6, cell(SILVER));
    return m;
}

Mesh swingarm_mesh(const BikeDefinition* d) {
    Mesh m;
    m.origin = at(d->swingarm_position);
    P3 pivot = at(d->swingarm_pivot);
    P3 axle = at(d->rear_wheel.axle_position);
    float arm = d->frame_box[0] / 2;
    for (float side : {-1.0f, 1.0f})
        mesh_beam(&m, pivot + P3{side * 0.33f, 0, 0}, axle + P3{side * arm, 0, 0}, 0.06f, 0.12f,
                  cell(SILVER));
    mesh_cylinder(&m, pivot + P3{-0.4f, 0, 0}, pivot + P3{0.4f, 0, 0}, 0.08f, 8, cell(SILVER));
    P3 brace = pivot + (axle - pivot) * 0.3f;
    mesh_beam(&m, brace + P3{-arm, 0, 0}, brace + P3{arm, 0, 0}, 0.06f, 0.06f, cell(SILVER));
    mesh_cylinder(&m, axle + P3{-0.48f, 0, 0}, axle + P3{0.48f, 0, 0}, 0.04f, 6, cell(SILVER));
    return m;
}

// A number plate quad facing along normal side of its centre: half sizes along its own right
// and up as a viewer in front sees them.
void plate(Mesh* m, P3 centre, P3 right, P3 up, float half_width, float half_height) {
    P3 r = right * half_width, u = up * half_height;
    mesh_quad(m, centre - r - u, centre + r - u, centre + r + u, centre - r + u, whole_picture);
}

Mesh side_plates_mesh(const BikeDefinition* d) {
    Mesh m;
    m.origin = at(d->frame_position);
    // Seen from the right the bike's front (-z) is on the viewer's right; from the left its
    // rear.
    plate(&m, {0.42f, 2.95f, 4.75f}, {0, 0, -1}, {0, 1, 0}, 0.5f, 0.27f);
    plate(&m, {-0.42f, 2.95f, 4.75f}, {0, 0, 1}, {0, 1, 0}, 0.5f, 0.27f);
    return m;
}

Mesh front_plate_mesh(const BikeDefinition* d) {
    Mesh m;
    P3 o = at(d->fork_upper_position);
    m.origin = o;
    P3 axis = fork_axis(d);
    // In front of the head tube, leaning with the fork; facing forward its right is -x.
    plate(&m, o + axis * -0.2f + P3{0, 0, -0.42f}, {-1, 0, 0}, axis, 0.36f, 0.32f);
    return m;
}

Mesh wheel_mesh(const WheelSpec* w) {
    Mesh m;
    m.origin = at(w->axle_position);
    P3 c = m.origin;
    float rim = w->ring_radius - w->tube_radius * 0.85f;
    mesh_torus(&m, c, w->ring_radius, w->tube_radius, 24, 8, cell(TYRE));
    mesh_torus(&m, c, rim, 0.045f, 24, 4, cell(RIM));
    mesh_cylinder(&m, c + P3{-0.22f, 0, 0}, c + P3{0.22f, 0, 0}, 0.14f, 10, cell(HUB));
    for (int k = 0; k < 12; k++) {
        double a = 2 * M_PI * k / 12;
        P3 out = {0, (float)cos(a), (float)sin(a)};
        float x = (k % 2 ? 0.18f : -0.18f);
        mesh_beam(&m, c + P3{x, 0, 0} + out * 0.13f, c + P3{x * 0.4f, 0, 0} + out * rim, 0.012f,
                  0.012f, cell(SPOKE));
    }
    // The brake disc on the left.
    mesh_cylinder(&m, c + P3{-0.27f, 0, 0}, c + P3{-0.25f, 0, 0}, 0.42f, 16, cell(DISC));
    return m;
}

std::string art_name(const char* set, const char* ending) {
    return std::string(set) + ending;
}

// The model-specific endings of an art set's files.
const char* const part_endings[] = {"_frame.hm",    "_fork_upper.hm",  "_fork_lower.hm",
                                    "_swingarm.hm", "_side_plates.hm", "_front_plate.hm"};

// The art set of a model: its frame model's name without "@" and "_frame.hm".
std::string art_set_of(const BikeDefinition* d) {
    std::string name = d->frame_model_name + 1;
    return name.substr(0, name.size() - strlen("_frame.hm"));
}

// Every other art set (and the one odd bike picture) takes the default set's look.
int share_with_other_sets(void) {
    std::set<std::string> done = {art_set};
    std::string link = std::string("LINK @") + art_set + ".png\n";
    int ok = 1;
    for (int32_t i = 0; bike_definition_list[i]; i++) {
        const BikeDefinition* d = bike_definition_list[i];
        std::string picture = d->bike_texture_name + 1;
        if (picture != art_name(art_set, ".png") && done.insert(picture).second)
            ok = gen_write_file(picture.c_str(), link.data(), (uint32_t)link.size()) && ok;
        std::string set = art_set_of(d);
        if (!done.insert(set).second) continue;
        for (const char* ending : part_endings)
            ok = gen_copy_file(art_name(art_set, ending).c_str(),
                               art_name(set.c_str(), ending).c_str()) &&
                 ok;
    }
    return ok;
}

// The robots' paint jobs ("<model>-alt1.png" blue, "-alt2.png" green, on the shared art set's
// layout) and wheels ("wheels-alt1.png" gold rims, "-alt2.png" black ones).
int write_robot_colours(void) {
    static const uint8_t orange[3] = {255, 110, 0}, rim[3] = {205, 205, 210};
    static const uint8_t paint[2][3] = {{30, 90, 220}, {40, 170, 60}};
    static const uint8_t rims[2][3] = {{204, 160, 40}, {40, 40, 44}};
    const int32_t bike_count = (int32_t)(sizeof bike_cells / sizeof bike_cells[0]);
    const int32_t wheel_count = (int32_t)(sizeof wheel_cells / sizeof wheel_cells[0]);
    int ok = 1;
    for (const char* const* name = robot_bike_picture_names; *name; name++) {
        int variant = strstr(*name, "-alt2") ? 1 : 0;
        ok =
            gen_write_atlas_recoloured(*name, bike_cells, bike_count, orange, paint[variant]) && ok;
    }
    ok =
        gen_write_atlas_recoloured("wheels-alt1.png", wheel_cells, wheel_count, rim, rims[0]) && ok;
    return gen_write_atlas_recoloured("wheels-alt2.png", wheel_cells, wheel_count, rim, rims[1]) &&
           ok;
}

} // namespace

int gen_bike_models(void) {
    const BikeDefinition* d = first_model();
    int ok = gen_write_atlas(art_name(art_set, ".png").c_str(), bike_cells,
                             (int32_t)(sizeof bike_cells / sizeof bike_cells[0]));
    ok = gen_write_atlas("wheels.png", wheel_cells,
                         (int32_t)(sizeof wheel_cells / sizeof wheel_cells[0])) &&
         ok;
    Mesh parts[] = {frame_mesh(d),    fork_upper_mesh(d),  fork_lower_mesh(d),
                    swingarm_mesh(d), side_plates_mesh(d), front_plate_mesh(d)};
    for (size_t k = 0; k < sizeof parts / sizeof parts[0]; k++)
        ok = gen_write_mesh(art_name(art_set, part_endings[k]).c_str(), &parts[k]) && ok;
    Mesh front = wheel_mesh(&d->front_wheel), rear = wheel_mesh(&d->rear_wheel);
    ok = gen_write_mesh("front_wheel.hm", &front) && ok;
    ok = gen_write_mesh("rear_wheel.hm", &rear) && ok;
    ok = write_robot_colours() && ok;
    return share_with_other_sets() && ok;
}
