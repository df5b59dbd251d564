// The program's entry. Until the shell's start-up sequence exists it sets up the physics
// library, opens the log in the per-user folder, logs the version line and ends.
#include <ode/ode.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "core/core.h"
#include "platform/kobl.h"

static void open_user_log(void) {
    char folder[1024];
    const char* xdg = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    if (xdg && xdg[0])
        snprintf(folder, sizeof folder, "%s/Vantrel/", xdg);
    else
        snprintf(folder, sizeof folder, "%s/.local/share/Vantrel/", home ? home : ".");
    mkdir(folder, 0755);
    kobl_log("KOBL_LOGFILE=%slastlog.txt", folder);
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    console_clear();
    open_user_log();
    // Double precision is what every ride, demo and peer is computed with.
    if (!dCheckConfiguration("ODE_double_precision")) {
        kobl_message_box("Problem starting Vantrel",
                         "The physics library was not built with double precision.\n");
        return 1;
    }
    dInitODE2(0);
    kobl_log("Vantrel version %s\n", VT_BUILD_TAG);
    dCloseODE();
    kobl_log(NULL);
    // Last of all, with the log closed: the blocks still live when tracking is on.
    mem_dump();
    return 0;
}
