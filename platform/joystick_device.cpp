// SDL joysticks as input devices: the roll call at window set-up, their axes and buttons, and
// button changes queued as timed events. SDL's event queue stands in for a device buffer: each
// joystick event is one record, taken when the window's events are pumped or the device read.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

// Turns SDL joystick events into axis values and button states, and queues button changes as timed
// window events. Events arrive through dinput_take_event, which finds the joystick by instance id
// and passes a record to dinput_take_record. Reading or polling a device first drains SDL's queue
// through that same path. A joystick must be acquired, by opening it or activating it for events,
// before its records count. The roll call creates the devices and links in those that were set up
// fully.
enum { MAX_AXES = 100, MAX_BUTTONS = 500, AXIS_LIMIT = 0x7FFF };

// SDL reports -32768 to 32767; cutting the lowest value to -32767 makes both directions equally
// long.
static int32_t clamp_axis(int32_t value) {
    return value < -AXIS_LIMIT ? -AXIS_LIMIT : value > AXIS_LIMIT ? AXIS_LIMIT : value;
}

static void dinput_destroy(KoblDevice* device);

// The destroy pointer serves as the type tag, so a cursor in the same list gives NULL. The cast
// relies on the KoblDevice sitting at the start of JoystickDevice.
static JoystickDevice* as_joystick(KoblDevice* device) {
    return device->destroy == dinput_destroy ? (JoystickDevice*)device : NULL;
}

// Acquiring starts the record stream from the device's present state, so a button already
// held when the device is first used gives no stray release.
static void dinput_acquire(JoystickDevice* joystick) {
    // Opening and activating both lead here, so a second call must not overwrite the state that
    // records have built up since the first.
    if (joystick->acquired) return;
    joystick->acquired = 1;
    SDL_JoystickUpdate();
    if (!(joystick->flags & JOYSTICK_RELATIVE))
        for (int32_t i = 0; i < joystick->device.axis_count; i++)
            joystick->axis_values[i] = clamp_axis(SDL_JoystickGetAxis(joystick->joystick, i));
    // A held button is stored as 0x80, the same value its records carry, so the comparison in
    // dinput_take_record recognises an unchanged button.
    for (int32_t i = 0; i < joystick->device.button_count; i++)
        joystick->button_states[i] = SDL_JoystickGetButton(joystick->joystick, i) ? 0x80 : 0;
}

// The offset addresses a packed state block: four bytes per axis, then one byte per button. With 2
// axes, offset 4 is axis 1, offset 8 is button 0 and offset 11 is button 3. Axis records just
// update the stored value; button changes also post an event.
void dinput_take_record(JoystickDevice* joystick, int32_t offset, int32_t data,
                        uint32_t timestamp) {
    KoblDevice* device = &joystick->device;
    if (offset < 4 * device->axis_count) {
        int32_t axis = offset / 4;
        if (joystick->flags & JOYSTICK_RELATIVE)
            joystick->axis_values[axis] += data;
        else
            joystick->axis_values[axis] = clamp_axis(data);
        return;
    }
    int32_t button = offset - 4 * device->axis_count;
    // Buttons past the count kept at set-up are dropped, and so is a record that repeats the known
    // state, which would otherwise post a second press or release.
    if (button >= device->button_count || (uint32_t)data == joystick->button_states[button]) return;
    joystick->button_states[button] = (uint8_t)data;
    // A stamp ahead of the clock moves this and every later stamp of the device back.
    uint32_t stamp = timestamp - (uint32_t)joystick->adjustment_ms;
    uint32_t now = (uint32_t)kobl_get_time_ms();
    // With the clock at 990 and no adjustment yet, a stamp of 1000 is 10 ahead: the adjustment
    // becomes 10 and the event is stamped 990. A later stamp of 1020 then counts as 1010. The
    // signed difference keeps the test right across the 32-bit wrap.
    if ((int32_t)(stamp - now) > 0) {
        joystick->adjustment_ms = (int32_t)(timestamp - now);
        stamp = now;
    }
    int32_t seconds, microseconds;
    get_message_time(stamp, &seconds, &microseconds);
    // The device id has its low 16 bits clear, so adding the button number can't disturb the
    // device part.
    window_post_timed_event(device->window, device->device_id + (uint32_t)button, data != 0,
                            seconds, microseconds);
}

// Returns 1 when the event belongs to a listed joystick, even if it is then ignored, and 0 when no
// device matches. The event must be an axis or a button event, because any type other than axis
// motion is read as a button.
int dinput_take_event(KoblWindow* window, const SDL_Event* event) {
    SDL_JoystickID which =
        event->type == SDL_JOYAXISMOTION ? event->jaxis.which : event->jbutton.which;
    for (KoblDevice* device = window->device_list; device; device = device->next) {
        JoystickDevice* joystick = as_joystick(device);
        if (!joystick || joystick->instance_id != which) continue;
        if (!joystick->acquired) return 1; // an idle device keeps no records
        if (event->type == SDL_JOYAXISMOTION)
            dinput_take_record(joystick, 4 * event->jaxis.axis, event->jaxis.value,
                               event->jaxis.timestamp);
        else
            dinput_take_record(joystick, 4 * device->axis_count + event->jbutton.button,
                               event->jbutton.state ? 0x80 : 0, event->jbutton.timestamp);
        return 1;
    }
    return 0;
}

// Reads the device: its pending records from SDL's queue, fresh from the driver.
static void dinput_read_device(JoystickDevice* joystick) {
    // The update makes SDL queue the latest changes first, so the drain below includes them.
    SDL_JoystickUpdate();
    SDL_Event events[32];
    int count;
    // Events leave the queue in batches of 32 until none remain or SDL reports an error. The type
    // range also spans ball and hat events, which are removed and discarded. Events of other
    // joysticks come out too and are routed to their own devices.
    while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_JOYBUTTONUP)) >
           0)
        for (int i = 0; i < count; i++)
            if (events[i].type == SDL_JOYAXISMOTION || events[i].type == SDL_JOYBUTTONDOWN ||
                events[i].type == SDL_JOYBUTTONUP)
                dinput_take_event(joystick->device.window, &events[i]);
}

static int dinput_activate(KoblDevice* device) {
    dinput_acquire((JoystickDevice*)device);
    return 1;
}

static int dinput_open(KoblDevice* device) {
    dinput_acquire((JoystickDevice*)device);
    return 1;
}

// While the device still feeds window events it stays acquired, because an idle one would ignore
// its records.
static void dinput_close(KoblDevice* device) {
    if (!device->events_flag) ((JoystickDevice*)device)->acquired = 0;
}

static int32_t dinput_read_axis(KoblDevice* device, int32_t axis) {
    JoystickDevice* joystick = (JoystickDevice*)device;
    dinput_read_device(joystick);
    int32_t value = joystick->axis_values[axis];
    // A relative axis adds up movement, so it is zeroed after the copy is taken: each read returns
    // the movement since the previous one.
    if (joystick->flags & JOYSTICK_RELATIVE) joystick->axis_values[axis] = 0;
    return value;
}

static void dinput_poll(KoblDevice* device) {
    dinput_read_device((JoystickDevice*)device);
}

// Copes with a partly built joystick, since the callback zeroes the record at the start and calls
// this from its failure paths.
static void dinput_free(JoystickDevice* joystick) {
    free(joystick->axis_values);
    free(joystick->button_states);
    if (joystick->joystick) SDL_JoystickClose(joystick->joystick);
    free(joystick);
}

// The name is logged before the release because its text is stored inside the joystick record.
static void dinput_destroy(KoblDevice* device) {
    JoystickDevice* joystick = (JoystickDevice*)device;
    kobl_log("Killing %s\n", device->name);
    if (joystick->adjustment_ms > 0)
        kobl_log("Timestamp adjustment was %d\n", joystick->adjustment_ms);
    dinput_free(joystick);
}

// Sets up joystick index; 0 stops the roll call (out of memory).
static int dinput_device_callback(KoblWindow* window, int index) {
    JoystickDevice* joystick = (JoystickDevice*)calloc(1, sizeof(JoystickDevice));
    const char* instance_name = SDL_JoystickNameForIndex(index);
    if (!instance_name) instance_name = "Joystick";
    char guid[40];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    kobl_log("%s (%s)\n", instance_name, guid);
    if (!joystick) {
        kobl_log("Out of memory\n");
        return 0;
    }
    KoblDevice* device = &joystick->device;
    // The name comes first because the id is computed from it.
    make_device_name(window, instance_name, joystick->name_text);
    device->window = window;
    device->name = joystick->name_text;
    device->device_id = choose_device_id(window, device->name);
    device->activate_for_events = dinput_activate;
    device->open = dinput_open;
    device->close = dinput_close;
    device->read_axis = dinput_read_axis;
    device->poll = dinput_poll;
    device->destroy = dinput_destroy;

    // A joystick that can't be opened is skipped with a result of 1, so the roll call goes on to
    // the next one.
    joystick->joystick = SDL_JoystickOpen(index);
    if (!joystick->joystick) {
        kobl_log("Can't create \"%s\"\n", device->name);
        dinput_free(joystick);
        return 1;
    }
    // Events carry the instance id, not the index used here to open the device, so it is kept for
    // matching.
    joystick->instance_id = SDL_JoystickInstanceID(joystick->joystick);
    int axes = SDL_JoystickNumAxes(joystick->joystick);
    int buttons = SDL_JoystickNumButtons(joystick->joystick);
    if (axes < 0 || buttons < 0) {
        kobl_log("Can't get device caps\n");
        dinput_free(joystick);
        return 1;
    }
    if (axes == 0 && buttons == 0) {
        kobl_log("Ignoring Dunsel device\n");
        dinput_free(joystick);
        return 1;
    }
    kobl_log("%d axes, %d keys\n", axes, buttons);
    if (axes > MAX_AXES) {
        kobl_log("Wow! This thing has a lot of axes!\nThe first ignored axis is called "
                 "\"Axis %d\"\n",
                 MAX_AXES);
        axes = MAX_AXES;
    }
    if (buttons > MAX_BUTTONS) {
        kobl_log("Wow! This thing has a lot of buttons!\nThe first ignored button is called "
                 "\"Button %d\"\n",
                 MAX_BUTTONS);
        buttons = MAX_BUTTONS;
    }
    device->axis_count = axes;
    device->button_count = buttons;
    // SDL's joystick axes are all absolute; balls are not offered as axes.
    for (int i = 0; i < axes; i++) kobl_log("axis %d is %s\n", i, "absolute");

    // The extra element keeps the request above zero bytes for a device without axes; calloc may
    // answer such a request with NULL, which would look like a lack of memory.
    joystick->axis_values = (int32_t*)calloc((size_t)axes + 1, sizeof(int32_t));
    // Rounds up to a multiple of four, and never to zero: 0 buttons give 4 bytes, 3 give 4, 4 give
    // 8 and 10 give 12.
    joystick->button_states = (uint8_t*)calloc(((size_t)buttons + 4) & ~(size_t)3, 1);
    if (!joystick->axis_values || !joystick->button_states) {
        kobl_log("Out of memory\n");
        dinput_free(joystick);
        return 1;
    }
    for (int i = 0; i < axes; i++) {
        char axis_name[256];
        snprintf(axis_name, sizeof axis_name, "%.200s axis %d", device->name, i);
        kobl_log("Adding axis \"%s\"\n", axis_name);
        window_add_axis_name(window, axis_name);
    }
    // Linking comes last, so the failure paths above can free the joystick without taking it out
    // of the list.
    window_add_device(window, device);
    return 1;
}

static const char* const standard_aliases[][2] = {
    {"mouse-x", "Mouse.axis[0]"},          {"mouse-y", "Mouse.axis[1]"},
    {"mouse-left", "Mouse.key[0]"},        {"mouse-right", "Mouse.key[1]"},
    {"mouse-middle", "Mouse.key[2]"},      {"joystick-a-x", "Joystick1.axis[0]"},
    {"joystick-a-y", "Joystick1.axis[1]"}, {"joystick-a-1", "Joystick1.key[0]"},
    {"joystick-a-2", "Joystick1.key[1]"},  {"joystick-b-x", "Joystick2.axis[0]"},
    {"joystick-b-y", "Joystick2.axis[1]"}, {"joystick-b-1", "Joystick2.key[0]"},
    {"joystick-b-2", "Joystick2.key[1]"},
};

// Leaves the window without joysticks, and without the standard aliases, when the option is off or
// SDL's subsystem won't start.
void dinput_roll_call(KoblWindow* window) {
    if (!kobl_option_flag("dinput", 1)) {
        kobl_log("DirectInput disabled\n");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        kobl_log("Can't open direct input library\n");
        kobl_log("SDL: %s\n", SDL_GetError());
        return;
    }
    // Records that the subsystem was started, so that window_destroy_devices shuts it down exactly
    // once.
    window->joystick_held = 1;
    // SDL offers joysticks only; mice and keyboards come as window events whatever this says.
    if (!kobl_option_flag("dinputsticksonly", 1))
        kobl_log("Only joysticks are enumerated as input devices\n");
    kobl_log("DirectInput roll call...\n");
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; index++)
        if (!dinput_device_callback(window, index)) break;
    kobl_log("End of DirectInput roll call\n");
    // The aliases are registered whether or not a matching device was found. An alias the game
    // made earlier for the same name stays in force, because kobl_alias ignores the second.
    for (const auto& alias : standard_aliases) kobl_alias(alias[0], alias[1]);
}
