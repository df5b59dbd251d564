// Drawing one frame by the view mode: the view, the overlays, the capture, the menu, then the
// swap.
#include <GL/gl.h>

#include "app/app_internal.h"
#include "editor/editor.h"
#include "race/race.h"
#include "render/render.h"
#include "ui/ui.h"

static void draw_title_view(void) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

int draw_frame(const KoblFrame* frame) {
    const CommandLineOptions* o = &command_line_options;
    int32_t width = frame->width, height = frame->height;
    loop_state.window_size[0] = width;
    loop_state.window_size[1] = height;
    // A window the player sized is remembered as the "Windowed" size.
    if (video_mode_in_use == 1) {
        command_line_options.window_width = width;
        command_line_options.window_height = height;
    }
    glViewport(0, 0, width, height);
    publish_render_settings();
    int32_t slot = followed_slot;
    switch (loop_state.view) {
    case VIEW_RIDER:
    case VIEW_THIRD_PERSON:
        if (loop_state.view == VIEW_RIDER)
            draw_rider_view(slot);
        else
            draw_third_person_view();
        if (o->hud) draw_hud(slot);
        break;
    case VIEW_TV:
        draw_tv_view();
        break;
    case VIEW_EDITOR:
        editor_draw();
        break;
    default:
        draw_title_view();
        break;
    }
    if (o->hud) draw_results_overlay(slot);
    if (o->record_video && !loop_state.paused && loop_state.view != VIEW_TITLE)
        capture_video_frame(width, height);
    draw_menu();
    save_pending_screenshot(width, height);
    if (o->glfinish) glFinish();
    return kobl_end_frame(main_window);
}
