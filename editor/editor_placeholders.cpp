// Stand-ins for the track editor until it is built: nothing is drawn and no event is used.
#include "editor/editor.h"

void editor_draw(void) {}
void editor_update(void) {}
int editor_handle_key(uint32_t, int) {
    return 0;
}
