// The OpenGL side of the window: the pixel format asked of SDL, the compatibility context made
// current on the opening thread, and the entry points of the driver.
#include <stdlib.h>

#include "platform/platform_internal.h"

// Channel sizes for a colour depth, the way a 15, 16 or 24-bit display packs them.
static void split_colour_bits(int32_t bits, int32_t* red, int32_t* green, int32_t* blue) {
    // The low depths do not divide evenly by three, so they are spelled out. The default drops any
    // remainder: 24 gives 8 per channel and 0 gives 0.
    switch (bits) {
    case 8:
        *red = 3, *green = 3, *blue = 2;
        break;
    case 15:
        *red = 5, *green = 5, *blue = 5;
        break;
    case 16:
        *red = 5, *green = 6, *blue = 5;
        break;
    default:
        *red = *green = *blue = bits / 3;
        break;
    }
}

// Fills every field of format from the total bit counts, without calling SDL. Alpha, depth and
// stencil pass through unchanged; colour and accumulation totals are divided among their channels.
void gl_pixel_format_for(int32_t colour_bits, int32_t alpha_bits, int32_t depth_bits,
                         int32_t stencil_bits, int32_t accumulation_bits, GlPixelFormat* format) {
    // 32 bits of colour means 24 of colour plus padding: asking for 32 finds no format.
    if (colour_bits == 32) colour_bits = 24;
    split_colour_bits(colour_bits, &format->red_bits, &format->green_bits, &format->blue_bits);
    format->alpha_bits = alpha_bits;
    format->depth_bits = depth_bits;
    format->stencil_bits = stencil_bits;
    // From 32 bits up, the total is shared equally by four channels, so 64 gives 16 each. Below
    // that no alpha is asked for: 24 gives 8/8/8 and 0.
    if (accumulation_bits >= 32) {
        format->accum_red_bits = format->accum_green_bits = format->accum_blue_bits =
            format->accum_alpha_bits = accumulation_bits / 4;
    } else {
        split_colour_bits(accumulation_bits, &format->accum_red_bits, &format->accum_green_bits,
                          &format->accum_blue_bits);
        format->accum_alpha_bits = 0;
    }
}

static int apply_pixel_format(const GlPixelFormat* format) {
    // SDL keeps these attributes between windows, so they are reset first to stop an earlier
    // request from leaking into this one.
    SDL_GL_ResetAttributes();
    const struct {
        SDL_GLattr attribute;
        int value;
    } settings[] = {
        {SDL_GL_DOUBLEBUFFER, 1},
        {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY},
        {SDL_GL_RED_SIZE, format->red_bits},
        {SDL_GL_GREEN_SIZE, format->green_bits},
        {SDL_GL_BLUE_SIZE, format->blue_bits},
        {SDL_GL_ALPHA_SIZE, format->alpha_bits},
        {SDL_GL_DEPTH_SIZE, format->depth_bits},
        {SDL_GL_STENCIL_SIZE, format->stencil_bits},
        {SDL_GL_ACCUM_RED_SIZE, format->accum_red_bits},
        {SDL_GL_ACCUM_GREEN_SIZE, format->accum_green_bits},
        {SDL_GL_ACCUM_BLUE_SIZE, format->accum_blue_bits},
        {SDL_GL_ACCUM_ALPHA_SIZE, format->accum_alpha_bits},
    };
    int ok = 1;
    // A refused setting does not end the loop; the remaining ones are still applied and the result
    // reports that at least one failed.
    for (const auto& setting : settings)
        if (SDL_GL_SetAttribute(setting.attribute, setting.value) != 0) ok = 0;
    return ok;
}

// SDL answers these queries from the current context, so this must run after SDL_GL_MakeCurrent.
// The values may differ from those requested, since SDL treats the sizes as minimums.
static void log_pixel_format_in_force(KoblWindow* window) {
    int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    kobl_log("Pixel format: %d/%d/%d colour, %d alpha, %d depth, %d stencil bits\n", red, green,
             blue, alpha, depth, stencil);
    // The two sizes can differ on a high-density display, where one window unit covers several
    // pixels.
    int window_width = 0, window_height = 0, pixel_width = 0, pixel_height = 0;
    SDL_GetWindowSize(window->window_handle, &window_width, &window_height);
    SDL_GL_GetDrawableSize(window->window_handle, &pixel_width, &pixel_height);
    kobl_log("Drawing %dx%d pixels for a %dx%d window\n", pixel_width, pixel_height, window_width,
             window_height);
}

// Returns a window with its context current on the calling thread, or NULL after releasing
// whatever had been set up. The caller ends it with kobl_close_gl_window, which also deletes the
// context.
KoblWindow* kobl_open_gl_window(const char* title, int32_t width, int32_t height, uint32_t flags,
                                int32_t alpha_bits, int32_t depth_bits, int32_t stencil_bits,
                                int32_t accumulation_bits) {
    // SDL picks the visual when it creates the window, so the format is asked for first.
    GlPixelFormat format;
    gl_pixel_format_for((int32_t)(flags & KOBL_WINDOW_COLOUR_BITS), alpha_bits, depth_bits,
                        stencil_bits, accumulation_bits, &format);
    // SDL's video side has to be running before attributes can be set. If it can't be held, or a
    // setting is refused, opening still goes ahead and the later steps decide whether it succeeds.
    if (display_connection_hold()) {
        kobl_log("Choosing pixel format\n");
        if (!apply_pixel_format(&format)) kobl_log("No suitable pixel formats found\n");
    }
    KoblWindow* window = kobl_open_window(title, width, height, flags);
    if (!window) return NULL;

    // Zeroed memory leaves the context null until it is created, which lets kobl_close_gl_window
    // unwind from any of the failures below.
    window->gl = (KoblGlRecord*)calloc(1, sizeof(KoblGlRecord));
    if (!window->gl || !window->window_handle) {
        kobl_close_gl_window(window);
        return NULL;
    }
    window->gl->format = format;
    kobl_log("Creating OpenGL context\n");
    window->gl->context = SDL_GL_CreateContext(window->window_handle);
    if (!window->gl->context) {
        kobl_log("Couldn't create OpenGL context\n");
        kobl_log("SDL: %s\n", SDL_GetError());
        kobl_close_gl_window(window);
        return NULL;
    }
    SDL_GL_MakeCurrent(window->window_handle, window->gl->context);
    log_pixel_format_in_force(window);
    return window;
}

// Accepts NULL and half-opened windows. The context is detached and deleted while the window
// handle still exists, and the window itself goes last.
void kobl_close_gl_window(KoblWindow* window) {
    if (!window) return;
    if (window->gl && window->gl->context) {
        kobl_log("Deleting OpenGL context\n");
        SDL_GL_MakeCurrent(window->window_handle, NULL);
        SDL_GL_DeleteContext(window->gl->context);
    }
    free(window->gl);
    window->gl = NULL;
    kobl_close_window(window);
}

// Ask while the context is current, since on some platforms the address depends on it. A non-null
// result alone does not prove that the driver supports the function.
void* kobl_gl_proc_address(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
