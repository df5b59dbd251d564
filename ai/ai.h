// AI riders: riding lines learned per gate section, lap plans, the driving controller, rider
// personalities and the gate passage test. This is the whole public contract of ai/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"

// ---- What the bike asks of the AI -----------------------------------------------------------
// A world point (x, y, z) on a riding line ahead of the rider, for the foot-down support;
// always writes a point. depth is 0.
void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth);

// ---- What the race asks of the AI -----------------------------------------------------------
// The timing-gate reader makes the riding-line table (45 empty line slots per section), the
// lap-plan table (3 per section) and resets the line id counter, for one section per timing
// entry of the first and the normal lap.
void autopilot_create_tables(int32_t sections);
// The track is freed: both tables go.
void autopilot_free_tables(void);
