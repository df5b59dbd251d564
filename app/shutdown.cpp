// The shutdown, in its order: the connection, the race and the physics, the input devices, the
// audio, the settings file, the lists and caches, the window and the log. Each step is named on
// the progress screen and in the log.
#include <ode/ode.h>

#include "app/app_internal.h"
#include "bike/bike.h"
#include "net/net.h"
#include "race/race.h"
#include "sound/sound.h"

// Names the step on the progress screen and in the log.
static void progress(const char* text) {
    begin_progress_step(text);
}

void shut_down(void) {
    net_disconnect();
    free_race();
    kobl_workers_stop();
    dCloseODE();
    progress("Freeing memory (1)");
    progress("Closing input devices");
    close_control_axes();
    for (KoblAxis*& axis : loop_state.cursor_axes) {
        if (axis) kobl_close_axis(axis);
        axis = NULL;
    }
    progress("Closing audio");
    if (shell_audio) kobl_close_audio(shell_audio);
    shell_audio = NULL;
    engine_sound_set_audio(NULL);
    close_audio_capture();
    engine_sound_free_tables();
    progress("Writing config files");
    if (shell_menu_hooks.write_config) shell_menu_hooks.write_config();
    net_cleanup();
    progress("Freeing memory (2)");
    free_track_and_series_lists();
    progress("Freeing memory (3)");
    free_texture_choices();
    free_demo_list();
    free_display_mode_list();
    engine_sound_free_samples();
    progress("Freeing file list");
    free_file_index();
    progress("Freeing memory (4)");
    shape_free_all();
    progress("Deleting textures");
    texture_purge(1);
    progress("Deleting models");
    model_purge(1);
    free_fonts();
    if (main_window) kobl_close_gl_window(main_window);
    main_window = NULL;
    kobl_log(NULL);
    // Last of all, with the log closed: the blocks still live when tracking is on.
    mem_dump();
    kobl_sleep(1, 0);
}
