// What a bike is drawn with: the picture names, the rider number and, once the texture and
// model layers are in, the pictures, part models and number plate.
#include <string.h>

#include "bike/bike_internal.h"

void bike_load_appearance(Bike* bike, const BikeDefinition* d, const char* number,
                          const char* rider_texture, const char* helmet_texture,
                          const char* bike_texture, const char* wheel_texture) {
    bike->bike_texture_name = intern_string(bike_texture ? bike_texture : d->bike_texture_name);
    bike->wheel_texture_name = intern_string(wheel_texture ? wheel_texture : d->wheel_texture_name);
    bike->gear_texture_name = intern_string(rider_texture ? rider_texture : d->gear_texture_name);
    bike->helmet_texture_name =
        intern_string(helmet_texture ? helmet_texture : d->helmet_texture_name);
    memset(bike->number, 0, sizeof bike->number);
    if (number) strncpy(bike->number, number, BIKE_NUMBER_BYTES - 1);
}

void bike_free_appearance(Bike* bike) {
    (void)bike;
}
