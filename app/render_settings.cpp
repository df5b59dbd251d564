// The renderer's settings, copied once a frame from the menus and the command line: the menus
// can change them at any moment.
#include "app/app_internal.h"
#include "render/render.h"

void publish_render_settings(void) {
    RenderSettings* s = &render_settings;
    const CommandLineOptions* o = &command_line_options;
    s->fov = (float)get_setting_number("fov");
    s->hide_rider = get_setting_choice("hide_rider") == 1;
    s->ghost_fade_distance = (float)get_setting_number("ghost_fade_distance");
    s->billboard_optimize_lookahead = (int32_t)get_setting_number("billboard_optimize_lookahead");
    s->lens_flare = get_setting_choice("lens_flare") == 1;
    s->first_person_height = (float)get_setting_number("first_person_height");
    s->first_person_angle = (float)get_setting_number("first_person_angle");
    s->model_detail = (float)get_setting_number("model_detail");
    s->fugly = o->fugly;
    s->shaders = o->shaders;
    s->print_orientation = o->print_orientation;
    s->window_width = screen_width;
    s->window_height = screen_height;
}
