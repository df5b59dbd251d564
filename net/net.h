// Multiplayer client: the UDP client of the race server, rider states both ways, reliable
// messages, file upload, server commands and chat. This is the whole public contract of net/.
#pragma once

#include <stdint.h>

// ---- What the bike reads of the race server -------------------------------------------------
// Extra crash delays in ticks set by the server: entry n is added to the timer of a rider's
// (n+1)-th crash, entry 15 from the 16th on. Zeros at start-up and offline.
extern int32_t crash_delay_table[16];
// Non-zero after the server forbade arcade physics; cleared with the connection state.
extern int32_t no_arcade_flag;

// ---- What the race reads of the connection ----------------------------------------------------
#include "race/race.h"

// 1 while the client's socket is open (online).
int net_is_online(void);
// The server's slot of this client (160 none) and the grid slot of its rider (160 while only
// watching, and always offline).
int32_t net_own_slot(void);
int32_t net_local_rider_slot(void);
// The tick of the last state received for a slot's rider.
int32_t net_last_state_tick(int32_t slot);
// Seconds into a race after which riders far off course stop touching the own rider (10).
float net_off_course_bias(void);
// The server's line-up (160 entries) that an online restart is given, its start tick and the
// track it announced.
const LineupEntry* net_lineup(void);
int32_t net_race_start_tick(void);
const char* net_race_track(void);
// The server's description of a slot's rider; 0 when it has none.
int net_slot_description(int32_t slot, RiderDescription* out);
// An offline restart: every per-slot table empty, no local rider, no server tick.
void net_reset_race_tables(void);
