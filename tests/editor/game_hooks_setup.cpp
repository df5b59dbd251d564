// Every test of this program runs with the hooks the game installs at start, of the
// subsystems this program links: every subsystem, as the game's entry does.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "editor/editor.h"
#include "net/net.h"
#include "sound/sound.h"
#include "ui/ui.h"

namespace {

struct GameHooks : ::testing::Environment {
    void SetUp() override {
        ai_install_race_hooks();
        sound_install_race_hooks();
        net_install_race_hooks();
        editor_install_race_hooks();
        ui_install_net_hooks();
        ui_install_shell_hooks();
        editor_install_shell_hooks();
    }
};

::testing::Environment* const game_hooks = ::testing::AddGlobalTestEnvironment(new GameHooks);

} // namespace
