// What other subsystems read of a bike.
#include "bike/bike_internal.h"

// Hands out single values from a bike without changing it or testing the pointer, so callers must
// pass an existing bike.
dBodyID bike_get_frame_body(const Bike* bike) {
    return bike->bodies[BIKE_FRAME];
}

dBodyID bike_get_rider_body(const Bike* bike) {
    return bike->bodies[BIKE_RIDER];
}

int32_t bike_get_gear(const Bike* bike) {
    return bike->gear;
}

float bike_get_throttle(const Bike* bike) {
    return bike->throttle;
}

float bike_get_clutch(const Bike* bike) {
    return bike->clutch;
}

const char* bike_get_model_name(const Bike* bike) {
    return bike->definition.model_name;
}

const char* bike_get_class(const Bike* bike) {
    return bike->definition.class_name;
}

// Points into the bike's own buffer, so the text lasts only as long as the bike and changes with
// it.
const char* bike_get_rider_number(const Bike* bike) {
    return bike->number;
}

// After a fallback this is the model's default picture name, not the rider's choice.
const char* bike_get_rider_texture_name(const Bike* bike) {
    return bike->gear_texture_name;
}

const char* bike_get_head_texture_name(const Bike* bike) {
    return bike->helmet_texture_name;
}

const char* bike_get_bike_texture_name(const Bike* bike) {
    return bike->bike_texture_name;
}

const char* bike_get_wheel_texture_name(const Bike* bike) {
    return bike->wheel_texture_name;
}

int bike_needs_flagging(const Bike* bike) {
    // A finished bike yields 0 whatever its trouble value: trouble 2 with finished 0 gives 1, with
    // finished 1 gives 0.
    return bike->trouble != 0 && bike->finished == 0;
}
