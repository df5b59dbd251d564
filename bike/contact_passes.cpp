// The contact passes of one bike before a physics step: its wheels and parts against the
// ground, and its parts against one placed shape; with the crashes those contacts cause.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

void part_pose(dBodyID body, PartPose* pose) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);
    for (int i = 0; i < 3; i++) {
        pose->position[i] = (float)p[i];
        for (int j = 0; j < 3; j++) pose->rotation[i * 3 + j] = (float)r[i * 4 + j];
    }
}

// 1 when the shape's bounding sphere lies above every ground height under it: none of its
// spheres can reach a ground triangle, so the per-sphere tests would all find nothing.
static int clear_of_ground(const CollisionShape* shape, const float position[3]) {
    const Heightfield* hf = current_terrain;
    float reach = shape->bound_radius;
    float lowest = position[1] - reach - 0.01f;
    if (!(lowest == lowest) || !hf->heights) return 0;
    TerrainCellRange cells;
    terrain_cell_range(hf, v3_from(position), reach, &cells);
    int32_t last = hf->grid_size - 1;
    // Indices beyond the grid read its border heights.
    int32_t x0 = cells.x0 < 0 ? 0 : cells.x0 > last ? last : cells.x0;
    int32_t x1 = cells.x1 < 0 ? 0 : cells.x1 > last ? last : cells.x1;
    int32_t z0 = cells.z0 < 0 ? 0 : cells.z0 > last ? last : cells.z0;
    int32_t z1 = cells.z1 < 0 ? 0 : cells.z1 > last ? last : cells.z1;
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > 64) return 0;
    for (int32_t z = z0; z <= z1; z++)
        for (int32_t x = x0; x <= x1; x++)
            if (!(hf->heights[z * hf->grid_size + x] < lowest)) return 0;
    return 1;
}

static int shape_on_terrain(CollisionShape* shape, dBodyID body) {
    if (!shape) return 0;
    PartPose pose;
    part_pose(body, &pose);
    if (clear_of_ground(shape, pose.position)) return 0;
    return shape_collide_terrain(shape, body, pose.position, pose.rotation, current_terrain);
}

int bike_collide_terrain(Bike* bike) {
    dBodyID* body = bike->bodies;
    float scale = 1;
    if (bike->mode_flags & MODE_ARCADE) {
        // Arcade bikes slide more the further they lean.
        float lean = body_lean_angle(body[BIKE_FRAME]);
        scale = 1 - 0.375f * bike_clamp(4 * fabsf(lean) / (float)M_PI, 0, 1);
    }
    int first = wheel_ground_contact(current_terrain, &bike->front_contact, scale);
    first |= wheel_ground_contact(current_terrain, &bike->rear_contact, scale);
    first |= shape_on_terrain(bike->frame_shape, body[BIKE_FRAME]);

    int second = shape_on_terrain(bike->fork_upper_shape, body[BIKE_FORK_UPPER]);
    second |= shape_on_terrain(bike->fork_lower_shape, body[BIKE_FORK_LOWER]);
    second |= shape_on_terrain(bike->swingarm_shape, body[BIKE_SWINGARM]);
    if (shape_on_terrain(bike->rider_shape, body[BIKE_RIDER])) {
        second |= 1;
        // The rider landing on his head or back while still moving comes off.
        const dReal* r = dBodyGetRotation(body[BIKE_RIDER]);
        Vec3 velocity = v3_from_dreal(dBodyGetLinearVel(body[BIKE_RIDER]));
        if ((float)r[5] < 0 && v3_length_squared(velocity) > 25 && !bike_is_crashed(bike) &&
            bike->crash_immunity >= 0)
            bike_start_crash(bike);
    }
    // Forks, swingarm or rider on the ground: the flaggers wave.
    if (second && bike->trouble == 0) bike->trouble = 1;
    return first | second;
}

int bike_collide_nothing(void) {
    return 0;
}

// One part of the bike against the shape; the part's rotation is only read when the two are
// within reach (the same test the shape pair makes first).
static int part_against_shape(CollisionShape* part, dBodyID part_body, CollisionShape* shape,
                              dBodyID body, const float position[3], const float rotation[9],
                              int32_t mode) {
    if (!part || !shape) return 0;
    const dReal* p = dBodyGetPosition(part_body);
    Vec3 at = v3((float)p[0], (float)p[1], (float)p[2]);
    Vec3 apart = v3_sub(v3_from(position), at);
    float reach = part->bound_radius + shape->bound_radius;
    if (!(v3_length_squared(apart) < reach * reach)) return 0;
    PartPose pose;
    part_pose(part_body, &pose);
    return shape_collide_shape(part, part_body, pose.position, pose.rotation, shape, body, position,
                               rotation, mode);
}

int32_t bike_collide_parts_with_shape(Bike* bike, CollisionShape* shape, dBodyID body,
                                      const float position[3], const float rotation[9],
                                      int32_t mode, int32_t flag) {
    // With the flag the front end only reports: no joints, no forces.
    int32_t front_mode = flag ? SPHERE_REPORT : mode;
    dBodyID* part = bike->bodies;
    int32_t hit = 0;
    if (shape_collide_wheel(shape, body, position, rotation, &bike->front_contact, front_mode))
        hit |= 2;
    if (shape_collide_wheel(shape, body, position, rotation, &bike->rear_contact, mode)) hit |= 4;
    if (part_against_shape(bike->frame_shape, part[BIKE_FRAME], shape, body, position, rotation,
                           mode))
        hit |= 1;
    if (part_against_shape(bike->fork_upper_shape, part[BIKE_FORK_UPPER], shape, body, position,
                           rotation, front_mode))
        hit |= 8;
    if (part_against_shape(bike->fork_lower_shape, part[BIKE_FORK_LOWER], shape, body, position,
                           rotation, front_mode))
        hit |= 16;
    if (part_against_shape(bike->swingarm_shape, part[BIKE_SWINGARM], shape, body, position,
                           rotation, mode))
        hit |= 32;
    if (part_against_shape(bike->rider_shape, part[BIKE_RIDER], shape, body, position, rotation,
                           mode))
        hit |= 64;
    return hit;
}

int32_t bike_collide_placed_shape(Bike* bike, CollisionShape* shape, dBodyID body,
                                  const float position[3], const float rotation[9]) {
    int32_t hit =
        bike_collide_parts_with_shape(bike, shape, body, position, rotation, SPHERE_JOINT, 0);
    if ((hit & 64) && bike->crash_timer == 0) {
        // Running into the object faster than 20 ft/s throws the rider off.
        Vec3 v = v3_from_dreal(dBodyGetLinearVel(bike->bodies[BIKE_RIDER]));
        if (body) v = v3_sub(v, v3_from_dreal(dBodyGetLinearVel(body)));
        if (v3_length_squared(v) > 400 && bike->crash_immunity >= 0) bike_start_crash(bike);
    }
    return hit;
}

void bike_contact_box(const Bike* bike, ContactBox* box) {
    CollisionShape* const shapes[BIKE_BODY_COUNT] = {
        bike->frame_shape,      bike->front_wheel_shape, bike->rear_wheel_shape,
        bike->fork_upper_shape, bike->fork_lower_shape,  bike->swingarm_shape,
        bike->rider_shape,
    };
    // A little room for the rounding of the tests' own float arithmetic.
    const float margin = 0.25f;
    for (int i = 0; i < 3; i++) {
        box->low[i] = INFINITY;
        box->high[i] = -INFINITY;
    }
    for (int32_t k = 0; k < BIKE_BODY_COUNT + 2; k++) {
        dBodyID body;
        float reach;
        if (k < BIKE_BODY_COUNT) {
            if (!shapes[k]) continue;
            body = bike->bodies[k];
            reach = shapes[k]->bound_radius;
        } else {
            // The wheels also meet shapes as tori.
            const WheelContact* wheel =
                k == BIKE_BODY_COUNT ? &bike->front_contact : &bike->rear_contact;
            body = wheel->body;
            reach = wheel->ring_radius + wheel->tube_radius;
        }
        const dReal* p = dBodyGetPosition(body);
        for (int i = 0; i < 3; i++) {
            float at = (float)p[i];
            box->low[i] = fminf(box->low[i], at - reach - margin);
            box->high[i] = fmaxf(box->high[i], at + reach + margin);
        }
    }
}
