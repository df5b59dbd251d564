// Every test of this program runs with the hooks the game installs at start, of the
// subsystems this program links: the client.
#include <gtest/gtest.h>

#include "net/net.h"

namespace {

struct GameHooks : ::testing::Environment {
    void SetUp() override { net_install_race_hooks(); }
};

::testing::Environment* const game_hooks = ::testing::AddGlobalTestEnvironment(new GameHooks);

} // namespace
