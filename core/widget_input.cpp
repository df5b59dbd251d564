// Keys and clicks on the widgets, and the setters the config reader, the setup files and the
// console change widget values with.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/core_internal.h"

// Turns key codes, mouse clicks among them, into changes of widget state, judging clicks by the
// rectangles and bar ends that drawing left in the widgets. A choice also reacts to typing: the
// letters gather in type_ahead_text, which the choices share and type_ahead_owner claims, and are
// searched for without regard to case. The setters at the end take text instead of keys; those for
// choices and numbers return 0 and leave the widget unchanged when the text does not fit.
const char* ui_find_text(const char* text, const char* needle, int last) {
    size_t n = strlen(needle);
    const char* found = NULL;
    for (const char* p = text; *p; p++) {
        size_t i = 0;
        while (i < n && p[i] && tolower((unsigned char)p[i]) == tolower((unsigned char)needle[i]))
            i++;
        // An empty needle matches at once, except in an empty text, where the loop has no
        // character to start from.
        if (i == n) {
            found = p;
            if (!last) break;
        }
    }
    return found;
}

// 127 is left out because the text field takes it as delete.
static int is_printable(uint32_t key) {
    return key >= 32 && key < 127;
}

// Enter and space count wherever the mouse is, so the caller decides which button gets the key.
int ui_button_pressed(const UiButton* button, uint32_t key) {
    if (key == menu_key_codes.enter || key == menu_key_codes.keypad_enter || key == ' ') return 1;
    return key == menu_key_codes.cursor_left && ui_mouse_in_rect(&button->rect);
}

// Meant for steps of one: a larger overshoot also lands on the first or last entry. count must be
// above 0.
static int32_t wrap_index(int32_t index, int32_t count) {
    if (index < 0) return count - 1;
    if (index >= count) return 0;
    return index;
}

static int entry_matches(const UiChoice* choice, int32_t index) {
    return ui_find_text(choice->entries[index], type_ahead_text, 0) != NULL;
}

// From the selected entry on, at most once round, the first entry holding the typed text.
static int32_t search_entries(const UiChoice* choice) {
    for (int32_t i = 0; i < choice->count; i++) {
        int32_t index = (choice->selected + i) % choice->count;
        if (entry_matches(choice, index)) return index;
    }
    return -1;
}

void ui_choice_key(UiChoice* choice, uint32_t key) {
    // Letters typed for one choice must not continue the search in another.
    if (type_ahead_owner != choice) {
        type_ahead_owner = choice;
        type_ahead_text[0] = 0;
    }
    if (choice->count <= 0) return;
    size_t typed = strlen(type_ahead_text);
    if (key == 8) {
        type_ahead_text[0] = 0;
    } else if (key == 9) {
        // Stepping on first lets the search find the next match; if there is no other, it comes
        // round to the same entry.
        choice->selected = wrap_index(choice->selected + 1, choice->count);
        int32_t found = search_entries(choice);
        if (found >= 0) choice->selected = found;
    } else if (is_printable(key)) {
        // 255 characters and the terminator fill the buffer. The letter is taken back if no entry
        // holds the longer text: from Low in Low, Medium, High, h selects High and a following x
        // is dropped.
        if (typed >= 255) return;
        type_ahead_text[typed] = (char)key;
        type_ahead_text[typed + 1] = 0;
        int32_t found = search_entries(choice);
        if (found >= 0)
            choice->selected = found;
        else
            type_ahead_text[typed] = 0;
    } else if (key == menu_key_codes.enter || key == menu_key_codes.keypad_enter ||
               key == menu_key_codes.right ||
               (key == menu_key_codes.cursor_left && ui_mouse_in_rect(&choice->rect))) {
        type_ahead_text[0] = 0;
        choice->selected = wrap_index(choice->selected + 1, choice->count);
    } else if (key == menu_key_codes.left) {
        type_ahead_text[0] = 0;
        choice->selected = wrap_index(choice->selected - 1, choice->count);
    }
}

// Values are kept to single precision, as the settings always were.
static void store_clamped(UiNumber* number, double value) {
    float v = (float)value;
    if (v < (float)number->min) v = (float)number->min;
    if (v > (float)number->max) v = (float)number->max;
    number->value = v;
}

void ui_number_key(UiNumber* number, uint32_t key) {
    if (key == menu_key_codes.left) {
        store_clamped(number, number->value - number->step);
    } else if (key == menu_key_codes.right) {
        store_clamped(number, number->value + number->step);
    } else if (ui_mouse_in_rect(&number->rect) &&
               (key == menu_key_codes.cursor_left || key == UI_DRAG_KEY) &&
               mouse_x >= number->bar_start - 15 && mouse_x <= number->bar_end + 15 &&
               number->bar_end > number->bar_start && number->step > 0.0) {
        // The conditions above keep both divisors positive. The fraction of the bar is rounded to
        // whole steps from min: with a bar from 100 to 300, range 0 to 10 and step 0.5, mouse_x
        // 153 gives 0.265, so 5.3 steps, rounded to 5, and 2.5. Just left of the bar the fraction
        // is negative and is clamped to min.
        double f = (double)(mouse_x - number->bar_start) / (number->bar_end - number->bar_start);
        store_clamped(number,
                      floor(f * (number->max - number->min) / number->step + 0.5) * number->step +
                          number->min);
    }
}

void ui_text_field_key(UiTextField* field, uint32_t key) {
    int32_t length = (int32_t)strlen(field->text);
    if (key == menu_key_codes.left) {
        if (field->caret > 0) field->caret--;
        // Brings back a caret that stood beyond a text grown shorter.
        if (field->caret > length) field->caret = length;
    } else if (key == menu_key_codes.right) {
        if (field->caret < length) field->caret++;
    } else if (key != 0 && key == menu_key_codes.home) {
        field->caret = 0;
    } else if (key != 0 && key == menu_key_codes.end) {
        field->caret = length;
    } else if (key == 8) {
        if (field->caret > 0 && field->caret <= length) {
            field->caret--;
            // The count includes the terminator: backspace after b in abc moves c and the zero
            // down, leaving ac.
            memmove(field->text + field->caret, field->text + field->caret + 1,
                    length - field->caret);
        }
    } else if (key == 127) {
        if (field->caret < length)
            memmove(field->text + field->caret, field->text + field->caret + 1,
                    length - field->caret);
    } else if (is_printable(key) && field->caret < field->max_length && field->caret >= 0) {
        // With max_length 5 and the caret at 1, inserting x into abcde moves bcd up and gives
        // axbcd. Other insert values overwrite.
        if (field->insert == 1) {
            // The last character falls off when the buffer is full.
            memmove(field->text + field->caret + 1, field->text + field->caret,
                    field->max_length - 1 - field->caret);
            field->text[field->max_length] = 0;
        }
        // Overwriting at the end replaces the terminator; the zero behind it then ends the text.
        field->text[field->caret++] = (char)key;
    }
}

// The comparison is exact, letter case included, and the first of equal names wins.
int ui_choice_set_by_name(UiChoice* choice, const char* text) {
    for (int32_t i = 0; i < choice->count; i++) {
        if (strcmp(choice->entries[i], text) == 0) {
            choice->selected = i;
            return 1;
        }
    }
    return 0;
}

// Text after a leading number is ignored, so 12abc reads as 12. A number out of range is clamped
// and still counts as success.
int ui_number_set_from_text(UiNumber* number, const char* text) {
    float value;
    if (sscanf(text, "%f", &value) != 1) return 0;
    double v = value;
    if (v < number->min) v = number->min;
    if (v > number->max) v = number->max;
    number->value = v;
    return 1;
}

void ui_text_field_set(UiTextField* field, const char* text) {
    // strncpy pads with zeros: the buffer stays zero beyond the text.
    strncpy(field->text, text, field->max_length);
    // strncpy writes no terminator when text has max_length characters or more.
    field->text[field->max_length] = 0;
}
