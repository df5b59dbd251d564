// Names of event codes both ways: the special names, the keyboard's own key names, the fixed
// table of key names every binding may use, "0x.." scan codes and device buttons.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "platform/platform_internal.h"

// Turns the text of a binding into an event code, and an event code back into text. A lookup
// resolves aliases, then tries the name tables, a hexadecimal scan code and last a device button,
// so the earlier source wins when a name fits several. The way back picks its source by the code's
// range. Both directions share the table of keyboard names, filled on first use, and text put
// together on the fly is interned so that it outlives the call.
struct NamedCode {
    const char* name;
    uint32_t code;
};

static const NamedCode special_names[] = {
    {"Close", KOBL_EVENT_CLOSE},
    {"Mouse Left", KOBL_EVENT_MOUSE_LEFT},
    {"Mouse Middle", KOBL_EVENT_MOUSE_MIDDLE},
    {"Mouse Right", KOBL_EVENT_MOUSE_RIGHT},
};

// Names and scan codes that bindings may always use, whatever the keyboard calls its keys.
static const NamedCode builtin_keys[] = {
    {"Esc", 0x01},        {"0", 0x0B},           {"1", 0x02},         {"2", 0x03},
    {"3", 0x04},          {"4", 0x05},           {"5", 0x06},         {"6", 0x07},
    {"7", 0x08},          {"8", 0x09},           {"9", 0x0A},         {"A", 0x1E},
    {"B", 0x30},          {"C", 0x2E},           {"D", 0x20},         {"E", 0x12},
    {"F", 0x21},          {"G", 0x22},           {"H", 0x23},         {"I", 0x17},
    {"J", 0x24},          {"K", 0x25},           {"L", 0x26},         {"M", 0x31},
    {"N", 0x32},          {"O", 0x18},           {"P", 0x19},         {"Q", 0x10},
    {"R", 0x13},          {"S", 0x1F},           {"T", 0x14},         {"U", 0x16},
    {"V", 0x2F},          {"W", 0x11},           {"X", 0x2D},         {"Y", 0x15},
    {"Z", 0x2C},          {"-", 0x0C},           {"=", 0x0D},         {"[", 0x1A},
    {"]", 0x1B},          {";", 0x27},           {"'", 0x28},         {"`", 0x29},
    {"\\", 0x2B},         {",", 0x33},           {".", 0x34},         {"/", 0x35},
    {"Backspace", 0x0E},  {"Tab", 0x0F},         {"Enter", 0x1C},     {"Left Ctrl", 0x1D},
    {"Left Shift", 0x2A}, {"Right Shift", 0x36}, {"Space", 0x39},     {" ", 0x39},
    {"Caps Lock", 0x3A},  {"Right Ctrl", 0x11D}, {"Insert", 0x152},   {"Delete", 0x153},
    {"Home", 0x147},      {"End", 0x14F},        {"Page Up", 0x149},  {"Page Down", 0x151},
    {"Up", 0x148},        {"Down", 0x150},       {"Left", 0x14B},     {"Right", 0x14D},
    {"F1", 0x3B},         {"F2", 0x3C},          {"F3", 0x3D},        {"F4", 0x3E},
    {"F5", 0x3F},         {"F6", 0x40},          {"F7", 0x41},        {"F8", 0x42},
    {"F9", 0x43},         {"F10", 0x44},         {"F11", 0x57},       {"F12", 0x58},
    {"Pause", 0x45},      {"Num Lock", 0x145},   {"Keypad /", 0x135}, {"Keypad *", 0x37},
    {"Keypad -", 0x4A},   {"Keypad 7", 0x47},    {"Keypad 8", 0x48},  {"Keypad 9", 0x49},
    {"Keypad +", 0x4E},   {"Keypad 4", 0x4B},    {"Keypad 5", 0x4C},  {"Keypad 6", 0x4D},
    {"Keypad 1", 0x4F},   {"Keypad 2", 0x50},    {"Keypad 3", 0x51},  {"Keypad Enter", 0x11C},
    {"Keypad 0", 0x52},   {"Keypad .", 0x53},
};

// Covers 0x000 to 0x1FF, the plain codes and those with the extended bit 0x100; the limit in
// kobl_lookup_key must agree with it.
enum { SCAN_CODE_COUNT = 512 };
// Once loaded, an empty string marks a key without a name, so readers test the first character.
// Before that the entries are NULL, hence load_key_names comes first.
static const char* keyboard_names[SCAN_CODE_COUNT];
static int keyboard_names_loaded;

static void load_key_names(void) {
    if (keyboard_names_loaded) return;
    keyboard_names_loaded = 1;
    for (int32_t index = 0; index < SCAN_CODE_COUNT; index++) {
        const char* name = scancode_keyboard_name(index);
        const char* pooled = name ? kobl_intern_string(name) : NULL;
        keyboard_names[index] = pooled ? pooled : "";
    }
}

// Orders like strcmp, but ignores case and takes an underscore or any white space for a blank.
// "page_up" equals "Page Up"; "PageUp" does not, since 'u' against the blank gives 117 - 32 = 85.
int loose_name_compare(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = (unsigned char)*a, cb = (unsigned char)*b;
        // Tested before folding, so 0 comes back only when both texts end together: "F1" against
        // "F10" gives 0 - 48.
        if (!ca || !cb) return ca - cb;
        if (isspace(ca) || ca == '_') ca = ' ';
        if (isspace(cb) || cb == '_') cb = ' ';
        ca = tolower(ca);
        cb = tolower(cb);
        if (ca != cb) return ca - cb;
    }
}

static int lookup_builtin_key_code(const char* name, uint32_t* code) {
    load_key_names();
    // The exact pass covers every table before the loose one starts, so an exact built-in "Esc"
    // beats a keyboard name "ESC".
    for (int loose = 0; loose < 2; loose++) {
        auto same = [loose](const char* a, const char* b) {
            return (loose ? loose_name_compare(a, b) : strcmp(a, b)) == 0;
        };
        for (const NamedCode& special : special_names)
            if (same(name, special.name)) return *code = special.code, 1;
        // Keyboard names go before the built-in ones: if the keyboard calls key 0x15 "Z", "Z"
        // gives 0x1015, not 0x102C. Skipping empty entries keeps an empty name from matching a
        // nameless key.
        for (int32_t index = 0; index < SCAN_CODE_COUNT; index++)
            if (keyboard_names[index][0] && same(name, keyboard_names[index]))
                return *code = KOBL_EVENT_KEY + (uint32_t)index, 1;
        for (const NamedCode& key : builtin_keys)
            if (same(name, key.name)) return *code = KOBL_EVENT_KEY + key.code, 1;
    }
    return 0;
}

static int lookup_device_button(KoblWindow* window, const char* name, uint32_t* code) {
    char device_name[64];
    int button;
    // Accepts "Pad.key[3]" and "Pad button 3". The second form stops the device name at a blank,
    // which suits names from make_device_name, as it drops blanks.
    if (sscanf(name, "%63[^.].key[%d]", device_name, &button) != 2 &&
        sscanf(name, "%63s button %d", device_name, &button) != 2)
        return 0;
    // The button must fit the low byte, where kobl_key_name reads it back.
    if (button < 0 || button > 255) return 0;
    KoblDevice* device = find_device_by_name(window, device_name);
    if (!device || button >= device->button_count) return 0;
    // Runs only after both checks, so a failed lookup leaves the device's event mode alone.
    device->events_flag = device->activate_for_events(device);
    *code = device->device_id + (uint32_t)button;
    return 1;
}

int kobl_lookup_key(KoblWindow* window, KoblEventCode* code, const char* name) {
    name = resolve_alias(name);
    uint32_t found;
    if (lookup_builtin_key_code(name, &found)) return *code = found, 1;
    unsigned int scan_code;
    // "0x1e" gives 0x101E; "0x200" is past the table and falls through to the device buttons.
    if (sscanf(name, "0x%x", &scan_code) == 1 && scan_code <= 0x1FF)
        return *code = KOBL_EVENT_KEY + scan_code, 1;
    if (lookup_device_button(window, name, &found)) return *code = found, 1;
    return 0;
}

static const char* device_button_name(KoblDevice* device, int32_t button) {
    char text[1100];
    // At most 1000 characters of name, 8 of " button " and 11 of number fit with the terminator.
    snprintf(text, sizeof text, "%.1000s button %d", device->name, button);
    return kobl_intern_string(text);
}

const char* kobl_key_name(KoblWindow* window, KoblEventCode code) {
    for (const NamedCode& special : special_names)
        if (code == special.code) return special.name;
    if (code >= KOBL_EVENT_KEY && code < (uint32_t)KOBL_EVENT_KEY + SCAN_CODE_COUNT) {
        uint32_t scan_code = code - KOBL_EVENT_KEY;
        load_key_names();
        if (keyboard_names[scan_code][0]) return keyboard_names[scan_code];
        // The first entry with the code wins, so 0x39 is shown as "Space" and not as " ".
        for (const NamedCode& key : builtin_keys)
            if (key.code == scan_code) return key.name;
        char text[16];
        snprintf(text, sizeof text, "0x%x", scan_code);
        return kobl_intern_string(text);
    }
    // The upper half is the device id: 0x00030005 means button 5 of device 0x00030000.
    KoblDevice* device = find_device_by_id(window, code & 0xFFFF0000u);
    return device ? device_button_name(device, (int32_t)(code & 0xFF)) : NULL;
}
