// What the game's entry sets up before it runs: the menus' settings in the registry, and the
// hooks (robots, engine sound, client and editor for the race; the menus for the client), for
// the test programs whose tests read settings below the menus, restart races, step the world
// or pump the client the way the game does. Included by one file of each such
// program, which registers the environment.
#pragma once

#include <gtest/gtest.h>

#include "ai/ai.h"
#include "editor/editor.h"
#include "net/net.h"
#include "sound/sound.h"
#include "ui/ui.h"

struct GameHooksEnvironment : ::testing::Environment {
    void SetUp() override {
        register_menu_settings();
        ai_install_race_hooks();
        sound_install_race_hooks();
        net_install_race_hooks();
        editor_install_race_hooks();
        ui_install_net_hooks();
    }
};
