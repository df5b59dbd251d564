// Stand-ins for the multiplayer client until it is built: never online, never connecting.
#include "net/net.h"

int net_is_online(void) {
    return 0;
}
int net_is_connecting(void) {
    return 0;
}
int32_t net_server_tick(void) {
    return 0;
}
int32_t net_local_rider_slot(void) {
    return 160;
}
void net_update(void) {}
void net_disconnect(void) {}
void net_cleanup(void) {}
void check_shape_file_digest(void) {}

// What the bike reads of the race server: the offline values.
int32_t crash_delay_table[16];
int32_t no_arcade_flag;

int32_t net_own_slot(void) {
    return NO_RIDER_SLOT;
}
int32_t net_last_state_tick(int32_t) {
    return 0;
}
int32_t net_slot_ping_ticks(int32_t) {
    return 0;
}
float net_off_course_bias(void) {
    return 10.0f;
}
float net_off_course_scale(void) {
    return 1.5f;
}
const LineupEntry* net_lineup(void) {
    return NULL;
}
int32_t net_race_start_tick(void) {
    return 0;
}
const char* net_race_track(void) {
    return NULL;
}
int net_slot_description(int32_t, RiderDescription*) {
    return 0;
}
void net_reset_race_tables(void) {}
