// The program's entry.
#include "app/app.h"
#include "editor/editor.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    // The layers above the shell take their places in its hook tables.
    ui_install_shell_hooks();
    editor_install_shell_hooks();
    return run_game(argc, argv);
}
