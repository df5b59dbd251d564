// A small track for the targets that read a track's files: the folder "fuzztrack" in the game
// folder, with a flat ground written by the terrain's own save and the generated flat track's
// objects and collision shapes, in a physics world as the shell makes it.
#pragma once

// Once, after fuzz_start: writes the folder and makes the physics world.
void fuzz_make_track(void);
// Loads "fuzztrack" as a race restart does; 1 when it loaded.
int fuzz_load_track(void);
// Loads it once for the targets that read files of a loaded track; ends the process when it
// does not load.
void fuzz_load_track_or_exit(void);
// Frees what the load built.
void fuzz_free_track(void);
// Makes the track list hold the one folder (names from outside count only when listed).
void fuzz_list_track(const char* folder, const char* display_name);
