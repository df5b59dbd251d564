// The race values the bike code reads, until the race itself defines them: an empty race with
// no track, no gates and no riders.
#include "race/race.h"

RaceState race_state = {0, 640, 0, 0, 0, 0, 0};
int32_t timing_gate_count;
int32_t* gate_sequence;
int32_t first_lap_entries;
int32_t lap_entries;
int32_t first_lap_timing_gates;
int32_t lap_timing_gates;
StandingsEntry standings[RACE_SLOTS];
int32_t standings_count;
Bike* slot_bike[RACE_SLOTS];
int32_t slot_kind[RACE_SLOTS];
GrowableArray statue_list = {NULL, 0, 0, sizeof(Statue)};
