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

// Nothing is learned, so nothing is written, read or planned; robots give no inputs and no
// gate is ever recorded as passed.
void autopilot_write_lines(const char*) {}
void autopilot_clear_lines(void) {}
void autopilot_load_lines(const char*) {}
void autopilot_prune_lines(void) {}
void autopilot_make_plans(void) {}
void autopilot_forget_line_picks(void) {}
void bike_set_autopilot_personality(Bike*, const char*) {}
void autopilot_update(Bike*) {}
void autopilot_record_gates_and_lines(Bike*) {}
