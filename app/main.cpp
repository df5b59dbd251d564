// The program's entry.
#include "ai/ai.h"
#include "app/app.h"
#include "editor/editor.h"
#include "render/render.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    // The layers above the shell take their places in its hook tables.
    ui_install_shell_hooks();
    editor_install_shell_hooks();
    // The renderer and the AI stand side by side: the entry introduces them.
    scene_line_hooks.visit_lines = autopilot_visit_line_strips;
    return run_game(argc, argv);
}
