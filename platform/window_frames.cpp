// The frame bracket and the display switches: a frame holds the frame lock from begin to end,
// and every switch between window and fullscreen runs with the moving flag set under that lock,
// so a frame in progress finishes first and none starts during the switch.
#include "platform/platform_internal.h"

KoblFrame* kobl_begin_frame(KoblWindow* window) {
    if (!window->gl) return NULL;
    // A hidden or minimised window has nothing to draw into.
    if (window->window_handle &&
        (SDL_GetWindowFlags(window->window_handle) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        return NULL;
    if (!mutex_lock(window->frame_mutex)) return NULL;
    if (window->moving_flag) {
        mutex_unlock(window->frame_mutex);
        return NULL;
    }
    int width = 0, height = 0;
    if (window->window_handle) SDL_GL_GetDrawableSize(window->window_handle, &width, &height);
    if (width <= 0 || height <= 0) {
        width = window->client_width;
        height = window->client_height;
    }
    window->frame.pixels = NULL;
    window->frame.width = width;
    window->frame.height = height;
    window->frame.pitch = 0;
    window->frame.reserved = 0;
    return &window->frame;
}

int kobl_end_frame(KoblWindow* window) {
    if (!window->gl) return 0;
    SDL_GL_SwapWindow(window->window_handle);
    mutex_unlock(window->frame_mutex);
    return 1;
}

int kobl_request_video_mode(KoblWindow* window, int32_t width, int32_t height, uint32_t flags) {
    SDL_Event event;
    SDL_zero(event);
    event.type = window_message_event_type();
    event.user.windowID = window->window_id;
    event.user.code =
        (flags & KOBL_WINDOW_FULLSCREEN) ? WINDOW_MESSAGE_FULLSCREEN : WINDOW_MESSAGE_WINDOWED;
    event.user.data1 = (void*)(intptr_t)(width * 65536 + height);
    SDL_PushEvent(&event);
    return 1;
}

int window_enter_fullscreen(KoblWindow* window, int32_t width, int32_t height) {
    if (!(window->flags & WINDOW_FLAG_OPENGL)) return 0;
    window->flags &= ~WINDOW_FLAG_FULLSCREEN;
    switch_display_mode(window, width, height);
    SDL_SetWindowPosition(window->window_handle, 0, 0);
    SDL_ShowWindow(window->window_handle);
    window->flags |= WINDOW_FLAG_FULLSCREEN;
    return 1;
}

void window_leave_fullscreen(KoblWindow* window, int32_t width, int32_t height) {
    window->flags &= ~WINDOW_FLAG_FULLSCREEN;
    if (!(window->flags & WINDOW_FLAG_OPENGL) || !window->window_handle) return;
    SDL_HideWindow(window->window_handle);
    SDL_SetWindowFullscreen(window->window_handle, 0); // the desktop gets its own mode back
    if (width == 0 || height == 0) get_desktop_size(&width, &height);
    SDL_SetWindowSize(window->window_handle, width, height);
    SDL_SetWindowPosition(window->window_handle, 0, 0);
    SDL_ShowWindow(window->window_handle);
}
