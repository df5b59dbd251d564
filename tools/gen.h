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
// Hands a file one of the game's writers made at the scratch path to gen_write_file as name,
// and removes the scratch file; 1 when written.
int gen_publish_scratch(const char* scratch, const char* name);
// Writes an 8-bit RGBA picture (top row first) as a PNG file name under the game folder; the
// same pixels always give the same bytes. 1 when written.
int gen_write_png_rgba(const char* name, const uint8_t* rgba, int32_t width, int32_t height);
// Writes a copy of the generated file from under the name to; 1 when written.
int gen_copy_file(const char* from, const char* to);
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
// The default bike's part models, wheels and bike and wheel pictures, shared by every art set.
int gen_bike_models(void);
// The default rider: skinned body, first-person body, helmet, back plate and their pictures.
int gen_rider_models(void);
// One ".shp" file of spheres (x, y, z, radius in the body frame) with one surface (the statue
// shapes of the track objects).
int gen_write_shape(const char* name, const double (*spheres)[4], int count, double friction,
                    double spring, double damping);
// The default tracks' objects: gates, statues, billboards, flaggers, lighting, cameras, map,
// with their models and pictures.
int gen_track_objects(void);
// The default track's riding lines ("lines_novice", "lines_amateur", "lines_expert"), learned
// from laps ridden headless along its course.
int gen_lines(void);
// The HUD's pictures: the tachometer dial "tach.png", the gear cells "shifter.png" and the
// pitboard "pitboard.png".
int gen_hud(void);
// The engine sounds: a ".braap" description per bike class, the four- and two-stroke
// "SOUNDTABLE" tables and their raw 16-bit loops.
int gen_engine_sounds(void);
