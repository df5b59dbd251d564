// The AI's line query, until the AI defines it: no line is known, so the rider heads for where
// it stands.
#include "ai/ai.h"

void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth) {
    (void)depth;
    const dReal* position = dBodyGetPosition(bike_get_frame_body(bike));
    for (int axis = 0; axis < 3; axis++) out_point[axis] = (float)position[axis];
}
