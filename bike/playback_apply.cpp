// A played-back rider each tick: while its bike sleeps it is placed exactly on the record of the
// tick, moving with the velocities the two history records around it imply; while it is awake
// after a collision it is simulated and pulled back toward the record.
#include "bike/bike_internal.h"
#include "terrain/terrain.h"

namespace {

struct BodyPoses {
    double position[BIKE_BODY_COUNT][3];
    double quaternion[BIKE_BODY_COUNT][4];
};

void keep_poses(const Bike* bike, BodyPoses* out) {
    for (int32_t b = 0; b < BIKE_BODY_COUNT; b++) {
        const dReal* p = dBodyGetPosition(bike->bodies[b]);
        const dReal* q = dBodyGetQuaternion(bike->bodies[b]);
        for (int32_t i = 0; i < 3; i++) out->position[b][i] = p[i];
        for (int32_t i = 0; i < 4; i++) out->quaternion[b][i] = q[i];
    }
}

// Every body moves from its kept pose to its present one over ticks physics ticks.
void set_velocities_since(Bike* bike, const BodyPoses* kept, int32_t ticks) {
    BodyPoses now;
    keep_poses(bike, &now);
    double time = ticks * bike_tick_length;
    for (int32_t b = 0; b < BIKE_BODY_COUNT; b++) {
        const double* p = now.position[b];
        const double* k = kept->position[b];
        dBodySetLinearVel(bike->bodies[b], (p[0] - k[0]) / time, (p[1] - k[1]) / time,
                          (p[2] - k[2]) / time);
        float spin[3];
        angular_velocity_between(spin, kept->quaternion[b], now.quaternion[b]);
        dBodySetAngularVel(bike->bodies[b], spin[0] / ticks, spin[1] / ticks, spin[2] / ticks);
    }
}

// A record placed a little low (terrain changed since, quantisation) must not leave the rear
// tyre's low point inside the ground.
void lift_out_of_ground(Bike* bike) {
    const Heightfield* hf = current_terrain;
    if (!hf || !hf->heights) return;
    dVector3 down;
    dBodyVectorToWorld(bike->bodies[BIKE_FRAME], 0, -bike->rear_contact.ring_radius, 0, down);
    const dReal* wheel = dBodyGetPosition(bike->bodies[BIKE_REAR_WHEEL]);
    float x = (float)(wheel[0] + down[0]), y = (float)(wheel[1] + down[1]);
    float z = (float)(wheel[2] + down[2]);
    float ground = physics_terrain_height(hf, x, z);
    if (!(ground > y)) return;
    bike_move(bike, 0, (double)ground - y, 0);
}

} // namespace

void bike_apply_packed_state(Bike* bike, const PackedRiderState* target,
                             const PackedRiderState* earlier, const PackedRiderState* later,
                             int32_t ticks_between, int32_t version) {
    int32_t ticks = ticks_between < 2 ? 1 : ticks_between;
    if (bike->wake_level > 0.25f) {
        bike_drive_toward_state(bike, target, earlier, later, ticks);
        return;
    }
    int32_t crash_timer_before = bike->crash_timer;
    BodyPoses kept;
    bike_unpack_state(bike, earlier, version);
    keep_poses(bike, &kept);
    bike_unpack_state(bike, later, version);
    set_velocities_since(bike, &kept, ticks);

    bike_unpack_state(bike, target, version);
    lift_out_of_ground(bike);
    if (crash_timer_before == 0 && bike->crash_timer > 0) bike_place_feet_for_crash(bike);
    DecodedRiderState shown;
    packed_state_decode(bike, target, version, &shown);
    if (drive_shows_crash(shown.drive) || (shown.drive & DRIVE_DAB_BIT)) {
        float blend = (float)(bike->dab_blend + 8 * bike_tick_length);
        bike->dab_blend = blend > 1 ? 1 : blend;
    }
}
