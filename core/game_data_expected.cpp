// The game-data check against the digest the build accepted. Kept apart so that tools linking
// core without that digest (the data generator, the digest tool) still link.
#include "core/core_internal.h"

int check_game_data(void) {
    return check_game_data_against(game_data_digest_hex);
}
