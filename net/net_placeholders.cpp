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
int32_t net_last_state_tick(int32_t) {
    return -1;
}
void net_update(void) {}
void net_disconnect(void) {}
void net_cleanup(void) {}
void check_shape_file_digest(void) {}

// The server-set values the bike code reads: offline values.
int32_t crash_delay_table[16];
int32_t no_arcade_flag;
