// Stand-ins for the HUD and the results overlay until they are built: they draw nothing.
#include "render/render.h"

void draw_hud(int32_t) {}
void draw_results_overlay(int32_t) {}
void reset_render_stat_maxima(void) {}
