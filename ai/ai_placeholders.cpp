// Stand-ins for the AI until it is built: the race's calls do nothing.
#include "ai/ai.h"

void autopilot_create_tables(int32_t) {}
void autopilot_free_tables(void) {}
