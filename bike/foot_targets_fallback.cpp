// Stand-in for the rider's foot targets until the feet are built: both feet on their pegs. It is
// a weak definition, so the real one replaces it at link time as soon as it exists; delete this
// file then.
#include "bike/bike_internal.h"

__attribute__((weak)) void compute_rider_foot_targets(const Bike* bike, float left[3],
                                                      float* left_weight, float right[3],
                                                      float* right_weight) {
    float* targets[2] = {left, right};
    for (int32_t k = 0; k < 2; k++) {
        const float* peg = bike->definition.peg_points[k];
        dVector3 world;
        dBodyGetRelPointPos(bike->bodies[BIKE_FRAME], peg[0], peg[1], peg[2], world);
        for (int32_t i = 0; i < 3; i++) targets[k][i] = (float)world[i];
    }
    if (left_weight) *left_weight = 0;
    if (right_weight) *right_weight = 0;
}
