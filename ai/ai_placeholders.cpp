// The AI's calls until the AI defines them.
#include "ai/ai.h"

// No line is known, so the rider heads for where it stands.
void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth) {
    (void)depth;
    const dReal* position = dBodyGetPosition(bike_get_frame_body(bike));
    for (int axis = 0; axis < 3; axis++) out_point[axis] = (float)position[axis];
}

// There are no riding lines to keep tables for.
void autopilot_create_tables(int32_t) {}
void autopilot_free_tables(void) {}
