// The "Video Mode" entries of the graphics menu with the window size of each: the two fixed
// entries, then every platform mode at the desktop's colour depth, in the platform's order.
#include <stdio.h>
#include <string.h>

#include "app/app_internal.h"

DisplayModeList display_mode_list;
int32_t video_mode_in_use;

enum { MODE_NAME_BYTES = 22 };

void build_display_mode_list_from(const KoblDisplayMode* modes) {
    int32_t count = 2;
    for (int32_t i = 0; modes && modes[i].width; i++)
        if (modes[i].bits_per_pixel == modes[0].bits_per_pixel) count++;
    // One block: the size pairs, the name pointers, then the names' text.
    size_t sizes_bytes = sizeof(int32_t[2]) * count;
    size_t names_bytes = sizeof(char*) * count;
    uint8_t* block =
        (uint8_t*)xmalloc((uint32_t)(sizes_bytes + names_bytes + MODE_NAME_BYTES * count));
    DisplayModeList* list = &display_mode_list;
    list->count = count;
    list->sizes = (int32_t(*)[2])block;
    list->names = (char**)(block + sizes_bytes);
    char* text = (char*)(block + sizes_bytes + names_bytes);
    int32_t entry = 0;
    auto add = [&](const char* name, int32_t width, int32_t height) {
        list->sizes[entry][0] = width;
        list->sizes[entry][1] = height;
        list->names[entry] = text;
        snprintf(text, MODE_NAME_BYTES, "%s", name);
        text += strlen(text) + 1;
        entry++;
    };
    add("Default Fullscreen", 0, 0);
    add("Windowed", 0, 0);
    for (int32_t i = 0; modes && modes[i].width; i++) {
        if (modes[i].bits_per_pixel != modes[0].bits_per_pixel) continue;
        char name[MODE_NAME_BYTES];
        snprintf(name, sizeof name, "%dx%d", modes[i].width, modes[i].height);
        add(name, modes[i].width, modes[i].height);
    }
}

void build_display_mode_list(void) {
    build_display_mode_list_from(kobl_list_display_modes());
}

void free_display_mode_list(void) {
    mem_free(display_mode_list.sizes);
    display_mode_list = {};
}
