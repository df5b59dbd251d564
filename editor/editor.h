// The track editor: its view, control panel, strokes and edits. This is the whole public
// contract of editor/.
#pragma once

#include <stdint.h>

struct KoblWindow;
struct Heightfield;

// ---- Editor lifetime ---------------------------------------------------------------------------
// After a track's terrain has loaded (with --editor): the editor takes up that terrain, its undo
// ring and the track's "edinfo" gradients.
void editor_init(KoblWindow* window, Heightfield* heightfield);
// Before the track is freed: lets go of the undo ring, the gradients and the selections.
void editor_free(void);
// Once at start: the race's editor hooks call the two above when a track loads and is freed.
void editor_install_race_hooks(void);

// ---- Entry points from the main loop ------------------------------------------------------------
// At start, before the shell runs: the shell's editor hooks point at the three calls below.
void editor_install_shell_hooks(void);
// Draws the editor view (view mode 2).
void editor_draw(void);
// Once a tick in the editor view, after the tick's events.
void editor_update(void);
// A key or mouse-button event in the editor view; 1 when the editor used it.
int editor_handle_key(uint32_t code, int pressed);

// ---- Scene export -------------------------------------------------------------------------------
// Writes the track's statues, billboards and ground as POV-Ray declarations to
// "@<track folder>/track.pov"; a file that cannot be created writes nothing.
void editor_export_pov(void);
// Writes a file name as a POV-Ray identifier: "@", the folders and the extension cut, a "_"
// before a leading digit, every character but letters and digits as "_".
struct FileStream;
void editor_write_pov_identifier(FileStream* stream, const char* file_name);
