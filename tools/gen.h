// The default-data generator's shared calls. Each generator step lives in its own gen_*.cpp,
// is declared here and listed once in gen_main.cpp's step table; it writes loose files with
// gen_write_file or adds members to the game-data archive with gen_archive_add. Everything
// written must be the same bytes on every run: no time stamps, no unordered walks.
#pragma once

#include <stdint.h>

// Writes data as the file name (relative, lower case) under the game folder, making its
// folders; an existing file with the same bytes is left untouched so the build sees no change.
int gen_write_file(const char* name, const void* data, uint32_t size);
// Adds a member to "zzzz.saf"; members keep the order in which they are added. 0 on a repeated
// or unusable name.
int gen_archive_add(const char* name, const void* data, uint32_t size);
// Writes "zzzz.saf" from the members added; run after every step.
int gen_write_archive(void);
// Sets the game folder to write (made when missing); 0 when the path is unusable.
int gen_set_output_folder(const char* folder);
// The game folder being written (ends with "/").
const char* gen_output_folder(void);

// ---- Steps ----------------------------------------------------------------------------------
// The archive's own members (its readme).
int gen_archive(void);
// The pictures the texture code falls back to ("colors/white.png").
int gen_pictures(void);
// The font pictures "font.png", "numbers.png" and "numbers-condensed.png", from DejaVu Sans.
int gen_fonts(void);
// The title picture "title.png".
int gen_title(void);
// The default tracks ("rabbithill", "flattest"): terrain files, tiles and "desc".
int gen_tracks(void);
// The collision shapes of the default bike, rider and starting gate (loose ".shp" files).
int gen_shapes(void);
