// The program's entry. Until the shell's start-up sequence exists it clears the message ring,
// finds the game data (which also opens the log in the per-user folder), sets up the physics
// library, logs the version line and ends.
#include <ode/ode.h>

#include "core/core.h"
#include "platform/kobl.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    console_clear();
    if (!check_game_data()) {
        kobl_message_box("Problem starting Vantrel", "Can't find game data\n");
        return 0;
    }
    // Double precision is what every ride, demo and peer is computed with.
    if (!dCheckConfiguration("ODE_double_precision")) {
        kobl_message_box("Problem starting Vantrel",
                         "The physics library was not built with double precision.\n");
        return 1;
    }
    dInitODE2(0);
    kobl_log("Vantrel version %s\n", VT_BUILD_TAG);
    dCloseODE();
    kobl_log("Freeing file list\n");
    free_file_index();
    kobl_log(NULL);
    // Last of all, with the log closed: the blocks still live when tracking is on.
    mem_dump();
    return 0;
}
