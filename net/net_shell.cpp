// What the client reads of the shell and the menus (the command line's address, password and
// test aids, the open page, the arcade setting), in one place: the client sits below them, so
// these few values are read up through this file alone.
#include "net/net_internal.h"
#include "ui/ui.h"

const char* net_shell_command_line_address(void) {
    return command_line_options.server_address;
}

const char* net_shell_password(void) {
    return command_line_options.password;
}

double net_shell_fake_lag(void) {
    return command_line_options.fake_lag;
}

int32_t net_shell_fake_loss(void) {
    return command_line_options.fake_loss;
}

int net_shell_description_page_open(void) {
    return menu_page == MENU_BIKE_SETUP || menu_page == MENU_LIST_CHOOSER;
}

int net_shell_arcade_on(void) {
    return bike_setup.arcade.selected != 0;
}

int32_t net_shell_record_demos(void) {
    return get_setting_choice("record");
}
