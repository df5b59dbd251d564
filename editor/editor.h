// The track editor: its view, control panel, strokes and edits. This is the whole public
// contract of editor/.
#pragma once

#include <stdint.h>

struct KoblWindow;
struct Heightfield;

// ---- The track's editor
// --------------------------------------------------------------------------- After a track's
// terrain has loaded (with --editor): the editor takes up that terrain, its undo ring and the
// track's "edinfo" gradients.
void editor_init(KoblWindow* window, Heightfield* heightfield);
// Before the track is freed: lets go of the undo ring, the gradients and the selections.
void editor_free(void);

// ---- Entry points from the main loop ------------------------------------------------------------
// Draws the editor view (view mode 2).
void editor_draw(void);
// Once a tick in the editor view, after the tick's events.
void editor_update(void);
// A key or mouse-button event in the editor view; 1 when the editor used it.
int editor_handle_key(uint32_t code, int pressed);
