// The rider's feet: two points, not bodies. Riding, they sit on the pegs or, while dabbing, on
// the ground beside the bike; crashed, they are loose points that fall, land and stay within
// leg's length of the hips.
#include <math.h>

#include "bike/bike_internal.h"
#include "terrain/terrain.h"

static Vec3 body_world_point(dBodyID body, Vec3 local) {
    dVector3 world;
    dBodyGetRelPointPos(body, local.x, local.y, local.z, world);
    return v3_from_dreal(world);
}

static float clamp_unit(float value) {
    return bike_clamp(value, 0, 1);
}

void compute_rider_foot_targets(const Bike* bike, float left[3], float* left_weight, float right[3],
                                float* right_weight) {
    const BikeDefinition* d = &bike->definition;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    Vec3 peg_left = v3_from(d->peg_points[0]);
    Vec3 peg_right = v3_from(d->peg_points[1]);
    // In the last 128 ticks of a crash the legs spread, rise and swing toward the pegs.
    if (bike->crash_timer >= 1) {
        float w = (float)(bike->crash_timer < 128 ? bike->crash_timer : 128);
        float a = 0.5f * clamp_unit(2 * w / 128 - 1);
        float b = clamp_unit(2 * w / 128);
        float c = clamp_unit(w / 128 * 4 / 3);
        peg_left = v3_add(peg_left, v3(-a, 1.75f * b, c));
        peg_right = v3_add(peg_right, v3(a, 1.75f * b, c));
    }
    Vec3 target[2] = {body_world_point(frame, peg_left), body_world_point(frame, peg_right)};
    float weight[2] = {0, 0};

    if (bike->dab_blend != 0 && bike->crash_timer < 128) {
        dBodyID rider = bike->bodies[BIKE_RIDER];
        Vec3 hip_left = body_world_point(rider, v3_from(d->hip_points[0]));
        Vec3 hip_right = body_world_point(rider, v3_from(d->hip_points[1]));
        Vec3 spacing = v3(hip_right.x - hip_left.x, 0, hip_right.z - hip_left.z);
        const dReal* r = dBodyGetRotation(frame);
        Vec3 rearward = v3((float)r[2], (float)r[6], (float)r[10]);
        Vec3 velocity = v3_from_dreal(dBodyGetLinearVel(frame));
        float g = clamp_unit(-v3_dot(rearward, velocity) / bike_dab_speed);
        float lean = body_lean_angle(frame);
        float e = clamp_unit(fabsf(lean) * 4 / (float)M_PI);
        // Forward of the hip when rolling, behind it when standing still.
        float k = (1.25f * g - 0.25f) * e * 2.5f;
        Vec3 offset = v3(-rearward.x * k, 0, -rearward.z * k);
        const Vec3 hips[2] = {hip_left, hip_right};
        // Outward by half the hip spacing upright, right under the hip at pi/4 of lean.
        const float outward[2] = {0.5f * e - 0.5f, 0.5f - 0.5f * e};
        const int down[2] = {lean > -0.1f, lean < 0.1f};
        for (int foot = 0; foot < 2; foot++) {
            if (!down[foot]) continue;
            Vec3 p = v3_add(v3_add(hips[foot], v3_scale(spacing, outward[foot])), offset);
            p.y = physics_terrain_height(current_terrain, p.x, p.z) + 0.125f;
            weight[foot] = bike->dab_blend;
            target[foot] = v3_add(target[foot], v3_scale(v3_sub(p, target[foot]), weight[foot]));
        }
    }

    if (bike->crash_timer > 0) {
        // The loose feet themselves until 64 ticks before the remount, then back to the pegs.
        float q = bike_clamp((float)(2 * bike->crash_timer - 128), 1, 128) / 128;
        for (int foot = 0; foot < 2; foot++) {
            Vec3 loose = v3_from(bike->feet[foot].position);
            target[foot] = v3_add(target[foot], v3_scale(v3_sub(loose, target[foot]), q));
            weight[foot] = 1;
        }
    }

    v3_store(left, target[0]);
    v3_store(right, target[1]);
    if (left_weight) *left_weight = weight[0];
    if (right_weight) *right_weight = weight[1];
}

// The component of velocity along unit n replaced by that of the body's material at point.
static void match_velocity_along(dBodyID body, Vec3 point, Vec3 n, float velocity[3]) {
    Vec3 v = v3_from(velocity);
    Vec3 body_velocity = body_point_velocity(body, point);
    v = v3_add(v3_sub(v, v3_scale(n, v3_dot(n, v))), v3_scale(n, v3_dot(n, body_velocity)));
    v3_store(velocity, v);
}

void constrain_foot_distance(dBodyID body, const float anchor[3], float distance, float foot[3],
                             float velocity[3]) {
    Vec3 a = v3_from(anchor);
    Vec3 d = v3_sub(v3_from(foot), a);
    float length = v3_length(d);
    // A foot on the anchor itself has no direction to be pushed along.
    if (length < distance || !(length > 0)) return;
    Vec3 n = v3_scale(d, 1.0f / length);
    v3_store(foot, v3_add(a, v3_scale(n, distance)));
    match_velocity_along(body, a, n, velocity);
}

void constrain_foot_plane(dBodyID body, const float point[3], const float normal[3], float foot[3],
                          float velocity[3]) {
    Vec3 n = v3_from(normal);
    Vec3 f = v3_from(foot);
    float r = v3_dot(n, v3_sub(f, v3_from(point)));
    if (r >= 0 || r != r) return;
    f = v3_sub(f, v3_scale(n, r));
    v3_store(foot, f);
    match_velocity_along(body, f, n, velocity);
}

void bike_update_feet(Bike* bike) {
    const float dt = (float)bike_tick_length;
    bike->dab_blend -= 4 * dt;
    if (bike->dab_blend < 0) bike->dab_blend = 0;
    dBodyID rider = bike->bodies[BIKE_RIDER];

    if (bike->crash_timer <= 0) {
        compute_rider_foot_targets(bike, bike->feet[0].position, NULL, bike->feet[1].position,
                                   NULL);
        for (int foot = 0; foot < 2; foot++) {
            Vec3 at = v3_from(bike->feet[foot].position);
            v3_store(bike->feet[foot].velocity, body_point_velocity(rider, at));
        }
        return;
    }

    const BikeDefinition* d = &bike->definition;
    float leg = d->thigh_length + d->shin_length;
    dVector3 down;
    dBodyVectorToWorld(rider, 0, -1, 0, down);
    Vec3 n = v3_from_dreal(down);
    Vec3 hip_left = body_world_point(rider, v3_from(d->hip_points[0]));
    float plane_point[3];
    v3_store(plane_point, v3_add(hip_left, n));
    float plane_normal[3];
    v3_store(plane_normal, n);

    for (int foot = 0; foot < 2; foot++) {
        float* p = bike->feet[foot].position;
        float* v = bike->feet[foot].velocity;
        for (int i = 0; i < 3; i++) p[i] += v[i] * dt;
        v[1] -= 32 * dt;
        float ground = physics_terrain_height(current_terrain, p[0], p[2]) + 0.25f;
        if (p[1] < ground) {
            p[1] = ground;
            v[0] = v[1] = v[2] = 0;
        }
        for (int i = 0; i < 3; i++) v[i] *= 0.9375f;
        float hip[3];
        v3_store(hip, body_world_point(rider, v3_from(d->hip_points[foot])));
        constrain_foot_distance(rider, hip, leg, p, v);
        constrain_foot_plane(rider, plane_point, plane_normal, p, v);
    }
}
