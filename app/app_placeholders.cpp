// Stand-ins for the shell's own camera views until they are built (the chase and orbit cameras,
// and the rider view that needs the bike's bodies): they draw nothing.
#include "app/app_internal.h"

void draw_third_person_view(void) {}
void draw_rider_view(int32_t) {}
