// The fuzz targets' track folder and its load.
#include "fuzz/fuzz_track.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app.h"
#include "fuzz/fuzz_support.h"
#include "race/race_internal.h"
#include "terrain/terrain.h"

namespace {
// Writes a small track folder under the game root and sets up the terrain and physics globals that
// a load uses. fuzz_make_track runs once, after fuzz_start; loads then go through load_track with
// track_folder naming that folder. fuzz_free_track undoes a load but keeps the world and this
// field, so a target can load and free again for each input.
Heightfield* field;
}

void fuzz_make_track(void) {
    if (field) return;
    char folder[400];
    snprintf(folder, sizeof folder, "%sfuzztrack", fuzz_game_root());
    fuzz_write_game_text("fuzztrack/desc", "Fuzz track\n");
    Heightfield* flat = (Heightfield*)calloc(1, sizeof(Heightfield));
    // The smallest ground a track may have (128 tiles a side), as the generated flat track's.
    if (!terrain_create_flat(flat, folder, 7, 2.0f, 1.0f) || !terrain_save(flat)) {
        fprintf(stderr, "fuzz: can't write the track's ground\n");
        exit(1);
    }
    terrain_free(flat);
    free(flat);
    fuzz_write_game_text("fuzztrack/tileinfo", "texture @dirt.png\nfriction 0.9 1\naddtile\n");
    static const char* const objects[] = {"timing_gates", "statues",  "billboards",
                                          "flaggers",     "lighting", "cameras"};
    char from[200], to[200];
    for (const char* name : objects) {
        snprintf(from, sizeof from, "flattest/%s", name);
        snprintf(to, sizeof to, "fuzztrack/%s", name);
        fuzz_copy_generated(from, to);
    }
    // The statues' and gates' collision shapes.
    const char* generated = getenv("VT_GAME_DIR");
    DIR* dir = generated ? opendir(generated) : NULL;
    if (dir) {
        for (dirent* entry; (entry = readdir(dir)) != NULL;) {
            size_t length = strlen(entry->d_name);
            // The length test keeps the pointer inside the name and passes over a file called just
            // ".shp".
            if (length > 4 && strcmp(entry->d_name + length - 4, ".shp") == 0)
                fuzz_copy_generated(entry->d_name, entry->d_name);
        }
        closedir(dir);
    }
    // The files above were written straight to disk, so the index is dropped before a load looks
    // for them.
    fuzz_forget_files();
    dInitODE2(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
    field = (Heightfield*)calloc(1, sizeof(Heightfield));
    current_terrain = field;
}

int fuzz_load_track(void) {
    track_folder = "fuzztrack";
    return load_track();
}

void fuzz_load_track_or_exit(void) {
    if (fuzz_load_track()) return;
    fprintf(stderr, "fuzz: the track does not load\n");
    exit(1);
}

void fuzz_list_track(const char* folder, const char* display_name) {
    static char* folders[1];
    static char* display_names[1];
    // Only the pointers are kept, so both strings must outlive the list; string literals do. A
    // second call replaces the entry.
    folders[0] = (char*)folder;
    display_names[0] = (char*)display_name;
    track_list = TrackList{folders, display_names, 1};
}

void fuzz_free_track(void) {
    if (track_folder) free_track();
    // Cleared so that another call without a load between skips free_track.
    track_folder = NULL;
    shape_free_all();
}
