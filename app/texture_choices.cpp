// The four picture lists of the rider and bike choices (riding gear, helmet, bike graphics,
// wheels), built once at start-up and handed to the bike setup's choices; freed at exit.
#include "app/app_internal.h"

static GrowableArray choice_paths[TEXTURE_CHOICE_LISTS];
static GrowableArray choice_names[TEXTURE_CHOICE_LISTS];

void build_texture_choices(void) {
    const char* prefixes[TEXTURE_CHOICE_LISTS] = {"rider_body-", "rider_head-",
                                                  bike_setup_graphics_prefix(), "wheels-"};
    for (int32_t list = 0; list < TEXTURE_CHOICE_LISTS; list++) {
        array_init(&choice_paths[list], sizeof(char*));
        array_init(&choice_names[list], sizeof(char*));
        list_texture_choices(&choice_paths[list], &choice_names[list], prefixes[list]);
        bike_setup_set_picture_list(list, (const char**)choice_names[list].data,
                                    (const char* const*)choice_paths[list].data,
                                    choice_names[list].count);
    }
}

void free_texture_choices(void) {
    for (int32_t list = 0; list < TEXTURE_CHOICE_LISTS; list++) {
        array_free(&choice_paths[list]);
        array_free(&choice_names[list]);
    }
}
