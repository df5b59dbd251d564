// The program's entry: the composition root, where every subsystem's hooks are installed before
// the game runs.
#include "ai/ai.h"
#include "app/app.h"
#include "editor/editor.h"
#include "net/net.h"
#include "sound/sound.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    register_menu_settings();
    ai_install_race_hooks();
    sound_install_race_hooks();
    net_install_race_hooks();
    editor_install_race_hooks();
    ui_install_net_hooks();
    return run_game(argc, argv);
}
