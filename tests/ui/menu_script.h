// Key scripts for the page tests: one letter per key press, handed to the open page as the
// main loop would, with the page-change block of a frame cleared between presses.
#pragma once

#include "ui_test_support.h"

// 'd' down, 'u' up, 'l' left, 'r' right, 'e' enter, 'k' keypad enter, 'c' a click at the
// mouse; any other character is sent as its own code (typed text, '*').
inline uint32_t script_key(char letter) {
    switch (letter) {
    case 'd':
        return KEY_DOWN;
    case 'u':
        return KEY_UP;
    case 'l':
        return KEY_LEFT;
    case 'r':
        return KEY_RIGHT;
    case 'e':
        return KEY_ENTER;
    case 'k':
        return KEY_PAD_ENTER;
    case 'c':
        return KEY_CURSOR_LEFT;
    default:
        return (uint32_t)(unsigned char)letter;
    }
}

inline void press_keys(const char* script) {
    for (const char* c = script; *c; c++) {
        menu_keys_blocked = 0;
        handle_menu_key(script_key(*c));
    }
}

// Opens the page and presses the script on it.
inline void run_page_script(int32_t page, const char* script) {
    open_menu_page(page);
    press_keys(script);
}
