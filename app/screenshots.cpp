// The screenshot key: the frame on screen as "@screenshotNNN.png" in the per-user folder. The
// frame is read before its buffers are swapped, so the picture is the frame that is shown.
#include <GL/gl.h>
#include <stdio.h>

#include "app/app_internal.h"

static int32_t screenshot_counter; // the next number; 0 until the data was looked through
static int32_t screenshot_pending;

int32_t next_screenshot_number(const char* const* names) {
    uint32_t largest = 0;
    for (int32_t i = 0; names && names[i]; i++) {
        unsigned number;
        // Whatever follows the number: a PNG screenshot counts as well as a PPM one.
        if (sscanf(names[i], "screenshot%u.ppm", &number) == 1 && number > largest)
            largest = number;
    }
    return (int32_t)largest + 1;
}

uint8_t* read_frame_pixels(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return NULL;
    uint8_t* pixels = (uint8_t*)mem_alloc((uint32_t)width * (uint32_t)height * 3);
    if (!pixels) return NULL;
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    return pixels;
}

void save_screenshot(void) {
    screenshot_pending = 1;
}

void save_pending_screenshot(int32_t width, int32_t height) {
    if (!screenshot_pending) return;
    screenshot_pending = 0;
    int32_t number;
    if (screenshot_counter <= 0) {
        number = next_screenshot_number(list_all_files());
        screenshot_counter = number + 1;
    } else {
        number = screenshot_counter++;
    }
    char name[64];
    snprintf(name, sizeof name, "@screenshot%03d.png", (int)number);
    uint8_t* pixels = read_frame_pixels(width, height);
    int written = pixels && write_png_rgb(name, pixels, width, height);
    mem_free(pixels);
    if (written)
        console_printf("Saved \"%s\"", name + 1);
    else
        console_printf("Could not save \"%s\"", name + 1);
}
