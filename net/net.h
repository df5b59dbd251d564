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
