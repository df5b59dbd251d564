// The AI's calls until the AI defines them.
#include "ai/ai_internal.h"

// No line is known, so the rider heads for where it stands.
void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth) {
    (void)depth;
    const dReal* position = dBodyGetPosition(bike_get_frame_body(bike));
    for (int axis = 0; axis < 3; axis++) out_point[axis] = (float)position[axis];
}

// No lap is planned and robots give no inputs.
void autopilot_make_plans(void) {}
void bike_set_autopilot_personality(Bike*, const char*) {}
void autopilot_update(Bike*) {}

// Without the line follower a robot's place on its driven line is its look-ahead point.
float autopilot_line_index(const Bike* bike) {
    return (float)bike->ai_line_point;
}
