// Stand-ins for the multiplayer client until it is built: never online, never connecting, and
// the server-set values the bike code reads stay at their offline values.
#include "net/net.h"

int32_t crash_delay_table[16];
int32_t no_arcade_flag;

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
