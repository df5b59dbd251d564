// The demos until they are built: no demo to play or record.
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
void demo_record_tick(int32_t) {}
void demo_read_blocks(void) {}

void demo_seek(float) {}
