// What a bike is drawn with: its four pictures with the part models that go with them, the
// fall-backs to the model's default pictures, the number plate and the normal and specular
// maps. Without a window only the picture names and the number text are kept.
#include <GL/gl.h>
#include <stdio.h>
#include <string.h>

#include "bike/bike_internal.h"

namespace {

// A rider's picture choice as bike_create got it: names from a server or a demo are confined
// to plain "@" data names; anything else counts as no choice.
const char* confined(const char* name) {
    return name && is_safe_data_name(name) ? name : NULL;
}

const char* chosen_or_default(const char* chosen, const char* fallback) {
    return intern_string(chosen ? chosen : fallback);
}

void load_bike_group(Bike* bike, const BikeDefinition* d, const char* picture) {
    bike->frame_model = load_bike_part_model(d->frame_model_name, picture, 1);
    bike->side_plates_model = load_bike_part_model(d->side_plates_model_name, picture, 1);
    bike->fork_upper_model = load_bike_part_model(d->fork_upper_model_name, picture, 1);
    bike->front_plate_model = load_bike_part_model(d->front_plate_model_name, picture, 1);
    bike->fork_lower_model = load_bike_part_model(d->fork_lower_model_name, picture, 1);
    bike->swingarm_model = load_bike_part_model(d->swingarm_model_name, picture, 1);
}

void load_wheel_group(Bike* bike, const BikeDefinition* d, const char* picture) {
    bike->front_wheel_model = load_bike_part_model(d->front_wheel_model_name, picture, 1);
    bike->rear_wheel_model = load_bike_part_model(d->rear_wheel_model_name, picture, 1);
}

void load_gear_group(Bike* bike, const BikeDefinition* d, const char* picture) {
    bike->rider_plate_model = load_bike_part_model(d->rider_plate_model_name, picture, 0);
    bike->body_model = load_bike_part_model(d->body_model_name, picture, 1);
    bike->body_model_first_person =
        load_bike_part_model(d->body_model_first_person_name, picture, 0);
}

void load_helmet_group(Bike* bike, const BikeDefinition* d, const char* picture) {
    bike->head_model = load_bike_part_model(d->head_model_name, picture, 1);
}

TextureId load_picture(const char* name) {
    return name ? texture_load(name) : 0;
}

// A colour key of the bike picture's info text: three numbers 0..1, all three or none.
void read_plate_colour(const char* info, const char* key, uint8_t colour[3]) {
    const char* at = info ? strstr(info, key) : NULL;
    if (!at) return;
    float rgb[3];
    if (sscanf(at + strlen(key), "%f,%f,%f", &rgb[0], &rgb[1], &rgb[2]) != 3) return;
    for (int k = 0; k < 3; k++) colour[k] = (uint8_t)(int)(bike_clamp(rgb[k], 0, 1) * 255);
}

void copy_number(Bike* bike, const char* number) {
    memset(bike->number, 0, sizeof bike->number);
    if (number) strncpy(bike->number, number, BIKE_NUMBER_BYTES - 1);
}

// The pictures and models, each group falling back to the model's default picture (and so its
// plain models) when its picture or main model does not load.
void load_pictures_and_models(Bike* bike, const BikeDefinition* d, const char* gear,
                              const char* helmet, const char* body, const char* wheel) {
    bike->bike_texture = load_picture(body);
    bike->wheel_texture = load_picture(wheel);
    bike->gear_texture = load_picture(gear);
    bike->helmet_texture = load_picture(helmet);
    load_bike_group(bike, d, body);
    load_wheel_group(bike, d, wheel);
    load_gear_group(bike, d, gear);
    load_helmet_group(bike, d, helmet);

    if (!bike->bike_texture || !bike->frame_model) {
        body = d->bike_texture_name;
        bike->bike_texture = load_picture(body);
        load_bike_group(bike, d, body);
    }
    if (!bike->wheel_texture || !bike->front_wheel_model || !bike->rear_wheel_model) {
        wheel = d->wheel_texture_name;
        bike->wheel_texture = load_picture(wheel);
        load_wheel_group(bike, d, wheel);
    }
    if (!bike->gear_texture || !bike->body_model) {
        gear = d->gear_texture_name;
        bike->gear_texture = load_picture(gear);
        load_gear_group(bike, d, gear);
    }
    if (!bike->helmet_texture || !bike->head_model) {
        helmet = d->helmet_texture_name;
        bike->helmet_texture = load_picture(helmet);
        load_helmet_group(bike, d, helmet);
    }
    // The names as asked for, not as the cache resolved them: a picture that is a link to
    // another keeps its own name (the engine sound is named after it), as without a window.
    bike->bike_texture_name = intern_string(body);
    bike->wheel_texture_name = intern_string(wheel);
    bike->gear_texture_name = intern_string(gear);
    bike->helmet_texture_name = intern_string(helmet);
}

} // namespace

void bike_load_appearance(Bike* bike, const BikeDefinition* d, const char* number,
                          const char* rider_texture, const char* helmet_texture,
                          const char* bike_texture, const char* wheel_texture) {
    const char* gear = confined(rider_texture);
    const char* helmet = confined(helmet_texture);
    const char* body = confined(bike_texture);
    const char* wheel = confined(wheel_texture);
    copy_number(bike, number);
    if (!main_window) {
        // No GL work without a window: the bike is the same, only nothing is there to draw.
        bike->bike_texture_name = chosen_or_default(body, d->bike_texture_name);
        bike->wheel_texture_name = chosen_or_default(wheel, d->wheel_texture_name);
        bike->gear_texture_name = chosen_or_default(gear, d->gear_texture_name);
        bike->helmet_texture_name = chosen_or_default(helmet, d->helmet_texture_name);
        return;
    }
    load_pictures_and_models(bike, d, gear, helmet, body, wheel);

    uint8_t background[3] = {255, 255, 255}, foreground[3] = {0, 0, 0};
    const char* info = bike->bike_texture ? texture_info(bike->bike_texture) : NULL;
    read_plate_colour(info, "[numberbackground:", background);
    read_plate_colour(info, "[numberforeground:", foreground);
    bike->number_texture = make_number_texture(bike->number, 128, 128, background, foreground);

    find_normal_and_spec_maps(&bike->bike_normal_map, &bike->bike_spec_map, bike->bike_texture_name,
                              d->bike_texture_name);
    find_normal_and_spec_maps(&bike->wheel_normal_map, &bike->wheel_spec_map,
                              bike->wheel_texture_name, d->wheel_texture_name);
    find_normal_and_spec_maps(&bike->gear_normal_map, &bike->gear_spec_map, bike->gear_texture_name,
                              d->gear_texture_name);
    find_normal_and_spec_maps(&bike->helmet_normal_map, &bike->helmet_spec_map,
                              bike->helmet_texture_name, d->helmet_texture_name);
}

void bike_free_appearance(Bike* bike) {
    if (!bike->number_texture) return;
    glDeleteTextures(1, &bike->number_texture);
    bike->number_texture = 0;
    // The plate was counted as a 128 x 128 picture with its mip levels.
    const uint32_t plate_bytes = 87381;
    texture_memory_bytes =
        texture_memory_bytes > plate_bytes ? texture_memory_bytes - plate_bytes : 0;
}
