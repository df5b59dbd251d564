// The multiplayer client: the UDP connection to a race server, its packets, states and reliable
// messages. This is the whole public contract of net/.
#pragma once

#include <stdint.h>

// ---- Connection state -------------------------------------------------------------------------
// 1 while the client's socket is open.
int net_is_online(void);
// 1 while a server address is set (from --connect or the multiplayer page).
int net_is_connecting(void);
// The estimate of the server's tick; 0 until it is known.
int32_t net_server_tick(void);
// The grid slot the server gave this client's rider; 160 while only watching (and offline).
int32_t net_local_rider_slot(void);
// The tick of the last state received for a slot's remote rider (-1 none).
int32_t net_last_state_tick(int32_t slot);

// ---- Pump and lifecycle -----------------------------------------------------------------------
// Once a tick: receives, sends and advances the connection.
void net_update(void);
// Leaves the server: the disconnect packet when a socket is open, then the connection is
// forgotten.
void net_disconnect(void);
// At exit, after the settings are written: releases the socket layer.
void net_cleanup(void);
// At start-up once the data is found: digests the physics shape files for the server's check.
void check_shape_file_digest(void);

// ---- What the bike reads of the race server -------------------------------------------------
// Extra crash delays in ticks set by the server: entry n is added to the timer of a rider's
// (n+1)-th crash, entry 15 from the 16th on. Zeros at start-up and offline.
extern int32_t crash_delay_table[16];
// Non-zero after the server forbade arcade physics; cleared with the connection state.
extern int32_t no_arcade_flag;
