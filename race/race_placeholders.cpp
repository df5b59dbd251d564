// The standings until they are built: an empty table that no update fills.
#include "race/race.h"

StandingsEntry standings[RIDER_SLOTS];
int32_t standings_count;

void update_standings(void) {}
