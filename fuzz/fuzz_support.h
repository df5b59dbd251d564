// What every fuzz target shares: a per-user folder and a game folder of its own under one
// temporary folder (HOME, XDG_DATA_HOME and VT_HOME point there, so nothing touches a real
// user's files), and the input written as a file there, for the game's own loader to open by
// its name.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Once, from LLVMFuzzerInitialize: makes the folders and points the environment at them.
void fuzz_start(void);
// The per-user folder (root 0) and the game folder (root 1), each ending in "/".
const char* fuzz_user_root(void);
const char* fuzz_game_root(void);
// Writes bytes to relative under the per-user folder (making its folders) and returns the
// "@" name the game opens it by (a static buffer, valid until the next call).
const char* fuzz_write_user_file(const char* relative, const uint8_t* data, size_t size);
// Writes bytes to relative under the game folder; 1 when written.
int fuzz_write_game_file(const char* relative, const uint8_t* data, size_t size);
// Writes a text to relative under the game folder.
void fuzz_write_game_text(const char* relative, const char* text);
// Copies a file of the generated data (VT_GAME_DIR, or VT_HOME as the target started) to
// relative under the game folder; 1 when copied.
int fuzz_copy_generated(const char* generated, const char* relative);
// Copies the generated engine samples the sample tables name into the game folder.
void fuzz_copy_engine_samples(void);
// A hidden window with an OpenGL context, as the game has one when it loads textures; needs a
// display (scripts/fuzz runs the targets under Xvfb). Ends the process when none opens.
void fuzz_open_gl(void);
// Forgets the file index, so files written since are found the way a fresh start finds them.
void fuzz_forget_files(void);
