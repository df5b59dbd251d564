// The starting gates: raised until the start, then falling with gravity unless a rider is in
// the way of the fall, and the contacts of played-back riders with them.
#include <math.h>

#include "race/race_internal.h"

float gate_arm[MAX_STARTING_SPOTS];
float gate_arm_speed[MAX_STARTING_SPOTS];

// The angle of a raised arm about the gate's hinge.
static const double ARM_ANGLE = 0.5890486225480862;

// The statue of spot i, NULL when the spot has none.
static Statue* spot_statue(int32_t i) {
    int32_t index = starting_spots[i].gate_statue;
    return index >= 0 && index < statue_list.count ? statue_at(index) : NULL;
}

int gates_still_moving(int32_t start_tick) {
    return (double)start_tick * RACE_TICK_LENGTH + 10.0 >=
           (double)race_state.current_tick * RACE_TICK_LENGTH;
}

void collide_with_starting_gates(Bike* bike) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int32_t i = 0; i < starting_spot_count; i++) {
        Statue* statue = spot_statue(i);
        if (!statue || !statue->shape) continue;
        float position[3] = {statue->x, statue->y, statue->z};
        const float* rotation = statue->scale_code != 0.0f ? identity : statue->rotation;
        if (bike_collide_placed_shape(bike, statue->shape, NULL, position, rotation))
            statue->last_touched = race_state.current_tick;
    }
}

// The statue leans with the ground and, about its own x axis, by the arm's angle.
static void tilt_gate(Statue* statue, float arm) {
    float ground[9];
    race_ground_frame(ground, statue->x, statue->z, statue->heading);
    double angle = (double)arm * ARM_ANGLE;
    float c = (float)cos(angle), s = (float)sin(angle);
    const float tilt[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int r = 0; r < 3; r++)
        for (int col = 0; col < 3; col++) {
            float sum = 0.0f;
            for (int k = 0; k < 3; k++) sum += ground[r * 3 + k] * tilt[k * 3 + col];
            statue->rotation[r * 3 + col] = sum;
        }
}

// Whether a rider lies under the gate: his frame, forks, swingarm or body between the gate
// and the ground it falls onto, within its reach. A wheel does not hold the gate up: one
// rolled against it (a rider holding the throttle from before the drop) is pushed over its
// falling edge, and the gate goes down under it.
static int rider_under_gate(const Statue* statue, float arm) {
    if (!statue->shape) return 0;
    float ground[9];
    race_ground_frame(ground, statue->x, statue->z, statue->heading);
    float reach = shape_get_bound_radius(statue->shape);
    double raised = (double)arm * ARM_ANGLE;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        const Bike* bike = slot_bike[slot];
        if (!bike) continue;
        for (int32_t b = 0; b < BIKE_BODY_COUNT; b++) {
            if (b == BIKE_FRONT_WHEEL || b == BIKE_REAR_WHEEL) continue;
            const dReal* p = dBodyGetPosition(bike->bodies[b]);
            float d[3] = {(float)p[0] - statue->x, (float)p[1] - statue->y,
                          (float)p[2] - statue->z};
            // In the gate's own frame before its tilt: y up, z the way it falls.
            float y = ground[1] * d[0] + ground[4] * d[1] + ground[7] * d[2];
            float z = ground[2] * d[0] + ground[5] * d[1] + ground[8] * d[2];
            if (z <= 0.0f || y * y + z * z > reach * reach) continue;
            if (atan2((double)y, (double)z) < raised) return 1;
        }
    }
    return 0;
}

// One tick of an arm's fall under gravity, the speed capped once it has moved the arm.
static void drop_gate_arm(int32_t i) {
    const float dt = (float)RACE_TICK_LENGTH;
    gate_arm_speed[i] += 32.0f * dt;
    gate_arm[i] -= dt * gate_arm_speed[i];
    if (gate_arm[i] < 0.0f) gate_arm[i] = 0.0f;
    if (gate_arm_speed[i] > 8.0f) gate_arm_speed[i] = 8.0f;
}

void update_starting_gates(void) {
    int32_t t0 = race_state.start_tick;
    if (race_is_spectating()) t0 += 127;
    int32_t tick = race_state.current_tick;
    if (!gates_still_moving(t0)) {
        // A gate a rider still leans on when the gates come to rest would stand for the rest of
        // the race and shut him in: it falls now and no touch holds it any more.
        for (int32_t i = 0; i < starting_spot_count; i++) {
            Statue* statue = spot_statue(i);
            if (!statue || !(gate_arm[i] > 0.0f)) continue;
            drop_gate_arm(i);
            tilt_gate(statue, gate_arm[i]);
        }
        return;
    }
    if (tick < t0)
        for (int32_t i = 0; i < starting_spot_count; i++) {
            gate_arm[i] = 1.0f;
            gate_arm_speed[i] = 0.0f;
        }
    for (int32_t i = 0; i < starting_spot_count; i++) {
        Statue* statue = spot_statue(i);
        if (!statue || !(gate_arm[i] > 0.0f)) continue;
        if (tick > t0) {
            // A rider in the way of the falling gate holds it where it is.
            if (statue->last_touched == tick && rider_under_gate(statue, gate_arm[i])) {
                gate_arm_speed[i] = 0.0f;
                continue;
            }
            drop_gate_arm(i);
        }
        tilt_gate(statue, gate_arm[i]);
    }
}
