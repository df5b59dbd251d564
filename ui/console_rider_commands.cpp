// The console commands that reach the followed rider: his engine's pipe, the free camera aimed
// from him, and the bike setup files.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "net/net.h"
#include "race/race.h"
#include "sound/sound.h"
#include "ui/ui_internal.h"

// The followed slot's bike, or NULL when the view follows no rider.
static Bike* followed_bike(void) {
    if (followed_slot < 0 || followed_slot >= RIDER_SLOTS) return NULL;
    return slot_bike[followed_slot];
}

int run_pipe_command(const ConsoleCommand*, const char* argument, const char*) {
    Bike* bike = followed_bike();
    EngineSoundParams* params = bike ? engine_sound_slot_params(followed_slot) : NULL;
    if (!params) return 0;
    const char* bike_class = bike_get_class(bike);
    int four_stroke =
        bike_class && (strcmp(bike_class, "250f") == 0 || strcmp(bike_class, "450f") == 0);
    // What is not given keeps the pipe the engine kind comes with.
    float length = four_stroke ? 5.0f : 1.75f;
    float second_length = four_stroke ? 0.91820717f : 0.3f;
    float gain = four_stroke ? -0.85f : -0.75f;
    int first_tap = 0, last_tap = 15;
    sscanf(argument, "%f %f %f %d %d", &length, &second_length, &gain, &first_tap, &last_tap);
    // A pipe that is no number would feed the engine note NaN for the rest of the race.
    if (!isfinite(length) || !isfinite(second_length) || !isfinite(gain)) {
        console_print("Usage: pipe <length> <second length> <gain> <first tap> <last tap>");
        return 1;
    }
    engine_sound_set_pipe(params, length, second_length, gain, first_tap, last_tap);
    console_print("Pipe updated");
    return 1;
}

int run_camangle_command(const ConsoleCommand*, const char* argument, const char*) {
    if (!followed_bike()) return 0;
    float yaw, pitch;
    if (sscanf(argument, "%f %f", &yaw, &pitch) != 2 || !isfinite(yaw) || !isfinite(pitch)) {
        console_print("Usage: camangle <yaw> <pitch>");
        return 1;
    }
    free_camera.yaw = (float)(yaw * 0.017453292519943295);
    free_camera.pitch = (float)(pitch * 0.017453292519943295);
    free_camera.yaw_rate = 0.0f;
    free_camera.pitch_rate = 0.0f;
    console_print("Camera aimed");
    return 1;
}

int setup_file_name(const char* argument, char* name, size_t size) {
    const char* start = skip_console_space(argument);
    size_t length = strlen(start);
    while (length > 0 && isspace((unsigned char)start[length - 1])) length--;
    int written = snprintf(name, size, "@setups/%.*s", (int)length, start);
    // The name is pasted after the folder: "..", an absolute part or a backslash would reach out
    // of it, and the write's rename could replace any file the player owns.
    if (written < 0 || (size_t)written >= size || length == 0 || !is_safe_data_name(name)) {
        console_print("Bad setup name");
        return 0;
    }
    return 1;
}

int run_readsetup_command(const ConsoleCommand*, const char* argument, const char*) {
    char name[1024];
    int read = setup_file_name(argument, name, sizeof name) && read_bike_setup_file(name);
    console_print(read ? "Setup updated" : "Error reading setup");
    // Either way the player's bike takes the setup as it now stands, and the server hears of it.
    net_mark_description_changed();
    Bike* bike = followed_bike();
    if (bike && slot_kind[followed_slot] == SLOT_PLAYER) apply_bike_setup(bike);
    return 1;
}

int run_writesetup_command(const ConsoleCommand*, const char* argument, const char*) {
    char name[1024];
    int written = setup_file_name(argument, name, sizeof name) && write_bike_setup_file(name);
    console_print(written ? "Setup written" : "Can't write setup");
    return 1;
}
