// Drawing one frame by the view mode: the view, the overlays, the capture, the menu, then the
// swap.
#include <GL/gl.h>

#include "app/app_internal.h"
#include "net/net.h"
#include "race/race.h"
#include "render/render.h"

// "Paused", and online while only watching, the warm-up note: centred in a frame 30 units high.
static void draw_loop_notes(void) {
    int paused_note = loop_state.paused && command_line_options.show_paused;
    int warmup_note = loop_state.followed_is_player && race_is_spectating();
    if (!paused_note && !warmup_note) return;
    ui_begin_fullscreen(30.0f);
    float width = 30.0f * view_half_width / view_half_height;
    if (paused_note) draw_text_centred_shadow(1, 1, 1, 1, 0, width, "Paused");
    if (warmup_note) {
        glTranslatef(0.0f, -27.0f, 0.0f); // 28 units below the top edge
        draw_text_centred_shadow(1, 1, 1, 1, 0, width, "Warmup mode - collisions disabled");
    }
    ui_end();
}

int draw_frame(const KoblFrame* frame) {
    const CommandLineOptions* o = &command_line_options;
    int32_t width = frame->width, height = frame->height;
    screen_width = width;
    screen_height = height;
    // A window the player sized is remembered as the "Windowed" size.
    if (video_mode_in_use == 1) {
        command_line_options.window_width = width;
        command_line_options.window_height = height;
    }
    set_projection((float)width, (float)height, (float)get_setting_number("fov"));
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
        if (o->hud) draw_tv_rider_name(slot);
        break;
    case VIEW_EDITOR:
        if (shell_editor_hooks.draw) shell_editor_hooks.draw();
        break;
    default:
        // An open menu draws the build tag with its own backdrop: one tag on the screen.
        if (menu_page == MENU_CLOSED)
            draw_title_screen("");
        else
            draw_title_backdrop("");
        break;
    }
    if (o->hud) draw_results_overlay(slot);
    if (o->record_video && !loop_state.paused && loop_state.view != VIEW_TITLE)
        capture_video_frame(width, height);
    draw_loop_notes();
    if (shell_menu_hooks.draw) shell_menu_hooks.draw();
    save_pending_screenshot(width, height);
    if (o->glfinish) glFinish();
    return kobl_end_frame(main_window);
}
