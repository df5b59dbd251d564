// The bike setup's values: its 57 widget records with their labels, ranges and first values,
// the model list in the menu's order, and the table of setup keys in file order.
#include <stddef.h>
#include <string.h>

#include "bike/bike_internal.h"

namespace {

// A selection is a place in this list, and place 0 is the first choice. Setup files hold the name
// instead, so reordering keeps them readable, but a renamed model needs an entry among the renamed
// models or its old files no longer find it. The names are also what bike definitions are looked
// up by.
const char* const bike_models[BIKE_SETUP_MODELS] = {
    "450uxf(2017)", "qaf450(2017)", "gk450(2017)",  "zv450f(2017)",    "lmz450(2017)",
    "jt450f(2017)", "450uxf(2016)", "qaf450(2016)", "zv450f(2016)",    "lmz450(2016)",
    "jt450f(2016)", "450uxf(2013)", "qaf450(2013)", "zv450f(2013)",    "lmz450(2013)",
    "jt450f(2013)", "450uxf(2011)", "qaf450(2011)", "zv450f(2011)",    "lmz450(2011)",
    "jt450f(2011)", "350uxf(2017)", "350uxf(2013)", "350uxf(2011)",    "250ux(2012)",
    "qa250(2007)",  "zv250(2006)",  "lm250(2008)",  "jt250(2012)",     "250uxf(2017)",
    "qaf250(2017)", "gk250(2017)",  "zv250f(2017)", "lmz250(2017)",    "jt250f(2017)",
    "250uxf(2016)", "qaf250(2016)", "zv250f(2016)", "lmz250(2016)",    "jt250f(2016)",
    "250uxf(2013)", "qaf250(2013)", "zv250f(2013)", "lmz250(2013)",    "jt250f(2013)",
    "250uxf(2009)", "qaf250(2009)", "zv250f(2009)", "lmz250(2009)",    "jt250f(2009)",
    "qaf250(2008)", "zv250f(2008)", "lmz250(2008)", "jt250f(2008)",    "qaf250(2007)",
    "zv250f(2007)", "lmz250(2007)", "jt250f(2007)", "jt250f_se(2006)", "125ux",
    "qa125",        "zv125",        "lm125",        "jt125",           "tk50qa",
    "tk50zv",       "tk50lm",       "tk50jt",
};
// The place is the value: the selection goes to the setters as their on argument, so "Yes" has to
// stay at 1.
const char* no_yes[] = {"No", "Yes"};
// "Antilock" has to stay at 1 for the same reason.
const char* brake_kinds[] = {"Normal", "Antilock"};
// The order is tied to the table that turns this selection into wheelie bits when the setup is
// applied; change both together.
const char* wheelie_modes[] = {"No", "Yes", "Front Only"};
// Until the picture lists are built (and for a model without pictures): the default picture.
const char* default_pictures[] = {"default"};

// Writable storage that the text widget points at: 63 characters and the terminator, matching the
// length given in the record below.
char name_text[64] = "Ned Roostly";
char number_text[4] = "999";

// Rectangles start hidden until a page draws the widget.
#define HIDDEN                                                                                     \
    { -1, -1, -1, -1 }
// The values fill the widget by position, so they must follow its field order. The cast lets
// constant lists through; the strings are not to be written to.
#define CHOICE(label, entries, count, selected)                                                    \
    { label, (const char**)entries, count, selected, HIDDEN }
// Mind the order: first value, step, then the low and high ends. 0.25, 0.0625, 0.0, 0.5 starts at
// 0.25 and moves by a sixteenth within 0 to 0.5.
#define NUMBER(label, value, step, low, high)                                                      \
    { label, value, step, low, high, HIDDEN, 0, 0 }
// The length leaves out the terminator, so the buffer must be at least one byte larger: 3 for the
// four bytes of number_text.
#define TEXT(label, length, text, insert)                                                          \
    { label, length, text, 0, insert, HIDDEN }
#define NO_YES(label, selected) CHOICE(label, no_yes, 2, selected)
// One entry at place 0, so the selection is valid before any picture has been listed.
#define PICTURES(label) CHOICE(label, default_pictures, 1, 0)

} // namespace

// Filled by position, so the rows must stand in the order of the setup's fields. Two number rows
// swapped would still compile, but each would give its label, range and value to the wrong field.
// The stability of 100 derives nothing here: the values after it stand as written until a level is
// applied. Ranges are in menu units and, once converted, lie within the limits of the bike's
// setters, so what the menu shows is not cut there.
const BikeSetup bike_setup_defaults = {
    CHOICE("Bike", bike_models, BIKE_SETUP_MODELS, 0),
    TEXT("Name", 63, name_text, 1),
    TEXT("Number", 3, number_text, 0),
    PICTURES("Riding Gear"),
    PICTURES("Helmet"),
    PICTURES("Bike Graphics"),
    PICTURES("Wheel Graphics"),
    NUMBER("Stability", 100.0, 1.0, 0.0, 100.0),
    NUMBER("Leveling", 20.0, 1.0, 0.0, 100.0),
    NUMBER("Roll Damping", 60.0, 1.0, 0.0, 100.0),
    NUMBER("Roll Limit Angle", 45.0, 1.0, 0.0, 180.0),
    NUMBER("Roll Limit Factor", 10.0, 1.0, 0.0, 64.0),
    NUMBER("Steering Damping", 45.0, 1.0, 0.0, 100.0),
    NUMBER("Steering Strength", 75.0, 1.0, 0.0, 100.0),
    NUMBER("Max Steering Force", 400.0, 5.0, 0.0, 1000.0),
    NUMBER("Direct Steering", 1.0, 0.125, 0.0, 1.0),
    NUMBER("Slow Damping Speed", 40.0, 1.0, 0.0, 100.0),
    NUMBER("Slow Damping Factor", 2.0, 0.25, 1.0, 10.0),
    NUMBER("Landing Damping Falloff", 0.25, 0.0625, 0.0, 0.5),
    NUMBER("Landing Damping Factor", 2.0, 0.25, 1.0, 3.0),
    NUMBER("Full Lock Speed", 10.0, 1.0, 1.0, 100.0),
    NUMBER("Restricted Lock Speed", 50.0, 1.0, 1.0, 100.0),
    NUMBER("Restricted Lock Angle", 7.5, 0.125, 0.0, 45.0),
    NO_YES("Arcade Physics", 1),
    CHOICE("Front Brake", brake_kinds, 2, 1),
    CHOICE("Rear Brake", brake_kinds, 2, 0),
    CHOICE("Stop Wheelies", wheelie_modes, 3, 0),
    NO_YES("Automatic Shifting", 1),
    NO_YES("Dab When Stopped", 1),
    NO_YES("Realign After Fall", 1),
    NO_YES("Sticky Sit/Dab", 0),
    NO_YES("Reversed Steering", 1),
    NO_YES("Lean Indicator", 1),
    NUMBER("Auto Clutch RPMs", 5000.0, 100.0, 0.0, 5000.0),
    NUMBER("Braking Torque (Front)", 250.0, 10.0, 0.0, 500.0),
    NUMBER("Braking Torque (Rear)", 250.0, 10.0, 0.0, 500.0),
    NUMBER("Max Dab Speed (MPH)", 20.0, 1.0, 5.0, 60.0),
    NUMBER("Countershaft Sprocket", 0.0, 1.0, -2.0, 2.0),
    NUMBER("Rear Sprocket", 0.0, 1.0, -2.0, 2.0),
    NUMBER("Fork High Speed Compression Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Fork Low Speed Compression Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Fork High Speed Rebound Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Fork Low Speed Rebound Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Fork Spring Rate", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Fork Preload", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Fork Oil Level", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Shock High Speed Compression Damping", 75.0, 1.0, 0.0, 100.0),
    NUMBER("Shock Low Speed Compression Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Shock High Speed Rebound Damping", 75.0, 1.0, 0.0, 100.0),
    NUMBER("Shock Low Speed Rebound Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Shock Spring Rate", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Shock Preload", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Rider Vertical Spring", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Rider Vertical Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Rider Forward Spring", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Rider Forward Damping", 50.0, 1.0, 0.0, 100.0),
    NUMBER("Rider Mass Distribution", 0.33, 0.01, 0.33, 0.5),
};
// A copy of the records but not of what they point at: both setups share the same two text
// buffers. Editing the name therefore changes what the defaults show as well.
BikeSetup bike_setup = bike_setup_defaults;

// The key in the file is the field's own name, so renaming a field also renames its key, and lines
// under the old key are then ignored when read.
#define KEY(field, kind)                                                                           \
    { #field, kind, offsetof(BikeSetup, field) }
// The order matters, because files are written in it and read line by line. The bike comes before
// bike_texture, since reading a model rebuilds the graphics list and selects its first entry.
// Stability comes before the values it derives: with stability=100 and then leveling=35 the
// leveling ends at 35, while the other way round the level could overwrite it. The kind must match
// the field's type, as the widget is cast by it. Each place needs a key, because the searches
// compare them all.
const BikeSetupKey bike_setup_keys[BIKE_SETUP_VALUES] = {
    KEY(bike, SETUP_CHOICE),
    KEY(name, SETUP_TEXT),
    KEY(number, SETUP_TEXT),
    KEY(rider_texture, SETUP_CHOICE),
    KEY(head_texture, SETUP_CHOICE),
    KEY(bike_texture, SETUP_CHOICE),
    KEY(wheel_texture, SETUP_CHOICE),
    KEY(stability, SETUP_NUMBER),
    KEY(leveling, SETUP_NUMBER),
    KEY(roll_damping, SETUP_NUMBER),
    KEY(roll_limit_angle, SETUP_NUMBER),
    KEY(roll_limit_factor, SETUP_NUMBER),
    KEY(steering_damping, SETUP_NUMBER),
    KEY(steering_strength, SETUP_NUMBER),
    KEY(max_steering_force, SETUP_NUMBER),
    KEY(direct_steering, SETUP_NUMBER),
    KEY(slow_damping_speed, SETUP_NUMBER),
    KEY(slow_damping_factor, SETUP_NUMBER),
    KEY(land_damping_falloff, SETUP_NUMBER),
    KEY(land_damping_factor, SETUP_NUMBER),
    KEY(full_lock_speed, SETUP_NUMBER),
    KEY(restricted_lock_speed, SETUP_NUMBER),
    KEY(restricted_lock, SETUP_NUMBER),
    KEY(arcade, SETUP_CHOICE),
    KEY(front_brake, SETUP_CHOICE),
    KEY(rear_brake, SETUP_CHOICE),
    KEY(stop_wheelies, SETUP_CHOICE),
    KEY(auto_shift, SETUP_CHOICE),
    KEY(auto_dab, SETUP_CHOICE),
    KEY(auto_align, SETUP_CHOICE),
    KEY(sticky_dab, SETUP_CHOICE),
    KEY(reverse_steering, SETUP_CHOICE),
    KEY(lean_indicator, SETUP_CHOICE),
    KEY(auto_clutch_rpms, SETUP_NUMBER),
    KEY(brake_torque, SETUP_NUMBER),
    KEY(rear_brake_torque, SETUP_NUMBER),
    KEY(max_dab_speed, SETUP_NUMBER),
    KEY(front_sprocket_adjustment, SETUP_NUMBER),
    KEY(rear_sprocket_adjustment, SETUP_NUMBER),
    KEY(fork_compression_adjustment, SETUP_NUMBER),
    KEY(fork_slow_compression_adjustment, SETUP_NUMBER),
    KEY(fork_rebound_adjustment, SETUP_NUMBER),
    KEY(fork_slow_rebound_adjustment, SETUP_NUMBER),
    KEY(fork_spring_rate_adjustment, SETUP_NUMBER),
    KEY(fork_preload_adjustment, SETUP_NUMBER),
    KEY(fork_oil_level_adjustment, SETUP_NUMBER),
    KEY(shock_compression_adjustment, SETUP_NUMBER),
    KEY(shock_slow_compression_adjustment, SETUP_NUMBER),
    KEY(shock_rebound_adjustment, SETUP_NUMBER),
    KEY(shock_slow_rebound_adjustment, SETUP_NUMBER),
    KEY(shock_spring_rate_adjustment, SETUP_NUMBER),
    KEY(shock_preload_adjustment, SETUP_NUMBER),
    KEY(rider_yspring, SETUP_NUMBER),
    KEY(rider_ydamping, SETUP_NUMBER),
    KEY(rider_zspring, SETUP_NUMBER),
    KEY(rider_zdamping, SETUP_NUMBER),
    KEY(rider_mass_distribution, SETUP_NUMBER),
};
#undef KEY

// The offset is in bytes, hence the cast to char*. The result has no type of its own: the caller
// casts it according to the key's kind. It points into the setup passed in and lives as long as
// that does.
void* bike_setup_widget(BikeSetup* setup, const BikeSetupKey* key) {
    return (char*)setup + key->offset;
}

// Puts back only values, selections and texts. Assigning the whole default record would also
// overwrite the widgets' rectangles with hidden ones.
void bike_setup_reset(void) {
    // The texts are repeated here because the default records point at the same buffers that
    // editing changes, so the first texts can't be read back from them.
    static const char* const texts[] = {"Ned Roostly", "999"};
    // Moves on only at text keys, so the strings above must follow the table's order: name takes 0
    // and number takes 1. Another text key needs another string, or the index runs past the end.
    int32_t text = 0;
    for (const BikeSetupKey& key : bike_setup_keys) {
        void* widget = bike_setup_widget(&bike_setup, &key);
        // The same offset finds the matching default; it is worked out by hand because
        // bike_setup_widget takes a setup that is not const.
        const void* initial = (const char*)&bike_setup_defaults + key.offset;
        if (key.kind == SETUP_NUMBER)
            ((UiNumber*)widget)->value = ((const UiNumber*)initial)->value;
        else if (key.kind == SETUP_CHOICE)
            ((UiChoice*)widget)->selected = ((const UiChoice*)initial)->selected;
        else
            ui_text_field_set((UiTextField*)widget, texts[text++]);
    }
    // The four picture choices fall back to the lone "default" entry without paths, so no picture
    // is chosen until their lists are handed in again. It comes last, and also puts right the
    // entries and counts, which the loop leaves alone.
    bike_setup_forget_picture_lists();
}
