// The 20 control bindings with their default keys, as the settings file stores them and the
// controls page lists them.
#include "ui/ui_internal.h"

// Keeps the table of live bindings and fills it by index from a constant table of labels and key
// names. One run of the reset happens during static initialisation, and a later call puts the
// defaults back over whatever was bound.
ControlBinding control_bindings[CONTROL_BINDING_COUNT];

struct BindingDefault {
    const char* label;
    const char* key_name;
};
static const BindingDefault binding_defaults[CONTROL_BINDING_COUNT] = {
    {"Throttle", "x"},         {"Front Brake", "c"}, {"Rear Brake", "v"},   {"Left", "left"},
    {"Right", "right"},        {"Clutch", "z"},      {"Upshift", "up"},     {"Downshift", "down"},
    {"Sit/Dab", "right ctrl"}, {"Back up", "b"},     {"Lean Forward", "n"}, {"Lean Backward", "m"},
    {"Pause", "pause"},        {"Step", "."},        {"Rewind", "\\"},      {"Skip", "/"},
    {"Previous Bike", "["},    {"Next Bike", "]"},   {"Chat", "t"},         {"Screenshot", "s"},
};

void reset_control_bindings(void) {
    for (int32_t i = 0; i < CONTROL_BINDING_COUNT; i++) {
        ControlBinding* b = &control_bindings[i];
        b->label = binding_defaults[i].label;
        b->key_name = binding_defaults[i].key_name;
        // A default row is bound by key name alone, so code and axis are cleared.
        b->key_code = 0;
        b->axis_name = NULL;
        b->axis = NULL;
        b->axis_min = 0.0f;
        b->axis_max = 1.0f;
        b->rect = {-1, -1, -1, -1};
    }
}

// The comma expression runs the reset for its side effect; initialisers in other files cannot rely
// on it having run.
static int bindings_ready = (reset_control_bindings(), 1);
