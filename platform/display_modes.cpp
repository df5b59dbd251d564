// The display-mode list (built once per run from SDL's modes), the choice of a fullscreen size
// with the least excess over the asked one, the switch itself, and the high-DPI setting.
#include <stdlib.h>

#include "platform/platform_internal.h"

// Picks and applies a fullscreen size from a cached list of display modes. SDL's modes are
// converted to raw entries, filtered by depth and stripped of duplicates into a list ended by a
// zero entry; switch_display_mode then takes the best fit and lets SDL match it to a real mode.
// The high-DPI hints are set before the video connection is made, because SDL reads the awareness
// hint when video starts. The finished list is kept for the whole run, so pointers to it stay
// valid.
static int scaling_done;
// Stays NULL after a failure, so the next call tries again.
static KoblDisplayMode* mode_list;

void disable_display_scaling(void) {
    if (scaling_done) return;
    // Set before the hints are tried, so a failure is not retried.
    scaling_done = 1;
    // Draw in real pixels: per-monitor awareness where SDL offers it (Windows), and drawables
    // sized in pixels everywhere (SDL_WINDOW_ALLOW_HIGHDPI on each window).
    int aware = SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitor");
    int pixels = SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (aware && pixels)
        kobl_log("Display scaling disabled via SDL high-DPI hints\n");
    else
        kobl_log("Failed to disable display scaling\n");
}

static int depth_is_listed(int32_t bits) {
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Refresh rate is not compared: the same size and depth at 60 and 75 Hz make one entry, and the
// first one found stays.
int display_mode_is_duplicate(const KoblDisplayMode* list, int32_t count,
                              const KoblDisplayMode* mode) {
    for (int32_t i = 0; i < count; i++)
        if (list[i].width == mode->width && list[i].height == mode->height &&
            list[i].bits_per_pixel == mode->bits_per_pixel)
            return 1;
    return 0;
}

KoblDisplayMode* display_modes_build(const RawDisplayMode* registry, const RawDisplayMode* modes,
                                     int32_t count) {
    // Two spare entries: one for the registry mode, one for the zero terminator. Ten modes get 12
    // slots, of which at most 11 are filled.
    KoblDisplayMode* list = (KoblDisplayMode*)calloc((size_t)count + 2, sizeof(KoblDisplayMode));
    if (!list) return NULL;
    int32_t listed = 0;
    if (registry) {
        // The desktop mode goes in first, so the same mode met again in the loop is the one
        // skipped.
        if (depth_is_listed(registry->bits_per_pixel)) {
            list[listed++] = {registry->width, registry->height, registry->bits_per_pixel};
            kobl_log("Registry mode is %dx%dx%d@%dhz\n", registry->width, registry->height,
                     registry->bits_per_pixel, registry->refresh_hz);
        } else {
            kobl_log("Registry mode is %dx%dx%d@%dhz (ignored)\n", registry->width,
                     registry->height, registry->bits_per_pixel, registry->refresh_hz);
        }
    }
    for (int32_t i = 0; i < count; i++) {
        const RawDisplayMode* raw = &modes[i];
        if (!depth_is_listed(raw->bits_per_pixel)) {
            kobl_log("Found mode %dx%dx%d@%dhz (ignored)\n", raw->width, raw->height,
                     raw->bits_per_pixel, raw->refresh_hz);
            continue;
        }
        KoblDisplayMode mode = {raw->width, raw->height, raw->bits_per_pixel};
        if (display_mode_is_duplicate(list, listed, &mode)) continue;
        list[listed++] = mode;
        kobl_log("Found mode %dx%dx%d@%dhz\n", raw->width, raw->height, raw->bits_per_pixel,
                 raw->refresh_hz);
    }
    return list; // the entry after the last is still all zero
}

static void raw_mode_from_sdl(const SDL_DisplayMode* sdl, RawDisplayMode* raw) {
    raw->width = sdl->w;
    raw->height = sdl->h;
    raw->bits_per_pixel = (int32_t)SDL_BITSPERPIXEL(sdl->format);
    raw->refresh_hz = sdl->refresh_rate;
}

const KoblDisplayMode* kobl_list_display_modes(void) {
    if (mode_list) return mode_list;
    disable_display_scaling();
    if (!display_connection_hold()) {
        kobl_log("Can't read display modes: %s\n", SDL_GetError());
        return NULL;
    }
    int count = SDL_GetNumDisplayModes(0);
    if (count < 0) count = 0;
    // The extra entry keeps the request above zero bytes, where calloc may return NULL without
    // having failed.
    RawDisplayMode* raw = (RawDisplayMode*)calloc((size_t)count + 1, sizeof(RawDisplayMode));
    if (raw) {
        for (int i = 0; i < count; i++) {
            SDL_DisplayMode sdl;
            // A mode SDL can't describe stays all zero, and its depth of 0 gets it ignored by the
            // build.
            if (SDL_GetDisplayMode(0, i, &sdl) == 0) raw_mode_from_sdl(&sdl, &raw[i]);
        }
        SDL_DisplayMode desktop;
        RawDisplayMode registry;
        int have_registry = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
        if (have_registry) raw_mode_from_sdl(&desktop, &registry);
        mode_list = display_modes_build(have_registry ? &registry : NULL, raw, count);
        free(raw);
    }
    return mode_list;
}

int get_desktop_size(int32_t* width, int32_t* height) {
    SDL_DisplayMode desktop;
    // Does not start video itself; without it the caller gets 640x480 and a result of 0.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        *width = desktop.w;
        *height = desktop.h;
        return 1;
    }
    *width = 640;
    *height = 480;
    return 0;
}

// Returns nonzero when the chosen size has to be set explicitly, 0 when the desktop's own mode
// will do.
int display_mode_choose(const KoblDisplayMode* list, int32_t width, int32_t height,
                        int32_t desktop_width, int32_t desktop_height, int desktop_known,
                        int32_t* chosen_width, int32_t* chosen_height) {
    *chosen_width = desktop_width;
    *chosen_height = desktop_height;
    if (width == 0 || height == 0) return 0;
    const KoblDisplayMode* best = NULL;
    // Ends at the zero entry, and a NULL list is simply skipped.
    for (const KoblDisplayMode* mode = list; mode && mode->width; mode++) {
        if (mode->width < width || mode->height < height) continue;
        int32_t excess = mode->width + mode->height - width - height;
        // For 800x600, 1024x768 has an excess of 392 and 1280x720 one of 600, so the first wins.
        // Ties keep the earlier entry; depth plays no part.
        if (!best || excess < best->width + best->height - width - height) best = mode;
    }
    if (best) {
        *chosen_width = best->width;
        *chosen_height = best->height;
    }
    // With the desktop unknown its size is only the fallback, so matching it proves nothing and
    // the size must still be set.
    return !desktop_known || *chosen_width != desktop_width || *chosen_height != desktop_height;
}

int switch_display_mode(KoblWindow* window, int32_t width, int32_t height) {
    int32_t desktop_width, desktop_height;
    int desktop_known = get_desktop_size(&desktop_width, &desktop_height);
    int32_t chosen_width, chosen_height;
    int sized = display_mode_choose(kobl_list_display_modes(), width, height, desktop_width,
                                    desktop_height, desktop_known, &chosen_width, &chosen_height);
    // Stored before SDL is asked, so the fields hold the chosen size even if the switch fails.
    window->fullscreen_width = chosen_width;
    window->fullscreen_height = chosen_height;

    int display = SDL_GetWindowDisplayIndex(window->window_handle);
    if (display < 0) display = 0;
    SDL_DisplayMode mode;
    SDL_zero(mode);
    // If the desktop mode can't be read, the chosen size is requested instead.
    if (!sized && SDL_GetDesktopDisplayMode(display, &mode) != 0) sized = 1;
    if (sized) {
        // Only the size is asked for; depth and refresh stay the desktop's.
        SDL_DisplayMode wanted;
        SDL_zero(wanted);
        wanted.w = chosen_width;
        wanted.h = chosen_height;
        // SDL returns NULL when no mode is large enough; the bare size is then passed on.
        if (!SDL_GetClosestDisplayMode(display, &wanted, &mode)) mode = wanted;
    }
    // The mode is set first because SDL applies it on entering fullscreen; if that fails,
    // fullscreen is not attempted.
    return SDL_SetWindowDisplayMode(window->window_handle, &mode) == 0 &&
           SDL_SetWindowFullscreen(window->window_handle, SDL_WINDOW_FULLSCREEN) == 0;
}
