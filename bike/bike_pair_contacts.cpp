// Bike against bike: every part of one against every part of the other, the choice between
// joints and penalty forces, and the crash-immunity rules of who ran into whom.
#include <string.h>

#include "bike/bike_internal.h"

enum {
    FRONT_END_PARTS = 2 | 16, // front wheel and lower fork
    LISTED_BIKES = 160,       // one race's riders
};

static float frame_speed_squared(const Bike* bike) {
    return v3_length_squared(v3_from_dreal(dBodyGetLinearVel(bike->bodies[BIKE_FRAME])));
}

static void raise_immunity(Bike* bike, float at_least) {
    if (bike->crash_immunity < at_least) bike->crash_immunity = at_least;
}

// The rider behind ran into the one in front: the one behind may still crash later, the one in
// front keeps any immunity he has for a good while.
static void rear_end_rules(Bike* behind, float behind_speed, Bike* front, float front_speed) {
    if (bike_is_crashed(front) || front_speed < 25) return;
    if (behind_speed >= 100) raise_immunity(behind, 256);
    if (front->crash_immunity < 0 && front->crash_immunity > -640) front->crash_immunity = -640;
}

static void apply_immunity_rules(Bike* a, Bike* b, int32_t hit_a, int32_t hit_b) {
    float va = frame_speed_squared(a), vb = frame_speed_squared(b);
    if (hit_a & hit_b & FRONT_END_PARTS) {
        // Head on.
        if (va >= 100) raise_immunity(a, 192);
        if (vb >= 100) raise_immunity(b, 192);
    } else if (hit_a & FRONT_END_PARTS) {
        rear_end_rules(a, va, b, vb);
    } else if (hit_b & FRONT_END_PARTS) {
        rear_end_rules(b, vb, a, va);
    }
}

// 1 when a sphere around position may reach into the box.
static int sphere_reaches_box(const dReal* position, float radius, const ContactBox* box) {
    for (int i = 0; i < 3; i++) {
        float at = (float)position[i];
        if (!(at - radius <= box->high[i] && at + radius >= box->low[i])) return 0;
    }
    return 1;
}

// b_box holds every part of B: an A part whose bounding sphere misses it can touch nothing.
static int32_t collide_pair(Bike* a, Bike* b, const ContactBox* b_box, int32_t flag) {
    int32_t now = race_state.current_tick;
    // A rider's first bike contact of a tick makes joints; later ones in the same tick push with
    // forces, so a pile of bikes cannot stack joints on one body.
    int32_t mode = (a->last_bike_contact_tick == now || b->last_bike_contact_tick == now)
                       ? SPHERE_PENALTY
                       : SPHERE_BIKE_JOINT;
    struct APart {
        CollisionShape* shape;
        int32_t body;
        int32_t bit;
        int32_t flag;
    };
    const APart parts[7] = {
        {a->front_wheel_shape, BIKE_FRONT_WHEEL, 2, 0},
        {a->rear_wheel_shape, BIKE_REAR_WHEEL, 4, flag},
        {a->frame_shape, BIKE_FRAME, 1, flag},
        {a->fork_upper_shape, BIKE_FORK_UPPER, 8, 0},
        {a->fork_lower_shape, BIKE_FORK_LOWER, 16, 0},
        {a->swingarm_shape, BIKE_SWINGARM, 32, flag},
        {a->rider_shape, BIKE_RIDER, 64, flag},
    };
    int32_t hit_a = 0, hit_b = 0;
    for (const APart& part : parts) {
        if (!part.shape) continue;
        dBodyID body = a->bodies[part.body];
        if (!sphere_reaches_box(dBodyGetPosition(body), part.shape->bound_radius, b_box)) continue;
        PartPose pose;
        part_pose(body, &pose);
        int32_t hit = bike_collide_parts_with_shape(b, part.shape, body, pose.position,
                                                    pose.rotation, mode, part.flag);
        hit_b |= hit;
        if (hit) hit_a |= part.bit;
    }
    if (!hit_b) return 0;
    apply_immunity_rules(a, b, hit_a, hit_b);
    a->last_bike_contact_tick = now;
    b->last_bike_contact_tick = now;
    // The AI picks its lines afresh after being knocked about.
    memset(a->ai_section_lines, 0, sizeof a->ai_section_lines);
    memset(b->ai_section_lines, 0, sizeof b->ai_section_lines);
    return hit_b;
}

int32_t bike_collide_bike(Bike* a, Bike* b, int32_t flag) {
    ContactBox box_a, box_b;
    bike_contact_box(a, &box_a);
    bike_contact_box(b, &box_b);
    if (!contact_boxes_overlap(&box_a, &box_b)) return 0;
    return collide_pair(a, b, &box_b, flag);
}

void bike_collide_bike_list(Bike* const* bikes, int32_t count) {
    static ContactBox boxes[LISTED_BIKES];
    if (count > LISTED_BIKES) {
        for (int32_t i = 0; i < count; i++)
            for (int32_t j = i + 1; j < count; j++) bike_collide_bike(bikes[i], bikes[j], 0);
        return;
    }
    for (int32_t i = 0; i < count; i++) bike_contact_box(bikes[i], &boxes[i]);
    for (int32_t i = 0; i < count; i++)
        for (int32_t j = i + 1; j < count; j++)
            if (contact_boxes_overlap(&boxes[i], &boxes[j]))
                collide_pair(bikes[i], bikes[j], &boxes[j], 0);
}
