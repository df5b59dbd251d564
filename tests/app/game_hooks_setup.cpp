// Every test of this program runs with the hooks the game installs at start, of the
// subsystems this program links: the robots, the engine sound and the client.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "net/net.h"
#include "sound/sound.h"

namespace {

struct GameHooks : ::testing::Environment {
    void SetUp() override {
        ai_install_race_hooks();
        sound_install_race_hooks();
        net_install_race_hooks();
    }
};

::testing::Environment* const game_hooks = ::testing::AddGlobalTestEnvironment(new GameHooks);

} // namespace
