// The 20 control bindings with their default keys, the map from the first twelve to the rider
// controls, and their set-up on the window: key names turned into event codes, axes opened.
#include "app/app_internal.h"

// Turns stored key and axis names into live input for the window. The names in control_bindings
// are the lasting state, while event codes and axis handles are derived from them by
// bind_controls, which needs main_window to exist. reset_control_bindings discards the derived
// state, so bind_controls has to run after it before a key can match. control_map points into
// control_bindings, so a rebind changes the binding and leaves the map's wiring alone.
const char* const control_binding_keys[CONTROL_BINDING_COUNT] = {
    "throttle_key",     "front_brake_key",   "rear_brake_key", "left_key",    "right_key",
    "clutch_key",       "upshift_key",       "downshift_key",  "dab_key",     "back_up_key",
    "lean_forward_key", "lean_backward_key", "pause_key",      "step_key",    "rewind_key",
    "skip_key",         "prev_key",          "next_key",       "console_key", "screenshot_key",
};

// Indexed by the BIND_ values, like control_bindings. The same keys stand in both tables, so a
// changed default must be changed in both, or a reset brings back a different key than the program
// starts with.
static const char* const default_key_names[CONTROL_BINDING_COUNT] = {
    "x", "c", "v",     "left", "right", "z", "up", "down", "right ctrl", "b",
    "n", "m", "pause", ".",    "\\",    "/", "[",  "]",    "t",          "s",
};

// The defaults hold from the start, so "@config" only overrides what it names.
#define DEFAULT_BINDING(label, key)                                                                \
    {                                                                                              \
        label, key, 0, NULL, NULL, 0.0f, 1.0f, {                                                   \
            -1, -1, -1, -1                                                                         \
        }                                                                                          \
    }
ControlBinding control_bindings[CONTROL_BINDING_COUNT] = {
    DEFAULT_BINDING("Throttle", "x"),
    DEFAULT_BINDING("Front Brake", "c"),
    DEFAULT_BINDING("Rear Brake", "v"),
    DEFAULT_BINDING("Left", "left"),
    DEFAULT_BINDING("Right", "right"),
    DEFAULT_BINDING("Clutch", "z"),
    DEFAULT_BINDING("Upshift", "up"),
    DEFAULT_BINDING("Downshift", "down"),
    DEFAULT_BINDING("Sit/Dab", "right ctrl"),
    DEFAULT_BINDING("Back up", "b"),
    DEFAULT_BINDING("Lean Forward", "n"),
    DEFAULT_BINDING("Lean Backward", "m"),
    DEFAULT_BINDING("Pause", "pause"),
    DEFAULT_BINDING("Step", "."),
    DEFAULT_BINDING("Rewind", "\\"),
    DEFAULT_BINDING("Skip", "/"),
    DEFAULT_BINDING("Previous Bike", "["),
    DEFAULT_BINDING("Next Bike", "]"),
    DEFAULT_BINDING("Chat", "t"),
    DEFAULT_BINDING("Screenshot", "s"),
};
#undef DEFAULT_BINDING

// Two bindings share a control by opposite signs: left and right both fully pressed sum to 1 - 1 =
// 0. The closing NULL binding ends the walk in bind_controls.
ControlMapEntry control_map[CONTROL_MAP_ENTRIES + 1] = {
    {&control_bindings[BIND_LEFT], CONTROL_STEER, 1.0f, 0.0f},
    {&control_bindings[BIND_RIGHT], CONTROL_STEER, -1.0f, 0.0f},
    {&control_bindings[BIND_THROTTLE], CONTROL_THROTTLE, 1.0f, 0.0f},
    {&control_bindings[BIND_FRONT_BRAKE], CONTROL_FRONT_BRAKE, 1.0f, 0.0f},
    {&control_bindings[BIND_REAR_BRAKE], CONTROL_REAR_BRAKE, 1.0f, 0.0f},
    {&control_bindings[BIND_UPSHIFT], CONTROL_SHIFT, 1.0f, 0.0f},
    {&control_bindings[BIND_DOWNSHIFT], CONTROL_SHIFT, -1.0f, 0.0f},
    {&control_bindings[BIND_CLUTCH], CONTROL_CLUTCH, 1.0f, 0.0f},
    {&control_bindings[BIND_DAB], CONTROL_SIT, 1.0f, 0.0f},
    {&control_bindings[BIND_BACK_UP], CONTROL_BACK_UP, 1.0f, 0.0f},
    {&control_bindings[BIND_LEAN_FORWARD], CONTROL_LEAN, -1.0f, 0.0f},
    {&control_bindings[BIND_LEAN_BACKWARD], CONTROL_LEAN, 1.0f, 0.0f},
    {NULL, 0, 0.0f, 0.0f},
};

void reset_control_bindings(void) {
    for (int32_t i = 0; i < CONTROL_BINDING_COUNT; i++) {
        ControlBinding* b = &control_bindings[i];
        // Closed before the pointer is overwritten below, or the open handle would be lost.
        if (b->axis) kobl_close_axis(b->axis);
        b->key_name = intern_string(default_key_names[i]);
        b->key_code = 0;
        b->axis_name = NULL;
        b->axis = NULL;
        b->axis_min = 0.0f;
        b->axis_max = 1.0f;
        b->rect = {-1, -1, -1, -1};
    }
}

// A key that the platform does not know keeps code 0 and never fires; an axis that does not
// open leaves the binding's axis NULL and its value 0.
static void bind_one(ControlBinding* b) {
    // Cleared first, so a binding that moved from a key to an axis does not keep the old key's
    // code.
    b->key_code = 0;
    if (b->key_name) {
        // A key name wins over an axis name. An axis already open is kept, so code that changes
        // axis_name must first close the axis and set it to NULL.
        kobl_lookup_key(main_window, &b->key_code, b->key_name);
    } else if (b->axis_name && !b->axis) {
        b->axis = kobl_open_axis(main_window, b->axis_name);
    }
}

void bind_controls(void) {
    progress_control_map = control_map;
    for (ControlMapEntry* e = control_map; e->binding; e++) {
        bind_one(e->binding);
        // Starts released, so a value left by the former key does not carry over.
        e->value = 0.0f;
    }
    // The eight bindings that drive no rider control and so are missing from the map; with its
    // twelve they make up all 20. A binding in neither place keeps code 0.
    static const int extra[] = {BIND_PAUSE, BIND_STEP, BIND_REWIND,  BIND_SKIP,
                                BIND_NEXT,  BIND_PREV, BIND_CONSOLE, BIND_SCREENSHOT};
    for (int b : extra) bind_one(&control_bindings[b]);
    enum { NAVIGATION_KEYS = 15 };
    static const char* const names[NAVIGATION_KEYS] = {
        "up",           "down",      "left",  "right",       "enter",
        "keypad enter", "esc",       "pause", "cursor-left", "cursor-right",
        "page up",      "page down", "close", "home",        "end"};
    // Paired with names by index: both lists must keep the same order and length.
    uint32_t* codes[NAVIGATION_KEYS] = {
        &menu_key_codes.up,           &menu_key_codes.down,    &menu_key_codes.left,
        &menu_key_codes.right,        &menu_key_codes.enter,   &menu_key_codes.keypad_enter,
        &menu_key_codes.esc,          &menu_key_codes.pause,   &menu_key_codes.cursor_left,
        &menu_key_codes.cursor_right, &menu_key_codes.page_up, &menu_key_codes.page_down,
        &menu_key_codes.close,        &menu_key_codes.home,    &menu_key_codes.end};
    for (int i = 0; i < NAVIGATION_KEYS; i++) {
        // Fresh for each name, so an unknown one stores 0 and not the code before it.
        KoblEventCode code = 0;
        kobl_lookup_key(main_window, &code, names[i]);
        *codes[i] = code;
    }
    // An unknown "close" leaves the earlier close_event_code standing.
    if (menu_key_codes.close) close_event_code = menu_key_codes.close;
}

// The axis names stay, so a later bind_controls can open the axes again.
void close_control_axes(void) {
    for (ControlBinding& b : control_bindings) {
        if (b.axis) kobl_close_axis(b.axis);
        b.axis = NULL;
    }
}

float control_axis_value(const ControlBinding* binding, int32_t reading) {
    float span = binding->axis_max - binding->axis_min;
    // Both ends on one reading map nothing: the control stays released instead of NaN.
    if (span == 0.0f) return 0.0f;
    // The ends may run backwards: with axis_min 0 and axis_max -1, a reading of -16384 gives -0.5
    // / -1 = 0.5.
    float v = ((float)reading / 32768.0f - binding->axis_min) / span;
    // Written as a negated test so that NaN also ends as 0; v <= 0 would let it through.
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
