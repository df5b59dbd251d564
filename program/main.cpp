// The program's entry, above every library: where the layers are put together. Every subsystem
// above another fills the hook tables of the one below before the game runs; then the shell runs.
#include "ai/ai.h"
#include "app/app.h"
#include "editor/editor.h"
#include "net/net.h"
#include "render/render.h"
#include "sound/sound.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    ai_install_race_hooks();
    sound_install_race_hooks();
    net_install_race_hooks();
    editor_install_race_hooks();
    ui_install_net_hooks();
    ui_install_shell_hooks();
    editor_install_shell_hooks();
    // The renderer and the AI stand side by side: the entry introduces them.
    scene_line_hooks.visit_lines = autopilot_visit_line_strips;
    return run_game(argc, argv);
}
