// Which side of a line a point lies on, in the ground plane: the test behind thinning out
// riding lines that cross each other and behind the traffic boxes' overlap.
#include "ai/ai_internal.h"

float side_of_line_xz(const float* a, const float* b, const float* p) {
    return (p[0] - a[0]) * (a[2] - b[2]) + (p[2] - a[2]) * (b[0] - a[0]);
}

int segments_cross_xz(const float* a, const float* b, const float* c, const float* d) {
    int c_below = side_of_line_xz(a, b, c) < 0;
    int d_below = side_of_line_xz(a, b, d) < 0;
    return c_below != d_below;
}
