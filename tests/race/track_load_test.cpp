// Loading and freeing a track folder: the order of the object lists, the track hash over the
// files that shape the ride, and what a failed load leaves behind.
#include <zlib.h>

#include "race_test_support.h"

namespace {

// Two starting gates and three checkpoints, with both laps running through checkpoints 0, 1 and 2.
// The load tests below count on these numbers: two starting spots, two gate statues ahead of the
// statues file, three timing gates.
const char gates_file[] = "startinggate:\n"
                          "[40 0 60] 0\n"
                          "[44 0 60] 0\n"
                          "checkpoints:\n"
                          "8 [40 0 40] [0 0 -1]\n"
                          "8 [80 0 40] [1 0 0]\n"
                          "8 [60 0 100] [0 0 1]\n"
                          "firstlap: 0 1 2\n"
                          "normallap: 0 1 2\n";

// Ten hay statues at x = 20, 24, ... 56, then one crate: eleven lines in all. The crate has no
// texture and names the same shape file as the gates, so a shape used twice must still enter the
// hash only once.
std::string hay_statues() {
    std::string text;
    for (int i = 0; i < 10; i++)
        text += "[" + std::to_string(20 + 4 * i) + " 0 30] 0 @hay.hm @hay.png @hay.shp\n";
    return text + "[100 0 100] 0 @crate.hm null @startgate.shp\n";
}

// Writes a small but complete track folder for each test and works out the expected track hash on
// its own, from the files on disk, so that it can be compared with the one the load leaves in
// track_hash.
class TrackLoad : public LoadedTrackTest {
  protected:
    void SetUp() override {
        LoadedTrackTest::SetUp();
        write_track_file("timing_gates", gates_file);
        write_track_file("statues", hay_statues());
        write_track_file("billboards", "[10 0 10] 12 0.5 @tree.png\n[20 0 10] 12 0.5 @tree.png\n");
        write_track_file("flaggers", "[4 0 8] [6 0 10] 6 0.5 2.5 @s1.png @s2.png @s3.png "
                                     "@s4.png @s5.png\n[20 1 8] 6 0.5 @f1.png @f2.png @f3.png "
                                     "@f4.png\n");
        write_track_file("lighting", "sun_vector [0 1 1]\n");
        write_track_file("cameras", "gate 0 1\naddcamera 10 5 10\n");
        write_file(game + "startgate.shp", "1 0 1 0 1.5 0.3 25000 2500\n");
        write_file(game + "hay.shp", "2 0 0 0 1 0.5 20000 1000 0 1 0 1 0.5 20000 1000\n");
        // Dropped after files are created, as the tests below do after removing some, so that the
        // next load looks names up afresh.
        free_file_index();
    }
    // RIPEMD-160 of the named files of the folder and the game root, read straight from disk.
    std::string digest_of(const std::vector<std::string>& paths) {
        std::string bytes;
        for (const std::string& p : paths) {
            std::string content = read_file(p);
            if (content != "<none>") bytes += content;
        }
        Ripemd160Context context;
        ripemd160_init(&context);
        ripemd160_update(&context, bytes.data(), (uint32_t)bytes.size());
        ripemd160_final(&context);
        // The length is given because a digest may hold zero bytes, where a plain C string would
        // end early.
        return std::string((const char*)context.digest, 20);
    }
    std::string loaded_hash() { return std::string((const char*)track_hash, 20); }
    // This list is the rule the tests hold the loader to: adding a file to the hash, dropping one
    // or changing the order must be matched here.
    std::string expected_hash() {
        std::vector<std::string> paths;
        for (const char* f : {"terrain.hf", "terrain.png", "texturelist", "tilemap", "tileinfo",
                              "timing_gates", "statues"})
            paths.push_back(folder + f);
        // The gates' shape first (their statues come first), then the hay's; each once.
        paths.push_back(game + "startgate.shp");
        paths.push_back(game + "hay.shp");
        return digest_of(paths);
    }
};

TEST_F(TrackLoad, ListsComeInTheirFixedOrder) {
    ASSERT_EQ(load(), 1);
    EXPECT_STREQ(track_display_name, "testtrack"); // not in the track list
    ASSERT_EQ(timing_gate_count, 3);
    ASSERT_EQ(starting_spot_count, 2);
    // Statues: the two gates, then the file's eleven.
    EXPECT_EQ(starting_spots[0].gate_statue, 0);
    // Gate statues take indices 0 and 1, so the statues file starts at 2 and the total is 2 + 11 =
    // 13.
    EXPECT_EQ(first_editable_statue, 2);
    EXPECT_EQ(statue_list.count, 13);
    // Billboards: 2000 particles, the two flaggers, then the file's two.
    EXPECT_EQ(flaggers.starter_billboard, 2000);
    EXPECT_EQ(flaggers.finish_billboard, 2001);
    EXPECT_EQ(first_editable_billboard, 2002);
    EXPECT_EQ(billboard_list.count, 2004);
    // Two words for each billboard, 4008 here.
    EXPECT_EQ(billboard_sort_words.count, 2 * 2004);
    EXPECT_FLOAT_EQ(billboard_at(2002)->y, 1.0f);
    EXPECT_EQ(track_cameras.count, 1);
    // The only camera has index 0, and gate 1 is one of the gates named on the line before it in
    // the cameras file.
    EXPECT_EQ(gate_camera[1], 0);
    // The file's [0 1 1] has length sqrt(2), so the loaded vector is scaled to unit length and y
    // becomes about 0.707.
    EXPECT_FLOAT_EQ(lighting.sun_vector[1], (float)(1 / sqrt(2.0)));
    EXPECT_NE(current_terrain->heights, nullptr);
    EXPECT_EQ(loaded_hash(), expected_hash());
}

TEST_F(TrackLoad, LooksAndLightDoNotChangeTheHash) {
    ASSERT_EQ(load(), 1);
    std::string first = loaded_hash();
    // Each further load in this test starts from a freed track, so a matching hash can't come from
    // lists left over.
    free_track();
    write_track_file("lighting", "sun_vector [1 1 0]\nfog [1 1 1] 0.01\n");
    write_track_file("billboards", "[30 0 30] 2 1 @bush.png\n");
    write_track_file("flaggers", "");
    write_track_file("cameras", "");
    write_track_file("map.png", "not even a picture");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(loaded_hash(), first);
    free_track();
    // A statue moved by a foot is another track.
    std::string moved = hay_statues();
    // Character 1 is the first digit after the bracket: "[20 0 30]" becomes "[30 0 30]", and only
    // the first statue's x changes.
    moved[1] = '3';
    write_track_file("statues", moved);
    ASSERT_EQ(load(), 1);
    EXPECT_NE(loaded_hash(), first);
}

TEST_F(TrackLoad, GzipCopyHashesLikeThePlainFile) {
    ASSERT_EQ(load(), 1);
    std::string plain = loaded_hash();
    free_track();
    std::string text = read_file(folder + "statues");
    // The plain file has to go, so that only the compressed copy can supply the statues.
    std::filesystem::remove(folder + "statues");
    gzFile gz = gzopen((folder + "statues.gz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, text.data(), (unsigned)text.size());
    // Closing writes out what zlib still buffers; a load before this could meet a cut-off file.
    gzclose(gz);
    free_file_index();
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(statue_list.count, 13);
    // Equal hashes mean the digest covers the unpacked text, not the compressed bytes.
    EXPECT_EQ(loaded_hash(), plain);
}

// With both terrain files gone the load returns 0, and the lists, counts and names must read as if
// no track had been loaded.
TEST_F(TrackLoad, FailedTerrainLeavesNoTrack) {
    std::filesystem::remove(folder + "terrain.png");
    std::filesystem::remove(folder + "terrain.hf");
    free_file_index();
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(track_folder, nullptr);
    EXPECT_EQ(track_display_name, nullptr);
    EXPECT_EQ(statue_list.count, 0);
    EXPECT_EQ(statue_list.data, nullptr);
    EXPECT_EQ(billboard_list.count, 0);
    EXPECT_EQ(timing_gate_count, 0);
    EXPECT_EQ(starting_spot_count, 0);
    EXPECT_EQ(current_terrain->heights, nullptr);
}

TEST_F(TrackLoad, FreeLeavesNothingForTheNextLoad) {
    ASSERT_EQ(load(), 1);
    free_track();
    EXPECT_EQ(timing_gates, nullptr);
    EXPECT_EQ(timing_gate_count, 0);
    EXPECT_EQ(gate_sequence, nullptr);
    EXPECT_EQ(first_lap_entry_count + normal_lap_entry_count, 0);
    EXPECT_EQ(first_lap_timing_gates + normal_lap_timing_gates, 0);
    EXPECT_EQ(starting_spot_count, 0);
    EXPECT_EQ(statue_list.data, nullptr);
    EXPECT_EQ(billboard_list.data, nullptr);
    EXPECT_EQ(billboard_sort_words.count, 0);
    EXPECT_EQ(lens_flares.data, nullptr);
    // The empty value is -1 because 0 would be a valid billboard index.
    EXPECT_EQ(flaggers.starter_billboard, -1);
    EXPECT_EQ(statue_grid[0].data, nullptr);
    EXPECT_EQ(current_terrain->heights, nullptr);
    track_folder = NULL;
}

// A missing timing_gates file is not an error. Without gate statues the file's own eleven start at
// index 0.
TEST_F(TrackLoad, TrackWithoutGatesStillLoads) {
    std::filesystem::remove(folder + "timing_gates");
    free_file_index();
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(starting_spot_count, 0);
    EXPECT_EQ(timing_gate_count, 0);
    EXPECT_EQ(first_editable_statue, 0);
    EXPECT_EQ(statue_list.count, 11);
}

TEST_F(TrackLoad, OnlyListedNamesBecomeFolders) {
    char folder_name[] = "testtrack";
    char display[] = "Test Track";
    char* folders[1] = {folder_name};
    char* displays[1] = {display};
    TrackList saved = track_list;
    track_list = TrackList{folders, displays, 1};
    // A name from a demo header or a server is the list's own text when it is listed.
    EXPECT_EQ(find_listed_track("testtrack"), folder_name);
    // The whole name must match: a listed name with a path in front of it finds nothing.
    EXPECT_EQ(find_listed_track("../testtrack"), nullptr);
    EXPECT_EQ(find_listed_track("/tmp/testtrack"), nullptr);
    EXPECT_EQ(find_listed_track("rabbithill"), nullptr);
    EXPECT_EQ(find_listed_track(NULL), nullptr);
    ASSERT_EQ(load(), 1);
    // A listed track shows its display name; the first test, with no list entry, falls back to the
    // folder name.
    EXPECT_STREQ(track_display_name, "Test Track");
    free_track();
    track_folder = NULL;
    // The temporary list points at arrays local to this test, so the saved one goes back before
    // they end.
    track_list = saved;
}

} // namespace
