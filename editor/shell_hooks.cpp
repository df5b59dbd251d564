// The editor takes its place under the shell: the editor view's drawing, keys and ticks.
#include "app/app.h"
#include "editor/editor.h"

void editor_install_shell_hooks(void) {
    shell_editor_hooks.draw = editor_draw;
    shell_editor_hooks.handle_key = editor_handle_key;
    shell_editor_hooks.update = editor_update;
}
