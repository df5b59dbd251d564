// Stand-ins for the renderer until it is built: the views and overlays draw nothing, so a frame
// shows only what the shell clears it to.
#include "render/render.h"

void set_rider_camera(dBodyID, int32_t) {}
void draw_tv_view(void) {}
void draw_hud(int32_t) {}
void draw_results_overlay(int32_t) {}
