// The editor's part of the race's hook table: in editor mode it follows the track's load and
// free.
#include "editor/editor.h"
#include "race/race.h"

void editor_install_race_hooks(void) {
    race_editor_hooks.track_loaded = editor_init;
    race_editor_hooks.track_freed = editor_free;
}
