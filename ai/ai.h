// AI riders: riding lines learned per gate section, lap plans, the driving controller, rider
// personalities and the gate passage test. This is the whole public contract of ai/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"

// ---- What the bike asks of the AI -----------------------------------------------------------
// A world point (x, y, z) on a riding line ahead of the rider, for the foot-down support;
// always writes a point. depth is 0.
void autopilot_line_target(Bike* bike, float out_point[3], int32_t depth);
