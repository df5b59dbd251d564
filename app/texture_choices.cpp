// The four picture lists of the rider and bike choices (riding gear, helmet, bike graphics,
// wheels), built once at start-up and handed to their menu choices; freed at exit.
#include "app/app_internal.h"

static GrowableArray choice_paths[TEXTURE_CHOICE_LISTS];
static GrowableArray choice_names[TEXTURE_CHOICE_LISTS];

void build_texture_choices(void) {
    const ShellMenuHooks* menus = &shell_menu_hooks;
    const char* bike_prefix =
        menus->chosen_bike_graphics_prefix ? menus->chosen_bike_graphics_prefix() : NULL;
    const char* prefixes[TEXTURE_CHOICE_LISTS] = {"rider_body-", "rider_head-", bike_prefix,
                                                  "wheels-"};
    for (int32_t list = 0; list < TEXTURE_CHOICE_LISTS; list++) {
        array_init(&choice_paths[list], sizeof(char*));
        array_init(&choice_names[list], sizeof(char*));
        // Without the menus there is no chosen bike and nobody to offer its pictures to.
        if (!prefixes[list]) continue;
        list_texture_choices(&choice_paths[list], &choice_names[list], prefixes[list]);
        if (menus->set_texture_choice_entries)
            menus->set_texture_choice_entries(list, (const char**)choice_names[list].data,
                                              choice_names[list].count);
    }
}

void free_texture_choices(void) {
    for (int32_t list = 0; list < TEXTURE_CHOICE_LISTS; list++) {
        array_free(&choice_paths[list]);
        array_free(&choice_names[list]);
    }
}
