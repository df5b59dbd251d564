// Stand-ins for the parts of the track editor not built yet: the view draws nothing and the
// scene export writes nothing.
#include "editor/editor_internal.h"

void editor_draw(void) {}
void editor_export_pov(void) {}
