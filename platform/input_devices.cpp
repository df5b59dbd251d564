// The window's input devices: their list, ids, set-up and teardown, event polling, and the
// cursor as a two-axis device.
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

// Keeps a window's input devices in a singly linked list and drives them through the function
// pointers in each device. Set-up runs the joystick roll call, adds the cursor, then turns the
// axis names gathered on the way into a null-terminated array. Names and ids are made unique by
// searching the list, so a device must get both before it is added. Teardown closes and destroys
// the devices before it gives up SDL's joystick subsystem.
KoblDevice** window_device_list(KoblWindow* window) {
    return &window->device_list;
}

// Puts the device at the front, so searches meet the latest one first. From here on the list owns
// it, and window_destroy_devices ends it.
void window_add_device(KoblWindow* window, KoblDevice* device) {
    device->next = window->device_list;
    window->device_list = device;
}

KoblDevice* find_device_by_name(KoblWindow* window, const char* name) {
    for (KoblDevice* device = window->device_list; device; device = device->next)
        if (strcmp(device->name, name) == 0) return device;
    return NULL;
}

KoblDevice* find_device_by_id(KoblWindow* window, uint32_t device_id) {
    for (KoblDevice* device = window->device_list; device; device = device->next)
        if (device->device_id == device_id) return device;
    return NULL;
}

// Derives the id from the name, so a device tends to keep its id between runs. For \"AB\" the sums
// are 65 and 66, giving 65 + 256 * 66 = 16961, or 0x4241, and the id 0x42410000. The low 16 bits
// stay clear for the button number.
uint32_t choose_device_id(KoblWindow* window, const char* name) {
    int32_t even_sum = 0, odd_sum = 0;
    for (int32_t i = 0; name[i]; i++) {
        // The signed cast gives bytes above 127 the same sum whether or not plain char is signed
        // on the platform.
        if (i % 2 == 0)
            even_sum += (signed char)name[i];
        else
            odd_sum += (signed char)name[i];
    }
    // A non-negative remainder: bit 31 of an event code is the queue's release flag, so an id
    // must stay within 15 bits above the button number.
    int32_t value = ((even_sum + 256 * odd_sum) % 32768 + 32768) % 32768;
    // A taken id moves on to the next value, wrapping from 0x7FFF to 0. Zero is skipped because it
    // is the answer for no free id.
    for (int32_t tries = 0; tries < 65535; tries++) {
        uint32_t candidate = (uint32_t)value << 16;
        if (candidate != 0 && !find_device_by_id(window, candidate)) return candidate;
        value = (value + 1) & 0x7FFF;
    }
    return 0;
}

void make_device_name(KoblWindow* window, const char* instance_name,
                      char name[DEVICE_NAME_MAX + 1]) {
    // Axis and button names are parsed with at most 63 characters of device name; a longer
    // name could be listed but never bound.
    char stripped[DEVICE_NAME_MAX + 1];
    int32_t length = 0;
    for (const char* at = instance_name; *at && length < DEVICE_NAME_MAX; at++)
        if (*at != ' ' && *at != '.') stripped[length++] = *at;
    stripped[length] = 0;
    memcpy(name, stripped, (size_t)length + 1);
    // The first holder keeps the plain name and later ones are numbered from 2: \"Game Pad 1.0\"
    // becomes \"GamePad10\", then \"GamePad10#2\".
    for (int32_t number = 2; find_device_by_name(window, name); number++) {
        char suffix[16];
        int32_t suffix_length = snprintf(suffix, sizeof suffix, "#%d", number);
        // A long name gives up its tail to make room for the suffix, so the result still fits the
        // buffer.
        int32_t keep =
            length < DEVICE_NAME_MAX - suffix_length ? length : DEVICE_NAME_MAX - suffix_length;
        memcpy(name, stripped, (size_t)keep);
        memcpy(name + keep, suffix, (size_t)suffix_length + 1);
    }
}

void poll_event_devices(KoblDevice* list) {
    for (KoblDevice* device = list; device; device = device->next)
        if (device->events_flag) device->poll(device);
}

void window_destroy_devices(KoblWindow* window) {
    KoblDevice* device = window->device_list;
    // The list is emptied before any device is destroyed, so a search made during teardown can't
    // reach a freed one.
    window->device_list = NULL;
    while (device) {
        KoblDevice* next = device->next;
        // However many times a device was opened, it is closed once here.
        if (device->open_count > 0) {
            device->open_count = 0;
            device->close(device);
        }
        device->destroy(device);
        device = next;
    }
    // This comes after the loop because destroying a joystick closes its SDL handle, which needs
    // the subsystem still running.
    if (window->joystick_held) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        window->joystick_held = 0;
    }
}

// The cursor: axis 0 its x, axis 1 its y, in the window's client pixels.
static int cursor_activate(KoblDevice*) {
    return 1;
}
static int cursor_open(KoblDevice*) {
    return 1;
}
static void cursor_close(KoblDevice*) {}
static void cursor_poll(KoblDevice*) {}
static void cursor_destroy(KoblDevice* device) {
    free(device);
}

// Subtracts the window's position from the desktop position: a pointer at x 500 over a window at
// 120 reads 380. Outside the window the result can be negative or exceed its size, and without a
// window handle it stays in desktop coordinates.
static int32_t cursor_read_axis(KoblDevice* device, int32_t axis) {
    int x = 0, y = 0, window_x = 0, window_y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    if (device->window->window_handle)
        SDL_GetWindowPosition(device->window->window_handle, &window_x, &window_y);
    return axis == 0 ? x - window_x : y - window_y;
}

void cursor_create_device(KoblWindow* window) {
    KoblDevice* device = (KoblDevice*)calloc(1, sizeof(KoblDevice));
    if (!device) return;
    device->window = window;
    device->name = "cursor";
    device->device_id = choose_device_id(window, "cursor");
    device->axis_count = 2;
    device->activate_for_events = cursor_activate;
    device->open = cursor_open;
    device->close = cursor_close;
    device->read_axis = cursor_read_axis;
    device->poll = cursor_poll;
    device->destroy = cursor_destroy;
    window_add_device(window, device);
    kobl_alias("cursor-x", "cursor.axis[0]");
    kobl_alias("cursor-y", "cursor.axis[1]");
}

// Hands the gathered names to the window with a null entry at the end. If that entry can't be
// added, the array is dropped and axis_names is left as it was.
static void finish_axis_names(KoblWindow* window) {
    KoblArray* builder = window->axis_name_builder;
    if (!builder) return;
    window->axis_name_builder = NULL;
    if (growable_array_append(builder, NULL)) {
        // Trimming is optional: when realloc fails the old block is still valid and is used
        // instead.
        void* shrunk = realloc(builder->data, (size_t)builder->count * sizeof(const char*));
        window->axis_names = (const char**)(shrunk ? shrunk : builder->data);
    } else {
        free(builder->data);
    }
    free(builder);
}

void window_setup_devices(KoblWindow* window) {
    KoblArray* builder = (KoblArray*)calloc(1, sizeof(KoblArray));
    // If either allocation fails, axis_name_builder is not set here and the devices are still set
    // up.
    void* data = builder ? malloc(16 * sizeof(const char*)) : NULL;
    if (data) {
        *builder = {data, 16, 0, (int32_t)sizeof(const char*)};
        window->axis_name_builder = builder;
    } else {
        free(builder);
    }
    dinput_roll_call(window);
    cursor_create_device(window);
    // Must follow the roll call, which adds its axis names while the builder is still in place.
    finish_axis_names(window);
    kobl_alias("cursor-left", "Mouse Left");
    kobl_alias("cursor-middle", "Mouse Middle");
    kobl_alias("cursor-right", "Mouse Right");
}
