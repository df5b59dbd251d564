// The menus take their place under the shell: its hook table points at the pages, the settings
// file and the picture choices, and the settings go into core's registry.
#include "ui/ui_internal.h"

void ui_install_shell_hooks(void) {
    ShellMenuHooks* hooks = &shell_menu_hooks;
    hooks->draw = draw_menu;
    hooks->handle_key = handle_menu_key;
    hooks->update_hover = update_menu_hover;
    hooks->poll_binding_capture = poll_binding_capture;
    hooks->end_binding_capture = end_binding_capture;
    hooks->apply_graphics_preset = apply_graphics_preset;
    hooks->read_config = read_config;
    hooks->write_config = write_config;
    hooks->show_list_pages = show_list_pages;
    register_menu_settings();
    // The loading screens project with the player's field of view.
    progress_fov_number = &fov_number;
}
