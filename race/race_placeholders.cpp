// The demos and points series until they are built: no demo to play or record, no series to
// score.
#include "race/race_internal.h"

RiderDescription demo_riders[RIDER_SLOTS];
int32_t demo_rider_slot[RIDER_SLOTS];
int32_t playback_rider_count;
const char* demo_track_name;
const char* demo_explicit_path;

int32_t demo_playback_version(void) {
    return 0;
}
int demo_open_playback(void) {
    return 0;
}
void demo_close_playback(void) {}
void demo_start_recording(void) {}
void demo_stop_recording(void) {}
int demo_is_recording(void) {
    return 0;
}
int demo_set_save_name(const char*) {
    return 1;
}
void demo_record_tick(int32_t) {}
void demo_read_blocks(void) {}
void record_series_result(void) {}
int read_points_series(const char*, PointsSeries*) {
    return 0;
}

void demo_seek(float) {}
