// Temporary data trees with a track folder for the race tests: a game root (VT_HOME) holding
// the folder "testtrack", a per-user root, a flat ground under the objects and empty lists.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "race/race_internal.h"
#include "terrain/terrain.h"

inline void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

inline std::string read_file(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return "<none>";
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
    fclose(file);
    return bytes;
}

// The console lines printed since mark (a copy of the ring's next-line index).
inline bool console_has_since(int32_t mark, const std::string& text) {
    for (int32_t k = mark; k != console_ring.next_line; k = (k + 1) % CONSOLE_LINES)
        if (std::string(console_ring.lines[k]).find(text) != std::string::npos) return true;
    return false;
}

// A field of 2^n tiles a side with heights from height(x, z) in world feet.
template <typename F> Heightfield* make_ground(int32_t n, float spacing, F height) {
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    hf->log2_tiles = n;
    hf->grid_size = (1 << (n + 1)) + 1;
    hf->grid_spacing = spacing;
    hf->tile_size = 2 * spacing;
    hf->field_size = (float)(1 << (n + 1)) * spacing;
    size_t count = (size_t)hf->grid_size * (size_t)hf->grid_size;
    hf->heights = (float*)malloc(count * sizeof(float));
    for (int32_t j = 0; j < hf->grid_size; j++)
        for (int32_t i = 0; i < hf->grid_size; i++)
            hf->heights[(size_t)j * hf->grid_size + i] = height(i * spacing, j * spacing);
    return hf;
}

class TrackFolderTest : public ::testing::Test {
  protected:
    std::string base, user, game, folder;
    Heightfield* ground = nullptr;
    Heightfield* saved_terrain = nullptr;
    int32_t console_mark = 0;

    void SetUp() override {
        char pattern[] = "/tmp/vt_race_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        user = base + "/share/Vantrel/";
        game = base + "/game/";
        folder = game + "testtrack/";
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(folder);
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
        saved_terrain = current_terrain;
        // Ground rising 0.5 ft per ft along x: object heights show whether they sit on it.
        ground = make_ground(3, 4.0f, [](float x, float) { return 0.5f * x; });
        current_terrain = ground;
        track_folder = "testtrack";
        create_track_object_lists();
        console_mark = console_ring.next_line;
    }
    void TearDown() override {
        free_timing_gates();
        free_track_object_lists();
        shape_free_all();
        track_folder = NULL;
        current_terrain = saved_terrain;
        free(ground->heights);
        free(ground);
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
    // A file of the track folder in the game root.
    void write_track_file(const std::string& name, const std::string& text) {
        write_file(folder + name, text);
        free_file_index();
    }
    // What a save wrote: the per-user copy of the track file.
    std::string saved_track_file(const std::string& name) {
        return read_file(user + "testtrack/" + name);
    }
    // Neither root can hold the track folder any more: the per-user root and the game's track
    // folder are plain files.
    void block_writes() {
        std::filesystem::remove_all(user);
        write_file(base + "/share/Vantrel", "not a folder");
        std::filesystem::remove_all(folder);
        write_file(game + "testtrack", "not a folder");
    }
    std::string track_path(const std::string& name) { return "@testtrack/" + name; }
    bool console_has(const std::string& text) { return console_has_since(console_mark, text); }
};

// A track folder with a flat ground at height 1 written by the terrain's own save, loaded into
// the real terrain record, in a physics world; the default collision shapes come from the
// generated data.
class LoadedTrackTest : public TrackFolderTest {
  protected:
    Heightfield* field = nullptr;

    void SetUp() override {
        TrackFolderTest::SetUp();
        free_track_object_lists();
        field = (Heightfield*)calloc(1, sizeof(Heightfield));
        current_terrain = field;
        std::string generated = getenv("VT_GAME_DIR") ? getenv("VT_GAME_DIR") : "";
        for (const auto& entry : std::filesystem::directory_iterator(generated))
            if (entry.path().extension() == ".shp")
                std::filesystem::copy_file(entry.path(), game + entry.path().filename().string());
        make_ground_files();
        free_file_index();
        dInitODE2(0);
        physics_world = dWorldCreate();
        dWorldSetGravity(physics_world, 0, -32, 0);
        contact_joint_group = dJointGroupCreate(0);
    }
    void TearDown() override {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) free_rider(slot);
        if (track_folder) free_track();
        dJointGroupDestroy(contact_joint_group);
        dWorldDestroy(physics_world);
        contact_joint_group = 0;
        physics_world = 0;
        dCloseODE();
        create_track_object_lists(); // the base fixture frees its lists
        current_terrain = ground;
        terrain_free(field);
        free(field);
        TrackFolderTest::TearDown();
    }
    // A flat n = 7 terrain (512 ft a side) at height 1, with its surfaces.
    void make_ground_files() {
        Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
        std::string path = folder.substr(0, folder.size() - 1);
        ASSERT_TRUE(terrain_create_flat(hf, path.c_str(), 7, 2.0f, 1.0f));
        ASSERT_TRUE(terrain_save(hf));
        terrain_free(hf);
        free(hf);
        write_file(folder + "tileinfo", "texture @dirt.png\nfriction 0.9 1\naddtile\n");
    }
    int load() {
        free_file_index();
        track_folder = "testtrack";
        return load_track();
    }
};
