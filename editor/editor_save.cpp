// Saving the track folder: every writer replaces its file only once the new one is complete, so
// a failed write leaves the old file in place and the other files are still written.
#include "editor/editor_internal.h"
#include "race/race.h"

void editor_save(void) {
    // Each writer tells its own failure on the console; all are tried.
    int ok = save_billboards();
    ok &= save_timing_gates();
    ok &= terrain_save(editor.heightfield);
    ok &= save_statues();
    ok &= editor_save_edinfo();
    // A save that lost a file keeps the unsaved mark, so quitting still warns.
    if (!ok) {
        editor.status = "Save failed!";
        return;
    }
    editor.heightfield->modified &= ~2;
    editor.status = "Saved!";
}
