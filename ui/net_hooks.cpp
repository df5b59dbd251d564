// The menus' part of the client's hook table: a changed rider description is sent again only
// once the bike setup page and its list chooser are closed.
#include "net/net.h"
#include "ui/ui.h"

static int description_page_open(void) {
    return menu_page == MENU_BIKE_SETUP || menu_page == MENU_LIST_CHOOSER;
}

void ui_install_net_hooks(void) {
    net_menu_hooks.description_page_open = description_page_open;
}
