// What the race reads of the shell and the menus (the track list, the settings a load and a
// restart take) and the editor's hooks, in one place: the race sits below the shell, so these
// few values are read up through this file alone.
#include "race/race_internal.h"

int32_t shell_track_count(void) {
    return 0;
}

const char* shell_track_folder(int32_t) {
    return NULL;
}

const char* shell_track_display_name(int32_t) {
    return NULL;
}

int32_t shell_render_texture_choice(void) {
    return 0;
}

int shell_editor_mode(void) {
    return 0;
}

void shell_editor_track_loaded(void) {}

void shell_editor_track_freed(void) {}
