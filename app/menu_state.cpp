// The menus' records the shell routes by, the server history, and the hook tables through which
// the shell reaches the menus and the editor above it.
#include <stdio.h>
#include <string.h>

#include "app/app.h"

int32_t menu_page = MENU_MAIN;
int32_t selected_item;
int32_t menu_keys_blocked;
int32_t menu_lineup[RIDER_SLOTS];
BindingCapture binding_capture;
char server_history[SERVER_HISTORY_ENTRIES][SERVER_HISTORY_BYTES];
int32_t server_history_cursor = -1;

ShellMenuHooks shell_menu_hooks;
ShellEditorHooks shell_editor_hooks;

void remember_server(const char* address) {
    if (!address[0] || strcmp(address, server_history[0]) == 0) return;
    memmove(server_history[1], server_history[0], sizeof server_history - sizeof server_history[0]);
    snprintf(server_history[0], sizeof server_history[0], "%s", address);
    server_history_cursor = -1;
}
