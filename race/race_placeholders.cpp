// Stand-ins for the parts of the race still to come: no restart builds a race (so the game
// stays on the title screen), no standings, no demo to play, no series to score; at shutdown
// the physics world and its contact group still go, as the race takes them down.
#include <ode/ode.h>

#include "bike/bike.h"
#include "race/race.h"

StandingsEntry standings[RIDER_SLOTS];
int32_t standings_count;
const char* demo_explicit_path;
const char* demo_track_name;

void restart_race(const int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void free_race(void) {
    if (contact_joint_group) dJointGroupDestroy(contact_joint_group);
    contact_joint_group = 0;
    if (physics_world) dWorldDestroy(physics_world);
    physics_world = 0;
}

void step_world(void) {}
int rider_is_ghost(int32_t) {
    return 0;
}
void update_standings(void) {}
int demo_open_playback(void) {
    return 0;
}
void demo_close_playback(void) {}
int read_points_series(const char*, PointsSeries*) {
    return 0;
}
