// Loading a track folder into the running track, in a fixed order, each step on the progress
// screen; and freeing it again.
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"
#include "terrain/terrain.h"

const char* track_folder;
const char* track_display_name;
TextureId track_map_texture;
int32_t track_reload_requested;

// The render path of each "Terrain Rendering Method" choice: Software, Hardware/Copy,
// Hardware/Direct, Shaders/Copy, Shaders/Direct.
static int32_t terrain_render_path(void) {
    static const int32_t paths[5] = {1, 2, 3, 2, 3};
    int32_t choice = shell_render_texture_choice();
    return paths[choice >= 0 && choice < 5 ? choice : 0];
}

const char* find_listed_track(const char* name) {
    if (!name) return NULL;
    for (int32_t i = 0; i < shell_track_count(); i++)
        if (strcmp(shell_track_folder(i), name) == 0) return shell_track_folder(i);
    return NULL;
}

static const char* display_name_of(const char* folder) {
    for (int32_t i = 0; i < shell_track_count(); i++)
        if (strcmp(shell_track_folder(i), folder) == 0) return shell_track_display_name(i);
    return folder;
}

static void log_texture_memory(const char* after) {
    if (debug_level >= 1)
        kobl_log("%lu bytes texture memory used after %s\n", (unsigned long)texture_memory_bytes,
                 after);
}

// Opens a track file and reads it record by record under its progress step.
static void read_object_file(const char* file, const char* step,
                             void (*read)(FileStream*, const char*)) {
    char* path = track_file_path(file);
    FileStream* stream = stream_open(path, "rb");
    mem_free(path);
    if (!stream) return;
    begin_progress_step(step);
    read(stream, step);
    show_progress_done(step);
    stream_close(stream);
}

static void load_object_file(const char* file, void (*load)(const char*)) {
    char* path = track_file_path(file);
    load(path);
    mem_free(path);
}

static void empty_statue_grid(void) {
    for (int32_t i = 0; i < STATUE_GRID_CELLS; i++) array_free(&statue_grid[i]);
}

int load_track(void) {
    track_display_name = display_name_of(track_folder);
    track_hash_begin();
    create_track_object_lists();
    for (int32_t i = 0; i < STATUE_GRID_CELLS; i++) array_init(&statue_grid[i], sizeof(int32_t));

    begin_progress_step("Scanning");
    static const char* const ground_files[5] = {"terrain.hf", "terrain.png", "texturelist",
                                                "tilemap", "tileinfo"};
    for (const char* file : ground_files) track_hash_add_file(file);
    show_progress_done("Scanning");

    char* folder = (char*)xmalloc((uint32_t)strlen(track_folder) + 2);
    snprintf(folder, strlen(track_folder) + 2, "@%s", track_folder);
    if (debug_level >= 1) kobl_log("Loading '%s'\n", folder);
    load_object_file("lighting", load_lighting);
    int loaded = terrain_load(current_terrain, folder, terrain_render_path());
    mem_free(folder);
    if (!loaded) {
        // Nothing of the half-built track stays behind: the next restart starts afresh.
        empty_statue_grid();
        free_track_object_lists();
        track_folder = NULL;
        track_display_name = NULL;
        return 0;
    }
    log_texture_memory("hf creation");

    track_hash_add_file("timing_gates");
    load_object_file("timing_gates", load_timing_gates);
    // The particles' billboards come right after the starting gates, once per track.
    roost_pool_init();

    begin_progress_step("Loading flaggers");
    load_object_file("flaggers", load_flaggers);
    show_progress_done("Loading flaggers");
    log_texture_memory("flagger creation");

    first_editable_statue = statue_list.count;
    first_editable_billboard = billboard_list.count;
    read_object_file("billboards", "Loading billboards", read_billboards_file);
    log_texture_memory("billboard creation");
    track_hash_add_file("statues");
    read_object_file("statues", "Loading statues", read_statues_file);

    begin_progress_step("Loading map");
    log_texture_memory("statue creation");
    char* map = track_file_path("map.png");
    track_map_texture = race_texture_load(map);
    mem_free(map);
    show_progress_done("Loading map");

    statue_grid_rebuild();
    if (shell_editor_mode()) shell_editor_track_loaded();
    track_hash_add_statue_shapes();
    load_object_file("cameras", load_cameras);
    track_hash_finish();
    return 1;
}

void free_track(void) {
    kobl_log("Deallocating track\n");
    if (shell_editor_mode()) shell_editor_track_freed();
    free_timing_gates();
    // The spots name statues that go now; the next load reads them again.
    starting_spot_count = 0;
    empty_statue_grid();
    free_track_object_lists();
    flaggers.starter_billboard = -1;
    flaggers.finish_billboard = -1;
    track_map_texture = 0;
    terrain_free(current_terrain);
    kobl_log("Finished deallocating track\n");
}
