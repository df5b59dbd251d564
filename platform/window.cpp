// Opening and closing the one window: the record, the SDL window on the thread that owns it,
// and the order in which they are torn down again.
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

static int options_read;
static int threaded_option;
static int fullscreen_option; // read and kept, as the option table says, but not acted on

static void read_window_options(void) {
    if (options_read) return;
    options_read = 1;
    fullscreen_option = kobl_option_flag("fullscreen", 0);
    threaded_option = kobl_option_flag("threaded", 0);
    kobl_log("Options:\n");
    kobl_log("%10s [%s]\n", "threaded:", threaded_option ? "on" : "off");
    // SDL keeps video and its events on the thread that created the window, so a message
    // thread cannot own it: the option is accepted, and this says what runs instead.
    if (threaded_option)
        kobl_log("No message processing thread: window events are handled on the thread that "
                 "opened the window\n");
}

void window_options_reset(void) {
    options_read = 0;
}

KoblWindow* window_alloc_record(const char* title, int32_t width, int32_t height, uint32_t flags) {
    size_t title_length = strlen(title);
    KoblWindow* window = (KoblWindow*)calloc(1, sizeof(KoblWindow) + title_length + 1);
    if (!window) return NULL;
    window->title = (char*)(window + 1);
    memcpy(window->title, title, title_length + 1);
    window->client_width = width;
    window->client_height = height;
    window->colour_bits = (int32_t)(flags & KOBL_WINDOW_COLOUR_BITS);
    if (!(flags & KOBL_WINDOW_NO_GL)) window->flags |= WINDOW_FLAG_OPENGL;
    if (flags & KOBL_WINDOW_FULLSCREEN) window->flags |= WINDOW_FLAG_FULLSCREEN;
    window->creator_thread_id = SDL_ThreadID();
    return window;
}

int window_create_mutexes(KoblWindow* window) {
    window->frame_mutex = mutex_create();
    window->event_queue_mutex = mutex_create();
    return window->frame_mutex && window->event_queue_mutex;
}

KoblWindow* kobl_open_window(const char* title, int32_t width, int32_t height, uint32_t flags) {
    KoblWindow* window = window_alloc_record(title, width, height, flags);
    disable_display_scaling();
    kobl_list_display_modes();
    read_window_options();
    if (!window) return NULL;
    if (!window_create(window)) {
        window_destroy(window);
        free(window);
        return NULL;
    }
    window_setup_devices(window);
    return window;
}

int window_take_foreground(KoblWindow* window) {
    if (!window->window_handle) return 0;
    // X has no foreground lock; raising and focusing is all there is to hold.
    SDL_RaiseWindow(window->window_handle);
    kobl_log("Foregrounded\n");
    return 1;
}

void window_set_moving(KoblWindow* window, int32_t moving) {
    mutex_lock(window->frame_mutex);
    window->moving_flag = moving;
    mutex_unlock(window->frame_mutex);
}

int window_create(KoblWindow* window) {
    window->window_thread_id = SDL_ThreadID();
    if (!display_connection_hold()) {
        set_last_error("Can't register window class\n");
        kobl_log("SDL: %s\n", SDL_GetError());
        return 0;
    }
    // The close button must only ask; the game decides whether to quit (event 0xDEAD).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

    uint32_t style = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (window->flags & WINDOW_FLAG_OPENGL) style |= SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (window->client_width == 0 || window->client_height == 0)
        get_desktop_size(&window->client_width, &window->client_height);

    kobl_log("Creating window\n");
    window->window_handle =
        SDL_CreateWindow(window->title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         window->client_width, window->client_height, style);
    if (!window->window_handle) {
        set_last_error("Can't create window!\n");
        kobl_log("SDL: %s\n", SDL_GetError());
        return 0;
    }
    window->window_id = SDL_GetWindowID(window->window_handle);
    if (!window_create_mutexes(window)) return 0;

    if (window->flags & WINDOW_FLAG_FULLSCREEN) {
        window->flags &= ~WINDOW_FLAG_FULLSCREEN;
        switch_display_mode(window, window->client_width, window->client_height);
        SDL_ShowWindow(window->window_handle);
        window->flags |= WINDOW_FLAG_FULLSCREEN;
    } else {
        SDL_ShowWindow(window->window_handle);
    }

    SDL_SetWindowData(window->window_handle, "kobl", window);
    if (SDL_GetWindowData(window->window_handle, "kobl") != window) {
        set_last_error("Can't set window user data\n");
        return 0;
    }
    // The screen saver and monitor power-down stay off while the game's window is open.
    SDL_DisableScreenSaver();
    SDL_StartTextInput();
    platform_set_display_open(1); // message boxes may now appear on screen
    window_take_foreground(window);
    return 1;
}

void window_destroy(KoblWindow* window) {
    mutex_destroy(window->frame_mutex);
    mutex_destroy(window->event_queue_mutex);
    window->frame_mutex = NULL;
    window->event_queue_mutex = NULL;
    if (window->axis_name_builder) {
        free(window->axis_name_builder->data);
        free(window->axis_name_builder);
        window->axis_name_builder = NULL;
    }
    free(window->axis_names);
    window->axis_names = NULL;
    if (window->device_list) {
        kobl_log("Closing input devices\n");
        window_destroy_devices(window);
    }
    if (window->window_handle) {
        kobl_log("Destroying window\n");
        // Leaving fullscreen first gives the desktop its own mode back.
        if (window->flags & WINDOW_FLAG_FULLSCREEN)
            SDL_SetWindowFullscreen(window->window_handle, 0);
        SDL_DestroyWindow(window->window_handle);
        window->window_handle = NULL;
        platform_set_display_open(0);
    }
    kobl_log("Window shutdown complete\n");
}

void kobl_close_window(KoblWindow* window) {
    if (!window) return;
    window->close_flag = 1;
    window_destroy(window);
    free(window);
}

SDL_Window* window_get_hwnd(KoblWindow* window) {
    return window->window_handle;
}
