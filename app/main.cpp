// The program's entry.
#include "app/app.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    register_menu_settings();
    return run_game(argc, argv);
}
