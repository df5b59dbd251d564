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
#include "terrain/terrain_test_support.h"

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

// Every frame body of the first count slots stands and moves at finite numbers.
inline void expect_bikes_finite(int32_t count) {
    for (int32_t s = 0; s < count; s++) {
        ASSERT_NE(slot_bike[s], nullptr) << s;
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[s]));
        const dReal* v = dBodyGetLinearVel(bike_get_frame_body(slot_bike[s]));
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(std::isfinite(p[k])) << s;
            EXPECT_TRUE(std::isfinite(v[k])) << s;
        }
    }
}

// A line-up of the player and riders - 1 robots from the restart through the gate drop and
// three seconds of riding.
inline void ride_past_the_start(int32_t riders) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    lineup[0] = LINEUP_PLAYER;
    for (int32_t s = 1; s < riders; s++) lineup[s] = LINEUP_ROBOT;
    restart_race(lineup, 0, 0, 0, 3, 1);
    ASSERT_NE(slot_bike[riders - 1], nullptr);
    int32_t end = race_state.start_tick + 3 * 128;
    while (race_state.current_tick < end) step_world();
    for (int32_t i = 0; i < starting_spot_count; i++) EXPECT_EQ(gate_arm[i], 0.0f) << i;
    expect_bikes_finite(riders);
}

// A "timing_gates" file of two starting spots side by side and two timing gates, one lap each.
inline const char two_spots[] = "startinggate:\n"
                                "[100 0 150] 0\n"
                                "[104 0 150] 0\n"
                                "checkpoints:\n"
                                "10 [104 1 100] [0 0 -1]\n"
                                "10 [150 1 60] [1 0 0]\n"
                                "firstlap: 0 1\n"
                                "normallap: 0 1\n";

// The physics world and contact group of a test, as the shell makes them at start-up.
inline void make_physics_world(void) {
    dInitODE2(0);
    physics_world = dWorldCreate();
    dWorldSetGravity(physics_world, 0, -32, 0);
    contact_joint_group = dJointGroupCreate(0);
}

inline void free_physics_world(void) {
    dJointGroupDestroy(contact_joint_group);
    dWorldDestroy(physics_world);
    contact_joint_group = 0;
    physics_world = 0;
    dCloseODE();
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
        ground = make_test_field(3, 4.0f, [](int32_t i, int32_t) { return 0.5f * 4.0f * i; });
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
        free_test_field(ground);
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
        make_physics_world();
    }
    void TearDown() override {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) free_rider(slot);
        if (track_folder) free_track();
        free_physics_world();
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

// A generated default track loaded headless (VT_GAME_DIR as the game root), in a physics world.
class GeneratedTrackTest {
  protected:
    std::string base;
    Heightfield* saved_terrain = nullptr;
    Heightfield* field = nullptr;

    void load_generated(const char* folder) {
        char pattern[] = "/tmp/vt_generated_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        setenv("XDG_DATA_HOME", base.c_str(), 1);
        setenv("VT_HOME", getenv("VT_GAME_DIR"), 1);
        free_file_index();
        saved_terrain = current_terrain;
        field = (Heightfield*)calloc(1, sizeof(Heightfield));
        current_terrain = field;
        make_physics_world();
        track_folder = folder;
        ASSERT_EQ(load_track(), 1);
    }
    void unload_generated() {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) free_rider(slot);
        if (track_folder) free_track();
        track_folder = NULL;
        shape_free_all();
        free_physics_world();
        current_terrain = saved_terrain;
        free(field);
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
};
