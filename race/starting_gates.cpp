// The starting gates: raised until the start, then falling with gravity unless a rider leans
// on one, and the contacts of played-back riders with them.
#include <math.h>

#include "race/race_internal.h"

float gate_arm[MAX_STARTING_SPOTS];
float gate_arm_speed[MAX_STARTING_SPOTS];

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
    double angle = (double)arm * 0.5890486225480862;
    float c = (float)cos(angle), s = (float)sin(angle);
    const float tilt[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int r = 0; r < 3; r++)
        for (int col = 0; col < 3; col++) {
            float sum = 0.0f;
            for (int k = 0; k < 3; k++) sum += ground[r * 3 + k] * tilt[k * 3 + col];
            statue->rotation[r * 3 + col] = sum;
        }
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
            // A rider pushing against the gate now holds it where it is.
            if (statue->last_touched == tick) {
                gate_arm_speed[i] = 0.0f;
                continue;
            }
            drop_gate_arm(i);
        }
        tilt_gate(statue, gate_arm[i]);
    }
}
