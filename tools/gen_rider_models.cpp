// The default rider: the skinned body in the rest pose of the nine-bone skeleton (arms straight
// out sideways, legs straight down), the body seen from the rider's own eyes, the helmet, the
// number plate on the back, and the riding-gear and helmet pictures.
#include <stdio.h>

#include "bike/bike.h"
#include "tools/gen.h"
#include "tools/gen_mesh.h"

namespace {

// Bones of the skeleton, as the bike drawing poses them.
enum {
    LEFT_FOREARM,
    RIGHT_FOREARM,
    LEFT_UPPER_ARM,
    RIGHT_UPPER_ARM,
    LEFT_SHIN,
    RIGHT_SHIN,
    LEFT_THIGH,
    RIGHT_THIGH,
    TORSO,
    BONE_COUNT,
};

enum { JERSEY, JERSEY_DARK, JERSEY_GRAPHIC, PANTS, GLOVE, BOOT, KNEE_GUARD };
const AtlasCell gear_cells[] = {
    {{255, 110, 0}, {0, 0, 0}, 0},       {{30, 30, 34}, {0, 0, 0}, 0},
    {{245, 245, 245}, {255, 110, 0}, 1}, {{44, 44, 50}, {70, 70, 78}, 1},
    {{232, 232, 232}, {0, 0, 0}, 0},     {{226, 226, 226}, {40, 40, 40}, 2},
    {{60, 60, 66}, {0, 0, 0}, 0},
};

enum { SHELL, ACCENT, GOGGLE, STRIPE };
const AtlasCell helmet_cells[] = {
    {{236, 236, 236}, {0, 0, 0}, 0},
    {{255, 110, 0}, {0, 0, 0}, 0},
    {{22, 30, 60}, {80, 110, 160}, 1},
    {{236, 236, 236}, {255, 110, 0}, 1},
};

UvRect cell(int32_t index) {
    return atlas_cell(index);
}

// The rest point of a bone (elbows, shoulders, knees, hips, pelvis).
P3 rest(int32_t bone) {
    const float* p = bike_definition_list[0]->bone_rest_positions[bone];
    return {p[0], p[1], p[2]};
}

// Arms and legs; the first-person body leaves the upper arms out: from the rider's own eyes they
// rise beside and above the eye and would cover the top of the view.
void limbs(Mesh* m, int upper_arms) {
    const BikeDefinition* d = bike_definition_list[0];
    for (int side = 0; side < 2; side++) {
        float s = side ? 1.0f : -1.0f;
        P3 shoulder = rest(LEFT_UPPER_ARM + side), elbow = rest(LEFT_FOREARM + side);
        P3 hip = rest(LEFT_THIGH + side), knee = rest(LEFT_SHIN + side);
        P3 hand = elbow + P3{s * d->forearm_length, 0, 0};
        P3 foot = knee + P3{0, -d->shin_length, 0};
        m->bone = LEFT_UPPER_ARM + side;
        if (upper_arms)
            mesh_beam(m, shoulder - P3{s * 0.12f, 0, 0}, elbow, 0.14f, 0.14f, cell(JERSEY));
        m->bone = LEFT_FOREARM + side;
        mesh_beam(m, elbow, hand - P3{s * 0.2f, 0, 0}, 0.12f, 0.12f, cell(JERSEY));
        mesh_box(m, hand - P3{s * 0.1f, 0, 0}, {0.11f, 0.1f, 0.09f}, cell(GLOVE));
        m->bone = LEFT_THIGH + side;
        mesh_beam(m, hip + P3{0, 0.1f, 0}, knee, 0.2f, 0.2f, cell(PANTS));
        m->bone = LEFT_SHIN + side;
        mesh_box(m, knee + P3{0, -0.2f, -0.17f}, {0.15f, 0.25f, 0.04f}, cell(KNEE_GUARD));
        mesh_beam(m, knee, foot + P3{0, 0.1f, 0}, 0.17f, 0.18f, cell(BOOT));
        // The boot's toe points forward, toward -z.
        mesh_box(m, foot + P3{0, 0.08f, -0.14f}, {0.15f, 0.1f, 0.32f}, cell(BOOT));
    }
}

void torso(Mesh* m) {
    P3 pelvis = rest(TORSO);
    float shoulder_y = rest(LEFT_UPPER_ARM).y;
    m->bone = TORSO;
    mesh_box(m, {0, (shoulder_y + pelvis.y) / 2 + 0.35f, pelvis.z}, {0.52f, 0.5f, 0.3f},
             cell(JERSEY));
    mesh_box(m, {0, pelvis.y + 0.5f, pelvis.z}, {0.42f, 0.42f, 0.28f}, cell(JERSEY_DARK));
    mesh_box(m, {0, pelvis.y, pelvis.z}, {0.45f, 0.16f, 0.3f}, cell(PANTS));
    mesh_box(m, {0, shoulder_y - 0.35f, pelvis.z - 0.31f}, {0.4f, 0.32f, 0.02f},
             cell(JERSEY_GRAPHIC));
    mesh_box(m, {0, shoulder_y + 0.2f, pelvis.z}, {0.15f, 0.16f, 0.15f}, cell(JERSEY_DARK));
}

Mesh skinned(void) {
    Mesh m;
    m.bone_count = BONE_COUNT;
    return m;
}

Mesh body_mesh(void) {
    Mesh m = skinned();
    torso(&m);
    limbs(&m, 1);
    return m;
}

// What the rider sees of himself: forearms, gloves and legs, no chest in front of the eyes.
Mesh body_first_person_mesh(void) {
    Mesh m = skinned();
    limbs(&m, 0);
    return m;
}

// The number plate on the back (+z), seen from behind with +x to the viewer's right.
Mesh rider_plate_mesh(void) {
    Mesh m = skinned();
    m.bone = TORSO;
    float z = rest(TORSO).z + 0.32f, y = rest(LEFT_UPPER_ARM).y - 0.4f;
    mesh_quad(&m, {-0.32f, y - 0.3f, z}, {0.32f, y - 0.3f, z}, {0.32f, y + 0.3f, z},
              {-0.32f, y + 0.3f, z}, whole_picture);
    return m;
}

// The helmet in the head's frame: base at the origin, up +y, face toward -z.
Mesh head_mesh(void) {
    Mesh m;
    mesh_ellipsoid(&m, {0, 0.46f, 0.02f}, {0.42f, 0.46f, 0.5f}, 8, 12, cell(STRIPE));
    mesh_box(&m, {0, 0.84f, -0.46f}, {0.3f, 0.025f, 0.25f}, cell(ACCENT)); // peak
    mesh_box(&m, {0, 0.16f, -0.47f}, {0.2f, 0.12f, 0.1f}, cell(ACCENT));   // chin guard
    mesh_box(&m, {0, 0.5f, -0.45f}, {0.3f, 0.1f, 0.06f}, cell(GOGGLE));
    mesh_box(&m, {0, 0.2f, 0.02f}, {0.3f, 0.04f, 0.3f}, cell(SHELL));
    return m;
}

// The alternative riders' colours (gear and helmet "-alt1" to "-alt3"): the orange of the
// default kit in blue, green and red.
int write_alternative_colours(void) {
    static const uint8_t orange[3] = {255, 110, 0};
    static const uint8_t colours[3][3] = {{30, 90, 220}, {40, 170, 60}, {210, 30, 40}};
    int ok = 1;
    for (int k = 0; k < 3; k++) {
        char body[40], head[40];
        snprintf(body, sizeof body, "rider_body-alt%d.png", k + 1);
        snprintf(head, sizeof head, "rider_head-alt%d.png", k + 1);
        ok = gen_write_atlas_recoloured(body, gear_cells,
                                        (int32_t)(sizeof gear_cells / sizeof gear_cells[0]), orange,
                                        colours[k]) &&
             ok;
        ok = gen_write_atlas_recoloured(head, helmet_cells,
                                        (int32_t)(sizeof helmet_cells / sizeof helmet_cells[0]),
                                        orange, colours[k]) &&
             ok;
    }
    return ok;
}

} // namespace

int gen_rider_models(void) {
    int ok = gen_write_atlas("rider_body.png", gear_cells,
                             (int32_t)(sizeof gear_cells / sizeof gear_cells[0]));
    ok = gen_write_atlas("rider_head.png", helmet_cells,
                         (int32_t)(sizeof helmet_cells / sizeof helmet_cells[0])) &&
         ok;
    Mesh body = body_mesh(), first_person = body_first_person_mesh();
    Mesh plate = rider_plate_mesh(), head = head_mesh();
    ok = write_alternative_colours() && ok;
    ok = gen_write_mesh("rider_body.hm", &body) && ok;
    ok = gen_write_mesh("rider_body_fp.hm", &first_person) && ok;
    ok = gen_write_mesh("rider_plate.hm", &plate) && ok;
    return gen_write_mesh("rider_head.hm", &head) && ok;
}
