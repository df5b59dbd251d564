// The client's part of the race's hook table: the two things a restart asks of the client.
#include "net/net_internal.h"

void net_install_race_hooks(void) {
    race_net_hooks.reset_race_tables = net_reset_race_tables;
    race_net_hooks.slot_description = net_slot_description;
}
