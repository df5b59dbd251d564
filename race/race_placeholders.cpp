// Stand-ins for the race until it is built: no track ever loads, so the game stays on the title
// screen; at shutdown the physics world and its contact group still go, as the race would take
// them down.
#include "race/race.h"

RaceState race_state = {0, 640, 0, 0, 0, 0, 0};
Bike* slot_bike[RIDER_SLOTS];
int32_t slot_kind[RIDER_SLOTS];
int32_t followed_slot;
const char* track_folder;
int32_t first_lap_entry_count;
int32_t normal_lap_entry_count;
int32_t first_lap_entries;
int32_t lap_entries;
int32_t first_lap_timing_gates;
int32_t lap_timing_gates;
int32_t timing_gate_count;
int32_t* gate_sequence;
StandingsEntry standings[RIDER_SLOTS];
int32_t standings_count;
const char* demo_explicit_path;
const char* demo_track_name;

void restart_race(const int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void free_race(void) {}

void step_world(void) {}
int rider_is_ghost(int32_t) {
    return 0;
}
int demo_open_playback(void) {
    return 0;
}
void demo_close_playback(void) {}
int read_points_series(const char*, PointsSeries*) {
    return 0;
}
