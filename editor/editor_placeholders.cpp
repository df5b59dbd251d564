// Stand-in for the scene export until it is built: nothing is written.
#include "editor/editor_internal.h"

void editor_export_pov(void) {}
