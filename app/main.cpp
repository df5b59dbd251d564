// The program's entry.
#include "app/app.h"

int main(int argc, char** argv) {
    return run_game(argc, argv);
}
