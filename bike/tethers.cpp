// Tethers: slack ropes between two bodies made of one soft contact joint each, and the pull of a
// resting crashed rider back onto his seat.
#include <math.h>

#include "bike/bike_internal.h"

void tether_bodies(dBodyID a, const float point_a[3], dBodyID b, const float point_b[3],
                   float distance) {
    dVector3 world_a, world_b;
    dBodyGetRelPointPos(a, point_a[0], point_a[1], point_a[2], world_a);
    dBodyGetRelPointPos(b, point_b[0], point_b[1], point_b[2], world_b);
    Vec3 pa = v3_from_dreal(world_a);
    Vec3 d = v3_sub(v3_from_dreal(world_b), pa);
    float squared = v3_length_squared(d);
    if (!(squared > distance * distance)) return;
    float position[3], normal[3];
    v3_store(position, pa);
    // The separation itself is the normal: the library scales the pull with its length.
    v3_store(normal, d);
    contact_joint_add(a, b, CONTACT_MODE_SOFT, position, normal, sqrtf(squared) - distance, 0, 5000,
                      500, NULL, NULL);
}

void bike_tether_crashed_rider(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    dBodyID frame = bike->bodies[BIKE_FRAME];
    dBodyID rider = bike->bodies[BIKE_RIDER];
    // 5 ft of slack at 512 ticks, none from 128 on.
    float slack = 5 * bike_clamp((float)(bike->crash_timer - 128) / 384, 0, 1);
    float seat[3];
    bike_seat_offset(bike, seat);
    // The centre onto the seat; two far points turn him upright and facing forward.
    static const float offsets[3][3] = {{0, 0, 0}, {-5, 10, 0}, {5, 10, 0}};
    for (int k = 0; k < 3; k++) {
        float on_frame[3];
        for (int i = 0; i < 3; i++) on_frame[i] = seat[i] + offsets[k][i];
        tether_bodies(frame, on_frame, rider, offsets[k], slack);
    }
    if (bike->crash_timer > 319) return;

    // The foot on the upper side climbs toward its peg.
    int foot = body_lean_angle(frame) >= 0 ? 1 : 0;
    const float* peg = d->peg_points[foot];
    dVector3 target;
    dBodyGetRelPointPos(frame, peg[0], peg[1] + 3, peg[2] + 1, target);
    Vec3 offset = v3_sub(v3_from_dreal(target), v3_from(bike->feet[foot].position));
    if (v3_length_squared(offset) == 0) return;
    Vec3 w = v3_scale(offset, 32);
    float length = v3_length(w);
    if (length > 1) w = v3_scale(w, 1 / length);
    v3_store(bike->feet[foot].velocity, v3_scale(w, 4));
}
