// The renderer and HUD: cameras, the 3-D scene, the in-race HUD and the results overlay. This is
// the whole public contract of render/.
#pragma once

#include <ode/ode.h>
#include <stdint.h>

// ---- Cameras and views ------------------------------------------------------------------------
// The rider view on a body (the followed bike's rider body); renders the scene.
void set_rider_camera(dBodyID body, int32_t slot);
// The TV view from the track cameras or the camera keyframes; renders the scene.
void draw_tv_view(void);

// ---- HUD and results overlay --------------------------------------------------------------------
// The in-race HUD of a slot, over the rider and third-person views.
void draw_hud(int32_t slot);
// The standings, lap times and counters over every view while the HUD is shown.
void draw_results_overlay(int32_t slot);
