// Crashes: the one crash start, the step's own crash test (too fast against the bike, too hard
// a jolt) and the crashed stage that keeps the rider near the bike and puts him back on.
#include <math.h>

#include "bike/bike_internal.h"

static Vec3 body_velocity(dBodyID body) {
    return v3_from_dreal(dBodyGetLinearVel(body));
}

static Vec3 body_position(dBodyID body) {
    return v3_from_dreal(dBodyGetPosition(body));
}

void bike_start_crash(Bike* bike) {
    dJointAttach(bike->joints[BIKE_RIDER_JOINT], 0, 0);
    // The feet leave from where they were, at the speed of the rider's body there.
    compute_rider_foot_targets(bike, bike->feet[0].position, NULL, bike->feet[1].position, NULL);
    dBodyID rider = bike->bodies[BIKE_RIDER];
    for (int foot = 0; foot < 2; foot++) {
        Vec3 at = v3_from(bike->feet[foot].position);
        v3_store(bike->feet[foot].velocity, body_point_velocity(rider, at));
    }
    int32_t entry = bike->crash_count;
    if (entry < 0) entry = 0;
    if (entry > 15) entry = 15;
    bike->crash_timer = 512 + crash_delay_table[entry];
    bike->crash_count += 1;
}

// How much the rider takes before he is thrown off: 1.5 normally, down to 1 for a moment after
// landing a long jump.
static float crash_tolerance(const Bike* bike, int32_t now) {
    if (bike->fall_start_tick > bike->land_tick) return 1.5f;
    const float dt = (float)bike_tick_length;
    float air = (float)(bike->land_tick - bike->fall_start_tick) * dt;
    float since_landing = (float)(now - bike->land_tick) * dt;
    float x = bike_clamp((air - 0.559f) * 7.9365087f, 0, 1);
    float y = bike_clamp((0.25f - since_landing) * 8, 0, 1);
    return 1.5f - 0.5f * x * y;
}

static int may_crash(const Bike* bike) {
    return bike->crash_timer <= 0 && bike->crash_immunity >= 0;
}

void bike_check_crash(Bike* bike) {
    if (bike->crash_timer != 0) return;
    int32_t now = race_state.current_tick;
    float f = crash_tolerance(bike, now);
    dBodyID rider = bike->bodies[BIKE_RIDER];
    Vec3 velocity = body_velocity(rider);

    Vec3 seat_velocity = body_point_velocity(bike->bodies[BIKE_FRAME], body_position(rider));
    float limit = 31 * f;
    if (v3_length_squared(v3_sub(velocity, seat_velocity)) > limit * limit && may_crash(bike))
        bike_start_crash(bike);

    // What the rider feels: his average acceleration over the last four ticks plus gravity.
    const float* old = bike->rider_velocity_ring[(now % 4 + 4) % 4];
    float rate = 0.25f / (float)bike_tick_length;
    Vec3 jolt = v3_add(v3_scale(v3_sub(velocity, v3_from(old)), rate), v3(0, 32, 0));
    limit = 1376 * f;
    if (v3_length_squared(jolt) > limit * limit && may_crash(bike)) bike_start_crash(bike);
}

// While the rider still tumbles: hands within arm's reach of the bars, hips near the bike for
// the first tick, and his body hitting his own bike.
static void hold_tumbling_rider(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    dBodyID rider = bike->bodies[BIKE_RIDER];
    dBodyID fork = bike->bodies[BIKE_FORK_UPPER];
    float reach = 0.875f * (d->upper_arm_length + d->forearm_length);
    tether_bodies(rider, d->shoulder_points[0], fork, d->grip_points[0], reach);
    tether_bodies(rider, d->shoulder_points[1], fork, d->grip_points[1], reach);
    if (bike->crash_timer > 511) {
        const float hip[3] = {0, d->hip_points[1][1], d->hip_points[1][2]};
        const float behind_bars[3] = {0, d->grip_points[1][1], d->grip_points[1][2] + 10};
        tether_bodies(rider, hip, fork, behind_bars, 8);
    }
    if (!bike->rider_shape) return;
    PartPose rider_pose;
    part_pose(rider, &rider_pose);
    CollisionShape* const parts[2] = {bike->frame_shape, bike->fork_upper_shape};
    dBodyID const bodies[2] = {bike->bodies[BIKE_FRAME], fork};
    for (int k = 0; k < 2; k++) {
        if (!parts[k]) continue;
        PartPose pose;
        part_pose(bodies[k], &pose);
        shape_collide_shape(parts[k], bodies[k], pose.position, pose.rotation, bike->rider_shape,
                            rider, rider_pose.position, rider_pose.rotation, SPHERE_JOINT);
    }
}

// The crash is over: the rider on the seat, facing as the bike does, joined to it again.
static void remount_rider(Bike* bike) {
    dBodyID frame = bike->bodies[BIKE_FRAME];
    dBodyID rider = bike->bodies[BIKE_RIDER];
    dVector3 seat;
    bike_seat_point(bike, seat);
    dBodySetPosition(rider, seat[0], seat[1], seat[2]);
    dBodySetRotation(rider, dBodyGetRotation(frame));
    dJointAttach(bike->joints[BIKE_RIDER_JOINT], rider, frame);
}

void bike_crashed_stage(Bike* bike) {
    Vec3 velocity = body_velocity(bike->bodies[BIKE_RIDER]);
    // The timer only runs once the rider has come to rest.
    if (v3_length_squared(velocity) >= 4)
        hold_tumbling_rider(bike);
    else
        bike->crash_timer -= 1;
    if (bike->crash_timer <= 511) bike_tether_crashed_rider(bike);
    if (bike->crash_timer == 0) remount_rider(bike);
}
