// Stand-ins for the race until it is built: no track ever loads, so the game stays on the title
// screen; at shutdown the physics world and its contact group still go, as the race takes them
// down.
#include <ode/ode.h>

#include "bike/bike.h"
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
int demo_open_playback(void) {
    return 0;
}
void demo_close_playback(void) {}
int read_points_series(const char*, PointsSeries*) {
    return 0;
}

int32_t time_trial_mode;
int32_t race_over;
const char* slot_rider_name[RIDER_SLOTS];
StandingsEntry final_standings[RIDER_SLOTS];
int32_t laps_for_gate_count(int32_t gate_count) {
    if (gate_count < first_lap_entry_count || normal_lap_entry_count <= 0) return 0;
    return (gate_count - first_lap_entry_count) / normal_lap_entry_count + 1;
}
TimingGate* timing_gates;
GrowableArray statue_list = {NULL, 0, 0, (int32_t)sizeof(Statue)};
GrowableArray billboard_list = {NULL, 0, 0, (int32_t)sizeof(Billboard)};
GrowableArray billboard_sort_words = {NULL, 0, 0, 4};
FlaggerData flaggers = {-1,
                        {0, 0, 0},
                        {0, 0, 0},
                        1.0f,
                        {0, 0, 0, 0, 0},
                        -1,
                        {0, 0, 0, 0},
                        {NULL, 0, 0, (int32_t)sizeof(SectionFlagger)}};
TextureId sky_textures[SKY_FACES];
TextureId sky_env;
float fog_color[4] = {1, 1, 1, 1};
float fog_density;
GrowableArray lens_flares = {NULL, 0, 0, (int32_t)sizeof(LensFlare)};
GrowableArray track_cameras = {NULL, 0, 0, (int32_t)sizeof(TrackCamera)};
int32_t gate_camera[MAX_TIMING_GATES];
TrackCamera free_camera = {0, 0, 0, 0, 0, 0, 0, 90, 0};
void apply_control_vector(Bike*, const float*) {}
void reset_player_to_track(void) {}
void demo_seek(float) {}
