// Contacts of collision shapes: sphere against triangle, sphere against sphere, shape against
// shape and shape against a wheel's tube. Each sphere pair becomes a contact joint, a pair of
// clamped spring-damper forces, or only a report, as the caller asks.
#include <string.h>

#include "bike/bike_internal.h"

float sphere_triangle_depth(Vec3* point, Vec3* normal, Vec3 centre, float radius,
                            const Vec3 triangle[3]) {
    Vec3 n_raw = v3_cross(v3_sub(triangle[1], triangle[0]), v3_sub(triangle[2], triangle[0]));
    if (v3_length_squared(n_raw) == 0) return 0; // a degenerate triangle touches nothing
    Vec3 edges[3], outward[3];
    int over = 1;
    for (int i = 0; i < 3; i++) {
        edges[i] = v3_sub(triangle[(i + 1) % 3], triangle[i]);
        outward[i] = v3_cross(edges[i], n_raw);
        if (v3_dot(v3_sub(centre, triangle[i]), outward[i]) > 0) over = 0;
    }
    if (over) {
        Vec3 n = v3_scale(n_raw, 1.0f / v3_length(n_raw));
        float depth = radius - v3_dot(v3_sub(centre, triangle[0]), n);
        if (depth > 2 * radius) {
            // The centre is more than a radius under the plane: only a sphere inside the
            // triangle's vertical prism is pushed straight up.
            Vec3 up = v3(0, 1, 0);
            for (int i = 0; i < 3; i++)
                if (v3_dot(v3_sub(centre, triangle[i]), v3_cross(edges[i], up)) > 0) return 0;
            *point = v3_sub(centre, v3_scale(n, radius));
            *normal = up;
            return depth;
        }
        *point = v3_sub(centre, v3_scale(n, radius));
        *normal = n;
        return depth;
    }
    // Beside the triangle: the first edge whose span holds the centre's projection.
    for (int i = 0; i < 3; i++) {
        Vec3 offset = v3_sub(centre, triangle[i]);
        float t = v3_dot(offset, edges[i]) / v3_length_squared(edges[i]);
        if (t < 0 || t > 1) continue;
        Vec3 away = v3_sub(offset, v3_scale(edges[i], t));
        float distance = v3_length(away);
        Vec3 n = distance > 0 ? v3_scale(away, 1.0f / distance) : v3(0, 1, 0);
        *point = v3_sub(centre, v3_scale(n, radius));
        *normal = n;
        return radius - distance;
    }
    int nearest = 0;
    float best = v3_length_squared(v3_sub(centre, triangle[0]));
    for (int i = 1; i < 3; i++) {
        float distance_squared = v3_length_squared(v3_sub(centre, triangle[i]));
        if (distance_squared < best) {
            best = distance_squared;
            nearest = i;
        }
    }
    Vec3 away = v3_sub(centre, triangle[nearest]);
    float distance = v3_length(away);
    Vec3 n = distance > 0 ? v3_scale(away, 1.0f / distance) : v3(0, 1, 0);
    *point = v3_sub(centre, v3_scale(n, radius));
    *normal = n;
    return radius - distance;
}

void shape_place(CollisionShape* shape, const float position[3], const float rotation[9]) {
    if (shape->placed && memcmp(shape->placed_pose, position, 3 * sizeof(float)) == 0 &&
        memcmp(shape->placed_pose + 3, rotation, 9 * sizeof(float)) == 0)
        return;
    memcpy(shape->placed_pose, position, 3 * sizeof(float));
    memcpy(shape->placed_pose + 3, rotation, 9 * sizeof(float));
    shape->placed = 1;
    // Body-frame centres always come from the cached shape; the instance only holds world ones.
    const ShapeSphere* source = shape->master ? shape->master->spheres : shape->spheres;
    for (int32_t i = 0; i < shape->sphere_count; i++) {
        const float* c = source[i].centre;
        float world[3];
        for (int row = 0; row < 3; row++)
            world[row] = rotation[row * 3] * c[0] + rotation[row * 3 + 1] * c[1] +
                         rotation[row * 3 + 2] * c[2] + position[row];
        shape->spheres[i].centre[0] = world[0];
        shape->spheres[i].centre[1] = world[1];
        shape->spheres[i].centre[2] = world[2];
    }
}

// The part of the pair's friction that two bikes' parts keep against each other.
static const float BIKE_PAIR_GRIP = 0.3f;

static float min_float(float a, float b) {
    return a < b ? a : b;
}

int sphere_collide_sphere(const ShapeSphere* a, dBodyID body_a, const ShapeSphere* b,
                          dBodyID body_b, int mode, WheelContact* record) {
    Vec3 centre_a = v3_from(a->centre);
    Vec3 d = v3_sub(v3_from(b->centre), centre_a);
    float reach = a->radius + b->radius;
    if (v3_length_squared(d) >= reach * reach) return 0;
    if (!body_a && !body_b) return 1;
    float distance = v3_length(d);
    float depth = reach - distance;
    Vec3 n, point;
    if (distance > 0) {
        n = v3_scale(d, 1.0f / distance);
        point = v3_add(centre_a, v3_scale(d, (a->radius - depth / 2) / distance));
    } else {
        // Coincident centres have no line between them: push B straight up.
        n = v3(0, 1, 0);
        point = v3_add(centre_a, v3_scale(n, a->radius - depth / 2));
    }
    if (record) {
        v3_store(record->point, point);
        v3_store(record->point_velocity, body_point_velocity(body_a, point));
        v3_store(record->normal, n);
        record->depth = depth;
        for (int i = 0; i < 3; i++) {
            record->feedback.f1[i] = 0;
            record->feedback.t1[i] = 0;
            record->feedback.f2[i] = 0;
            record->feedback.t2[i] = 0;
        }
    }
    if (mode == SPHERE_REPORT) return 1;
    float kp = min_float(a->spring, b->spring);
    float kd = min_float(a->damping, b->damping);
    float mu = min_float(a->friction, b->friction);
    if (mode == SPHERE_JOINT || mode == SPHERE_BIKE_JOINT) {
        // At full grip a wheel wedged between another bike's frame and swingarm held the two
        // together: the one that rode off towed the other along, brakes on, for half a minute.
        if (mode == SPHERE_BIKE_JOINT) mu *= BIKE_PAIR_GRIP;
        float p[3], normal[3];
        v3_store(p, point);
        v3_store(normal, n);
        contact_joint_add(body_b, body_a, CONTACT_MODE_FRICTION, p, normal, depth, mu, kp, kd, NULL,
                          NULL);
        return 1;
    }
    float u =
        v3_dot(v3_sub(body_point_velocity(body_a, point), body_point_velocity(body_b, point)), n);
    float force = kd * u + kp * depth;
    if (force < -1000) force = -1000;
    if (force > 1000) force = 1000;
    Vec3 push = v3_scale(n, force);
    if (body_b && dBodyIsEnabled(body_b))
        dBodyAddForceAtPos(body_b, push.x, push.y, push.z, point.x, point.y, point.z);
    if (body_a && dBodyIsEnabled(body_a))
        dBodyAddForceAtPos(body_a, -push.x, -push.y, -push.z, point.x, point.y, point.z);
    return 1;
}

int shape_collide_shape(CollisionShape* a, dBodyID body_a, const float position_a[3],
                        const float rotation_a[9], CollisionShape* b, dBodyID body_b,
                        const float position_b[3], const float rotation_b[9], int mode) {
    if (!a || !b) return 0;
    Vec3 apart = v3_sub(v3_from(position_b), v3_from(position_a));
    float reach = a->bound_radius + b->bound_radius;
    if (!(v3_length_squared(apart) < reach * reach)) return 0;
    shape_place(a, position_a, rotation_a);
    shape_place(b, position_b, rotation_b);
    int hit = 0;
    Vec3 centre_b = v3_from(position_b);
    for (int32_t i = 0; i < a->sphere_count; i++) {
        // Every sphere of b lies within its bounding sphere: a sphere of a beyond it meets none
        // (the margin covers the rounding of the pair tests).
        float beyond = a->spheres[i].radius + b->bound_radius + 0.01f;
        if (v3_length_squared(v3_sub(v3_from(a->spheres[i].centre), centre_b)) > beyond * beyond)
            continue;
        for (int32_t j = 0; j < b->sphere_count; j++)
            hit |=
                sphere_collide_sphere(&a->spheres[i], body_a, &b->spheres[j], body_b, mode, NULL);
    }
    return hit;
}

int shape_collide_wheel(CollisionShape* shape, dBodyID body, const float position[3],
                        const float rotation[9], WheelContact* wheel, int mode) {
    if (!shape) return 0;
    Vec3 centre = v3_from_dreal(dBodyGetPosition(wheel->body));
    float reach = wheel->ring_radius + wheel->tube_radius + shape->bound_radius;
    if (!(v3_length_squared(v3_sub(centre, v3_from(position))) < reach * reach)) return 0;
    Vec3 axle = wheel_world_axle(wheel, centre);
    shape_place(shape, position, rotation);
    // The tube stands in as one sphere at the ring point nearest each shape sphere; its values
    // are the upper limits of the pair's minima, so a shape can only soften the wheel.
    ShapeSphere tube = {{0, 0, 0}, wheel->tube_radius, 1.0f, 25000, 2500};
    int hit = 0;
    WheelContact deepest = WheelContact();
    for (int32_t i = 0; i < shape->sphere_count; i++) {
        Vec3 at = nearest_point_on_circle(centre, axle, wheel->ring_radius,
                                          v3_from(shape->spheres[i].centre));
        v3_store(tube.centre, at);
        WheelContact local = WheelContact();
        if (!sphere_collide_sphere(&tube, wheel->body, &shape->spheres[i], body, mode, &local))
            continue;
        hit = 1;
        if (local.depth > deepest.depth) deepest = local;
    }
    if (deepest.depth > 0 && wheel->depth == 0) {
        for (int i = 0; i < 3; i++) {
            wheel->point[i] = deepest.point[i];
            wheel->point_velocity[i] = deepest.point_velocity[i];
            wheel->normal[i] = deepest.normal[i];
        }
        wheel->depth = deepest.depth;
        wheel->feedback = deepest.feedback;
    }
    return hit;
}

struct SphereBody {
    Vec3 centre;
    float radius;
};

static float sphere_triangle_test(const void* body, const Vec3 triangle[3], Vec3* point,
                                  Vec3* normal) {
    const SphereBody* sphere = (const SphereBody*)body;
    // Ground triangles face up, so one wholly below the sphere's lowest point is out of its
    // reach: the test could only find a depth below 0. The margin covers its rounding.
    float top = triangle[0].y > triangle[1].y ? triangle[0].y : triangle[1].y;
    if (triangle[2].y > top) top = triangle[2].y;
    if (top < sphere->centre.y - sphere->radius - 0.01f) return 0;
    return sphere_triangle_depth(point, normal, sphere->centre, sphere->radius, triangle);
}

int sphere_terrain_deepest_contact(const Heightfield* hf, const float centre[3], float radius,
                                   float point[3], float normal[3], float* depth) {
    SphereBody sphere = {v3_from(centre), radius};
    TerrainCellRange cells;
    terrain_cell_range(hf, sphere.centre, radius, &cells);
    Vec3 p, n;
    float best = terrain_deepest_triangle(hf, &cells, sphere_triangle_test, &sphere, &p, &n);
    if (!(best > 0)) return 0;
    v3_store(point, p);
    v3_store(normal, terrain_contact_normal(n));
    *depth = best;
    return 1;
}

int shape_collide_terrain(CollisionShape* shape, dBodyID body, const float position[3],
                          const float rotation[9], const Heightfield* hf) {
    if (!shape) return 0;
    shape_place(shape, position, rotation);
    int hit = 0;
    for (int32_t i = 0; i < shape->sphere_count; i++) {
        const ShapeSphere* sphere = &shape->spheres[i];
        float point[3], normal[3], depth;
        if (!sphere_terrain_deepest_contact(hf, sphere->centre, sphere->radius, point, normal,
                                            &depth))
            continue;
        hit = 1;
        // Ground contacts of parts take a fixed softness, not the sphere's own.
        if (body)
            contact_joint_add(body, 0, CONTACT_MODE_FRICTION, point, normal, depth,
                              sphere->friction, 2500, 250, NULL, NULL);
    }
    return hit;
}
