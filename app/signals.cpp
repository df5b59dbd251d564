// SIGINT and SIGTERM ask the game to close, the same request as the window's close button: the
// main loop ends and everything shuts down in its order. SIGPIPE is ignored so that a video
// capture whose reader goes away fails its write instead of killing the game.
#include <signal.h>
#include <string.h>

#include "app/app_internal.h"

static void request_quit(int) {
    quit_requested = 1;
}

void install_signal_handlers(void) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = request_quit;
    sigemptyset(&action.sa_mask);
    // A write under way (a video frame to standard output) goes on to its end instead of being
    // cut short; the loop sees the flag after it.
    action.sa_flags = SA_RESTART;
    // Installed before the window: SDL then leaves its own quit handlers out.
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGTERM, &action, NULL);
    signal(SIGPIPE, SIG_IGN);
}
