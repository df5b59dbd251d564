// Every test of this program runs with the hooks the game installs at start, of the
// subsystems this program links: the robots.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

namespace {

struct GameHooks : ::testing::Environment {
    void SetUp() override {
        ai_install_race_hooks();
        race_fixture_reset = [] { autopilot_learning = 0; };
    }
};

::testing::Environment* const game_hooks = ::testing::AddGlobalTestEnvironment(new GameHooks);

} // namespace
