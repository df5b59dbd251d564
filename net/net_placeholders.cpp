// The server-set values the bike code reads, until the client defines them: offline values.
#include "net/net.h"

int32_t crash_delay_table[16];
int32_t no_arcade_flag;
