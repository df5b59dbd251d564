// The setup's four picture choices (riding gear, helmet, bike graphics, wheels): their display
// names and the "@" names behind them, so that the player's rider is built with what he chose.
#include <string.h>

#include "bike/bike_internal.h"

namespace {

UiChoice* const picture_choices[BIKE_PICTURE_LISTS] = {
    &bike_setup.rider_texture, &bike_setup.head_texture, &bike_setup.bike_texture,
    &bike_setup.wheel_texture};
// Parallel to each choice's entries; NULL (the "default" entry) when a list has no paths.
const char* const* picture_paths[BIKE_PICTURE_LISTS];
int32_t picture_path_counts[BIKE_PICTURE_LISTS];

// The bike-graphics choice's own lists, rebuilt for every model chosen.
GrowableArray bike_picture_paths;
GrowableArray bike_picture_names;

} // namespace

const char* bike_setup_graphics_prefix(void) {
    static char prefix[256];
    prefix[0] = 0;
    const UiChoice* bike = &bike_setup.bike;
    if (bike->selected < 0 || bike->selected >= bike->count) return prefix;
    const BikeDefinition* d = find_bike_definition(bike->entries[bike->selected]);
    if (!d || !d->bike_texture_name) return prefix;
    // "@450uxfv2016.png" gives "450uxfv2016-".
    const char* name =
        d->bike_texture_name[0] == '@' ? d->bike_texture_name + 1 : d->bike_texture_name;
    size_t length = strlen(name);
    if (length >= 4 && strcmp(name + length - 4, ".png") == 0) length -= 4;
    if (length > sizeof prefix - 2) length = sizeof prefix - 2;
    memcpy(prefix, name, length);
    prefix[length] = '-';
    prefix[length + 1] = 0;
    return prefix;
}

void bike_setup_set_picture_list(int32_t list, const char** names, const char* const* paths,
                                 int32_t count) {
    if (list < 0 || list >= BIKE_PICTURE_LISTS || !names || count <= 0) return;
    UiChoice* choice = picture_choices[list];
    choice->entries = names;
    choice->count = count;
    picture_paths[list] = paths;
    picture_path_counts[list] = paths ? count : 0;
    if (choice->selected < 0 || choice->selected >= count) choice->selected = 0;
}

void bike_setup_list_bike_pictures(void) {
    UiChoice* pictures = &bike_setup.bike_texture;
    pictures->selected = 0;
    const char* prefix = bike_setup_graphics_prefix();
    // A model without a definition keeps the pictures it had.
    if (!prefix[0]) return;
    list_texture_choices(&bike_picture_paths, &bike_picture_names, prefix);
    bike_setup_set_picture_list(BIKE_PICTURE_BIKE, (const char**)bike_picture_names.data,
                                (const char* const*)bike_picture_paths.data,
                                bike_picture_names.count);
}

void bike_setup_forget_picture_lists(void) {
    static const char* default_entry[] = {"default"};
    for (int32_t list = 0; list < BIKE_PICTURE_LISTS; list++) {
        picture_choices[list]->entries = default_entry;
        picture_choices[list]->count = 1;
        picture_choices[list]->selected = 0;
        picture_paths[list] = NULL;
        picture_path_counts[list] = 0;
    }
}

const char* bike_setup_chosen_picture(int32_t list) {
    if (list < 0 || list >= BIKE_PICTURE_LISTS) return NULL;
    int32_t selected = picture_choices[list]->selected;
    if (selected < 0 || selected >= picture_path_counts[list]) return NULL;
    return picture_paths[list][selected];
}
