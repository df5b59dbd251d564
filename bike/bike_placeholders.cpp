// Stand-ins for the rider's feet and the bike's contact passes until they are merged: the feet
// rest on their pegs and no contact is ever made.
#include "bike/bike.h"

static void peg_in_world(const Bike* bike, int side, float out[3]) {
    const float* p = bike->definition.peg_points[side];
    dVector3 w;
    dBodyGetRelPointPos(bike->bodies[BIKE_FRAME], p[0], p[1], p[2], w);
    for (int k = 0; k < 3; k++) out[k] = (float)w[k];
}

void compute_rider_foot_targets(const Bike* bike, float left[3], float* left_weight, float right[3],
                                float* right_weight) {
    peg_in_world(bike, 0, left);
    peg_in_world(bike, 1, right);
    if (left_weight) *left_weight = 0.0f;
    if (right_weight) *right_weight = 0.0f;
}

int bike_collide_terrain(Bike*) {
    return 0;
}
