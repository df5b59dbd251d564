// The chat line of the console page: the line being typed, the lines sent before it that up
// and down bring back, and the scrolling of the message view.
#include <string.h>

#include "ui/ui_internal.h"

static char chat_text[CHAT_LINE_BYTES];
UiTextField chat_line_field = {"> ", CHAT_LINE_BYTES - 1, chat_text, 0, 1, {-1, -1, -1, -1}};
ChatHistory chat_history = {{}, 1, 0};
int32_t console_scroll;

void reset_chat_line(void) {
    memset(&chat_history, 0, sizeof chat_history);
    chat_history.count = 1;
    memset(chat_text, 0, sizeof chat_text);
    chat_line_field.caret = 0;
    console_scroll = 0;
}

static void show_history_entry(int32_t entry) {
    ui_text_field_set(&chat_line_field, chat_history.entries[entry]);
    chat_line_field.caret = (int32_t)strlen(chat_line_field.text);
}

// The field's text goes back into its entry first, so edits made while browsing stay.
static void browse_history(int32_t step) {
    strcpy(chat_history.entries[chat_history.cursor], chat_line_field.text);
    int32_t cursor = chat_history.cursor + step;
    if (cursor > chat_history.count - 1) cursor = chat_history.count - 1;
    if (cursor < 0) cursor = 0;
    chat_history.cursor = cursor;
    show_history_entry(cursor);
}

static void send_chat_field(void) {
    if (!run_console_line(chat_line_field.text)) return;
    strcpy(chat_history.entries[0], chat_line_field.text);
    if (chat_history.count < CHAT_HISTORY_ENTRIES) chat_history.count++;
    for (int32_t i = chat_history.count - 1; i >= 1; i--)
        memcpy(chat_history.entries[i], chat_history.entries[i - 1], CHAT_LINE_BYTES);
    chat_history.entries[0][0] = 0;
    chat_history.cursor = 0;
    show_history_entry(0);
}

void handle_chat_line_key(uint32_t key) {
    const MenuKeyCodes& k = menu_key_codes;
    if (key == k.enter || key == k.keypad_enter) {
        send_chat_field();
    } else if (key == k.up) {
        browse_history(1);
    } else if (key == k.down) {
        browse_history(-1);
    } else if (key == k.page_up) {
        if (console_scroll < CONSOLE_SCROLL_MAX) console_scroll++;
    } else if (key == k.page_down) {
        if (console_scroll > 0) console_scroll--;
    } else {
        ui_text_field_key(&chat_line_field, key);
    }
}
