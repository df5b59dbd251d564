// The game-data check against the digest the build accepted. It lives in the digest's library,
// built after the data, so that core and the tools that make the data link without it.
#include "core/core_internal.h"

int check_game_data(void) {
    return check_game_data_against(game_data_digest_hex);
}
