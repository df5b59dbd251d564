// The race restart: the rider slots, the race clock and the line-up.
#include "race/race_internal.h"

RaceState race_state = {0, 640, 0, 0, 0, 0, 0};
Bike* slot_bike[RIDER_SLOTS];
int32_t slot_kind[RIDER_SLOTS];
int32_t followed_slot;
int32_t time_trial_mode;
int32_t race_over;
