// The keyboard: SDL's scancodes (USB positions) as PC set-1 scan codes, 0x100 marking the
// extended (E0) keys, so that key codes and saved bindings mean the same keys everywhere; and
// the keyboard's own name for each key.
#include "platform/platform_internal.h"

// One constant table pairs SDL keys with scan codes and labels, and the functions below are
// searches or indexed reads of it. An incoming SDL key becomes a code through scancode_from_sdl,
// while scancode_to_sdl and scancode_keyboard_name start from a code and find the SDL key or its
// label. The size and entry functions let a caller walk the rows by position. Nothing here is
// written at run time, so there is no set-up call and no required order of use.
struct KeyboardKey {
    // A physical position, not the character typed: on a French layout the key printed A sits at
    // SDL_SCANCODE_Q, so it gets 0x10 and the name "Q".
    SDL_Scancode scancode;
    // The largest value in the table is 0x16D, so 16 bits are enough; values are positive, which
    // leaves -1 free to mean "no such key".
    int16_t scan_code;
    const char* name;
};

// Each SDL scancode and each scan code appears in one row, which makes the two conversions exact
// inverses for listed keys; a duplicate would be hidden, since the searches stop at the first
// match. The 0x100 bit separates keys that share a low byte: Enter is 0x1C and Keypad Enter 0x11C,
// Pause is 0x45 and Num Lock 0x145. handle_key adds these numbers to KOBL_EVENT_KEY, so changing
// one changes the event code the key produces.
static const KeyboardKey keyboard_keys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, "Esc"},
    {SDL_SCANCODE_1, 0x02, "1"},
    {SDL_SCANCODE_2, 0x03, "2"},
    {SDL_SCANCODE_3, 0x04, "3"},
    {SDL_SCANCODE_4, 0x05, "4"},
    {SDL_SCANCODE_5, 0x06, "5"},
    {SDL_SCANCODE_6, 0x07, "6"},
    {SDL_SCANCODE_7, 0x08, "7"},
    {SDL_SCANCODE_8, 0x09, "8"},
    {SDL_SCANCODE_9, 0x0A, "9"},
    {SDL_SCANCODE_0, 0x0B, "0"},
    {SDL_SCANCODE_MINUS, 0x0C, "-"},
    {SDL_SCANCODE_EQUALS, 0x0D, "="},
    {SDL_SCANCODE_BACKSPACE, 0x0E, "Backspace"},
    {SDL_SCANCODE_TAB, 0x0F, "Tab"},
    {SDL_SCANCODE_Q, 0x10, "Q"},
    {SDL_SCANCODE_W, 0x11, "W"},
    {SDL_SCANCODE_E, 0x12, "E"},
    {SDL_SCANCODE_R, 0x13, "R"},
    {SDL_SCANCODE_T, 0x14, "T"},
    {SDL_SCANCODE_Y, 0x15, "Y"},
    {SDL_SCANCODE_U, 0x16, "U"},
    {SDL_SCANCODE_I, 0x17, "I"},
    {SDL_SCANCODE_O, 0x18, "O"},
    {SDL_SCANCODE_P, 0x19, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, "["},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, "]"},
    {SDL_SCANCODE_RETURN, 0x1C, "Enter"},
    {SDL_SCANCODE_LCTRL, 0x1D, "Left Ctrl"},
    {SDL_SCANCODE_A, 0x1E, "A"},
    {SDL_SCANCODE_S, 0x1F, "S"},
    {SDL_SCANCODE_D, 0x20, "D"},
    {SDL_SCANCODE_F, 0x21, "F"},
    {SDL_SCANCODE_G, 0x22, "G"},
    {SDL_SCANCODE_H, 0x23, "H"},
    {SDL_SCANCODE_J, 0x24, "J"},
    {SDL_SCANCODE_K, 0x25, "K"},
    {SDL_SCANCODE_L, 0x26, "L"},
    {SDL_SCANCODE_SEMICOLON, 0x27, ";"},
    {SDL_SCANCODE_APOSTROPHE, 0x28, "'"},
    {SDL_SCANCODE_GRAVE, 0x29, "`"},
    {SDL_SCANCODE_LSHIFT, 0x2A, "Left Shift"},
    {SDL_SCANCODE_BACKSLASH, 0x2B, "\\"},
    {SDL_SCANCODE_Z, 0x2C, "Z"},
    {SDL_SCANCODE_X, 0x2D, "X"},
    {SDL_SCANCODE_C, 0x2E, "C"},
    {SDL_SCANCODE_V, 0x2F, "V"},
    {SDL_SCANCODE_B, 0x30, "B"},
    {SDL_SCANCODE_N, 0x31, "N"},
    {SDL_SCANCODE_M, 0x32, "M"},
    {SDL_SCANCODE_COMMA, 0x33, ","},
    {SDL_SCANCODE_PERIOD, 0x34, "."},
    {SDL_SCANCODE_SLASH, 0x35, "/"},
    {SDL_SCANCODE_RSHIFT, 0x36, "Right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, "Keypad *"},
    {SDL_SCANCODE_LALT, 0x38, "Left Alt"},
    {SDL_SCANCODE_SPACE, 0x39, "Space"},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, "Caps Lock"},
    {SDL_SCANCODE_F1, 0x3B, "F1"},
    {SDL_SCANCODE_F2, 0x3C, "F2"},
    {SDL_SCANCODE_F3, 0x3D, "F3"},
    {SDL_SCANCODE_F4, 0x3E, "F4"},
    {SDL_SCANCODE_F5, 0x3F, "F5"},
    {SDL_SCANCODE_F6, 0x40, "F6"},
    {SDL_SCANCODE_F7, 0x41, "F7"},
    {SDL_SCANCODE_F8, 0x42, "F8"},
    {SDL_SCANCODE_F9, 0x43, "F9"},
    {SDL_SCANCODE_F10, 0x44, "F10"},
    {SDL_SCANCODE_PAUSE, 0x45, "Pause"},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, "Scroll Lock"},
    {SDL_SCANCODE_KP_7, 0x47, "Keypad 7"},
    {SDL_SCANCODE_KP_8, 0x48, "Keypad 8"},
    {SDL_SCANCODE_KP_9, 0x49, "Keypad 9"},
    {SDL_SCANCODE_KP_MINUS, 0x4A, "Keypad -"},
    {SDL_SCANCODE_KP_4, 0x4B, "Keypad 4"},
    {SDL_SCANCODE_KP_5, 0x4C, "Keypad 5"},
    {SDL_SCANCODE_KP_6, 0x4D, "Keypad 6"},
    {SDL_SCANCODE_KP_PLUS, 0x4E, "Keypad +"},
    {SDL_SCANCODE_KP_1, 0x4F, "Keypad 1"},
    {SDL_SCANCODE_KP_2, 0x50, "Keypad 2"},
    {SDL_SCANCODE_KP_3, 0x51, "Keypad 3"},
    {SDL_SCANCODE_KP_0, 0x52, "Keypad 0"},
    {SDL_SCANCODE_KP_PERIOD, 0x53, "Keypad ."},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, "Non-US \\"},
    {SDL_SCANCODE_F11, 0x57, "F11"},
    {SDL_SCANCODE_F12, 0x58, "F12"},
    {SDL_SCANCODE_KP_EQUALS, 0x59, "Keypad ="},
    {SDL_SCANCODE_F13, 0x64, "F13"},
    {SDL_SCANCODE_F14, 0x65, "F14"},
    {SDL_SCANCODE_F15, 0x66, "F15"},
    {SDL_SCANCODE_F16, 0x67, "F16"},
    {SDL_SCANCODE_F17, 0x68, "F17"},
    {SDL_SCANCODE_F18, 0x69, "F18"},
    {SDL_SCANCODE_F19, 0x6A, "F19"},
    {SDL_SCANCODE_F20, 0x6B, "F20"},
    {SDL_SCANCODE_F21, 0x6C, "F21"},
    {SDL_SCANCODE_F22, 0x6D, "F22"},
    {SDL_SCANCODE_F23, 0x6E, "F23"},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, "Katakana/Hiragana"},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, "Ro"},
    {SDL_SCANCODE_F24, 0x76, "F24"},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, "Henkan"},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, "Muhenkan"},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, "Yen"},
    {SDL_SCANCODE_KP_COMMA, 0x7E, "Keypad ,"},
    {SDL_SCANCODE_AUDIOPREV, 0x110, "Previous Track"},
    {SDL_SCANCODE_AUDIONEXT, 0x119, "Next Track"},
    {SDL_SCANCODE_KP_ENTER, 0x11C, "Keypad Enter"},
    {SDL_SCANCODE_RCTRL, 0x11D, "Right Ctrl"},
    {SDL_SCANCODE_MUTE, 0x120, "Mute"},
    {SDL_SCANCODE_CALCULATOR, 0x121, "Calculator"},
    {SDL_SCANCODE_AUDIOPLAY, 0x122, "Play/Pause"},
    {SDL_SCANCODE_AUDIOSTOP, 0x124, "Stop"},
    {SDL_SCANCODE_VOLUMEDOWN, 0x12E, "Volume Down"},
    {SDL_SCANCODE_VOLUMEUP, 0x130, "Volume Up"},
    {SDL_SCANCODE_AC_HOME, 0x132, "Browser Home"},
    {SDL_SCANCODE_KP_DIVIDE, 0x135, "Keypad /"},
    {SDL_SCANCODE_PRINTSCREEN, 0x137, "Print Screen"},
    {SDL_SCANCODE_RALT, 0x138, "Right Alt"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x145, "Num Lock"},
    {SDL_SCANCODE_HOME, 0x147, "Home"},
    {SDL_SCANCODE_UP, 0x148, "Up"},
    {SDL_SCANCODE_PAGEUP, 0x149, "Page Up"},
    {SDL_SCANCODE_LEFT, 0x14B, "Left"},
    {SDL_SCANCODE_RIGHT, 0x14D, "Right"},
    {SDL_SCANCODE_END, 0x14F, "End"},
    {SDL_SCANCODE_DOWN, 0x150, "Down"},
    {SDL_SCANCODE_PAGEDOWN, 0x151, "Page Down"},
    {SDL_SCANCODE_INSERT, 0x152, "Insert"},
    {SDL_SCANCODE_DELETE, 0x153, "Delete"},
    {SDL_SCANCODE_LGUI, 0x15B, "Left Windows"},
    {SDL_SCANCODE_RGUI, 0x15C, "Right Windows"},
    {SDL_SCANCODE_APPLICATION, 0x15D, "Menu"},
    {SDL_SCANCODE_POWER, 0x15E, "Power"},
    {SDL_SCANCODE_SLEEP, 0x15F, "Sleep"},
    {SDL_SCANCODE_AC_SEARCH, 0x165, "Browser Search"},
    {SDL_SCANCODE_AC_BOOKMARKS, 0x166, "Browser Favorites"},
    {SDL_SCANCODE_AC_REFRESH, 0x167, "Browser Refresh"},
    {SDL_SCANCODE_AC_STOP, 0x168, "Browser Stop"},
    {SDL_SCANCODE_AC_FORWARD, 0x169, "Browser Forward"},
    {SDL_SCANCODE_AC_BACK, 0x16A, "Browser Back"},
    {SDL_SCANCODE_COMPUTER, 0x16B, "My Computer"},
    {SDL_SCANCODE_MAIL, 0x16C, "Mail"},
    {SDL_SCANCODE_MEDIASELECT, 0x16D, "Media Select"},
};

// Worked out from the table at compile time, so a new row is picked up by the searches and by
// scancode_table_size without another edit.
enum { KEYBOARD_KEY_COUNT = sizeof keyboard_keys / sizeof keyboard_keys[0] };

// Linear search by SDL scancode: SDL_SCANCODE_RCTRL, for example, comes back as 0x11D.
int32_t scancode_from_sdl(SDL_Scancode scancode) {
    for (int32_t i = 0; i < KEYBOARD_KEY_COUNT; i++)
        if (keyboard_keys[i].scancode == scancode) return keyboard_keys[i].scan_code;
    // Callers must test for a negative result before using it as an offset, as handle_key does;
    // SDL_SCANCODE_UNKNOWN has no row and also ends here.
    return -1;
}

// The reverse search, on the full code including the 0x100 bit: 0x48 gives SDL_SCANCODE_KP_8, but
// 0x148 gives SDL_SCANCODE_UP.
SDL_Scancode scancode_to_sdl(int32_t scan_code) {
    for (int32_t i = 0; i < KEYBOARD_KEY_COUNT; i++)
        if (keyboard_keys[i].scan_code == scan_code) return keyboard_keys[i].scancode;
    // Reached for gaps in the numbering such as 0x54, and for -1, so a failed scancode_from_sdl
    // result can be passed straight back in.
    return SDL_SCANCODE_UNKNOWN;
}

// The result points at a string literal in the table: it lasts for the whole run and must not be
// freed or modified.
const char* scancode_keyboard_name(int32_t scan_code) {
    for (int32_t i = 0; i < KEYBOARD_KEY_COUNT; i++)
        if (keyboard_keys[i].scan_code == scan_code) return keyboard_keys[i].name;
    // A code without a row has no label, so the caller needs a NULL check before printing it.
    return NULL;
}

// The exclusive upper bound for the index given to scancode_table_entry.
int32_t scancode_table_size(void) {
    return KEYBOARD_KEY_COUNT;
}

// The index is a row position, not a scan code, and is not checked: it must lie from 0 to
// scancode_table_size() - 1, and the scancode pointer must be valid. Index 0 gives 0x01 with
// SDL_SCANCODE_ESCAPE; positions and codes stop running in step after index 82, which is 0x53,
// because index 83 is 0x56.
int32_t scancode_table_entry(int32_t index, SDL_Scancode* scancode) {
    *scancode = keyboard_keys[index].scancode;
    return keyboard_keys[index].scan_code;
}
