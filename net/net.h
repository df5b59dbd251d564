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

// 1 while racing online (the multiplayer page lists the riders and offers a restart).
int net_is_racing(void);

// ---- Pump and lifecycle -----------------------------------------------------------------------
// Once a tick: receives, sends and advances the connection.
void net_update(void);
// Leaves the server: the disconnect packet when a socket is open, then the connection is
// forgotten.
void net_disconnect(void);
// The multiplayer page's Connect: the address (copied, at most 127 characters) is set and the
// next pump connects to it; NULL drops it.
void net_connect_to(const char* address);
// The multiplayer page's Disconnect: a contact still being made is dropped at once
// ("Disconnected"); a connection starts leaving (disconnect packets until the server answers).
void net_leave_server(void);
// The multiplayer page's Request Restart: while racing online, asks the server for a restart.
void net_request_restart(void);
// At exit, after the settings are written: releases the socket layer.
void net_cleanup(void);
// At start-up once the data is found: digests the physics shape files for the server's check.
void check_shape_file_digest(void);

// ---- Reliable messages and the upload ---------------------------------------------------------
// What a reliable message carries: a rider description, a chat line, gate times, a command.
enum NetMessageSubtype {
    NET_MESSAGE_DESCRIPTION = 3,
    NET_MESSAGE_CHAT = 19,
    NET_MESSAGE_GATE_TIMES = 21,
    NET_MESSAGE_COMMAND = 24,
};
// Queues a message for the server (chat, the upload request); the payload is cut to 466 bytes.
// Messages go out one at a time, each repeated until the server acknowledges it.
void net_queue_reliable(uint8_t subtype, const void* payload, int32_t length);
// The menus and the console, when the player's bike, pictures, number or name change: the
// description is sent again while racing.
void net_mark_description_changed(void);
// The console's file upload: 1 while a file is open for sending; closing it stops the transfer;
// begin takes an open file and the text sent after its last part ("namefile " and the name).
// The server's "sendready" starts the parts, "senddenied" ends the transfer.
struct FileStream;
int net_upload_open(void);
void net_upload_close(void);
void net_upload_begin(FileStream* file, const char* final_text);

// The server's rules the bike reads (crash_delay_table, no_arcade_flag) are declared with the
// bike's world (bike/world.h); the client writes them.

// ---- The connection as the shell and the menus read it ----------------------------------------
// The same values as the race's net_session (race/race.h), which the client keeps written.
#include "race/race.h"

// The server's slot of this client (160 none).
int32_t net_own_slot(void);
// The tick of the last state received for a slot's rider.
int32_t net_last_state_tick(int32_t slot);
// The round trip to the server measured for a slot's rider, in ticks (0 offline): the server's
// figure for the others, the echoed ticks for the own slot.
int32_t net_slot_ping_ticks(int32_t slot);
// Seconds into a race after which riders far off course stop touching the own rider (10).
float net_off_course_bias(void);
// How much longer than the leader a rider may take between two gates before he counts as off
// the race (1.5).
float net_off_course_scale(void);
// The server's line-up (160 entries) that an online restart is given, its start tick and the
// track it announced.
const LineupEntry* net_lineup(void);
int32_t net_race_start_tick(void);
const char* net_race_track(void);
// The server's description of a slot's rider; 0 when it has none.
int net_slot_description(int32_t slot, RiderDescription* out);
// An offline restart: every per-slot table empty, no local rider, no server tick.
void net_reset_race_tables(void);
// Once at start: fills the race's net hook table with the two calls above.
void net_install_race_hooks(void);

// ---- What the client asks of the menus ---------------------------------------------------------
// Filled by the menus when they start; an empty entry means no page is open.
struct NetMenuHooks {
    // 1 while a page that edits the rider's description is open: a changed description waits
    // for it to close before it is sent again.
    int (*description_page_open)(void);
};
extern NetMenuHooks net_menu_hooks;
