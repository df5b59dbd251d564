// What the client reads of the command-line options, the bike setup and the settings registry
// (the command line's address, password and test aids, the arcade setting, the "record"
// setting), in one place.
#include "net/net_internal.h"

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

int net_shell_arcade_on(void) {
    return bike_setup.arcade.selected != 0;
}

int32_t net_shell_record_demos(void) {
    return get_setting_choice("record");
}

NetMenuHooks net_menu_hooks;
