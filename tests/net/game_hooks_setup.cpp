// Every test of this program runs with the hooks the game installs at start.
#include "game_hooks.h"

static ::testing::Environment* const game_hooks =
    ::testing::AddGlobalTestEnvironment(new GameHooksEnvironment);
