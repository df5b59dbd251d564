// The one connection to the display server, made on first use and kept until the process ends.
// A bare X server (a kiosk's, a test's own) starts over when its last client leaves and drops a
// client that connects while it does: closing SDL's video between the steps of a start (the
// mode list, the pixel format, the window) left the next connection to fail now and then, and
// SDL then fell back to its offscreen driver: a 1024x768 window nobody sees, that gets no keys.
#include "platform/platform_internal.h"

int display_connection_hold(void) {
    static int held;
    if (held) return 1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    held = 1;
    kobl_log("Video driver: %s\n", SDL_GetCurrentVideoDriver());
    return 1;
}
