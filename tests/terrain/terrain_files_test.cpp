// Loading and saving track folders without a GL context: the file forms, the save and load
// round trip, a save that cannot complete, and broken folders.
#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "terrain_file_support.h"

namespace {

// Live tracked blocks, counted from the allocator's own dump.
const int tracking_on = (setenv("VT_CHECK_ALLOC", "1", 1), 0);

// Counts the lines the allocator dumps to stderr. Tests compare two counts instead of expecting a
// fixed number, since blocks from elsewhere may be alive. The environment variable set above has
// to be in place before allocations are made, which is why it is set during static initialisation.
int live_blocks() {
    testing::internal::CaptureStderr();
    mem_dump();
    std::string dump = testing::internal::GetCapturedStderr();
    return (int)std::count(dump.begin(), dump.end(), '\n');
}

// Three tiles in eight lines. The progress test expects one spinner frame per line and the round
// trip reads the second tile's friction of 0.6, so a change here must be carried over to both.
const char* TILEINFO = "texture @dirt.png\nfriction 0.9 1\naddtile\n"
                       "texture @grass.png\nfriction 0.6 1\naddtile\n"
                       "texture @loam.png\naddtile\n";

// A complete track folder of exponent n, written by the terrain's own save.
void make_track(const TempFolder& folder, int32_t n = 7, bool with_decals = false) {
    // The heights are set before the shading is computed from them, and the tile map cycles
    // through 0, 1, 2 to match the three tiles of TILEINFO, so no index is capped on load. An
    // ASSERT in this helper leaves only the helper, not the test that called it.
    Heightfield* hf = new_empty_field();
    ASSERT_TRUE(terrain_create_flat(hf, folder.path.c_str(), n, 2.0f, 0.0f));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> height(-3.0f, 12.0f);
    size_t samples = (size_t)hf->grid_size * hf->grid_size;
    for (size_t k = 0; k < samples; k++) hf->heights[k] = height(random);
    terrain_update_shading(hf, 0, 0, hf->grid_size, hf->grid_size);
    for (int32_t k = 0; k < (1 << (2 * n)); k++) hf->tilemap[k] = (uint8_t)(k % 3);
    if (with_decals) {
        // Records only, as the reader keeps them; their pictures need not exist.
        array_init(&hf->decals, (int32_t)sizeof(Decal));
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) array_init(&hf->decal_grid[r][c], 4);
        for (int k = 0; k < 2; k++) array_init(&hf->decal_scratch[k], 4);
        Decal d = {};
        d.x = 10.5f, d.z = 20.25f, d.angle = 0.75f, d.size = 6, d.aspect = 2;
        // The first decal has a plain name and the second names a picture that does not exist, so
        // that a load can be seen to keep a record whose picture is missing.
        d.name = intern_string("@decals/oil.png");
        array_append(&hf->decals, &d);
        d.x = 100, d.z = 7, d.angle = -1, d.size = 1.5f, d.aspect = 0.5f;
        d.name = intern_string("@missing-picture.png");
        array_append(&hf->decals, &d);
    }
    ASSERT_TRUE(terrain_save(hf));
    terrain_free(hf);
    free(hf);
    write_text(folder.file("tileinfo"), TILEINFO);
}

// The state a failed load must leave behind, the same as new_empty_field makes. The viewer cell
// and the block texture size are not zero in that state, so clearing the whole record to zero
// would not be enough.
void expect_empty(const Heightfield* hf) {
    EXPECT_EQ(hf->heights, nullptr);
    EXPECT_EQ(hf->shading, nullptr);
    EXPECT_EQ(hf->shadows, nullptr);
    EXPECT_EQ(hf->tilemap, nullptr);
    EXPECT_EQ(hf->lod_active, nullptr);
    EXPECT_EQ(hf->lod_errors, nullptr);
    EXPECT_EQ(hf->decals.data, nullptr);
    EXPECT_EQ(hf->folder, nullptr);
    EXPECT_EQ(hf->grid_size, 0);
    EXPECT_EQ(hf->tile_count, 0);
    EXPECT_EQ(hf->render_path, 0);
    EXPECT_EQ(hf->viewer_cell_x, TERRAIN_NO_VIEWER_CELL);
    EXPECT_EQ(hf->block_texture_size, 128);
}

// Each test starts with an empty record and its own folder. TearDown frees the record whether the
// load succeeded, failed or never ran, so terrain_free must accept an empty one. The folder is a
// member and is therefore removed after TearDown, once the field is gone.
class TerrainFiles : public ::testing::Test {
  protected:
    void SetUp() override { hf = new_empty_field(); }
    void TearDown() override {
        terrain_free(hf);
        free(hf);
    }
    int load() { return terrain_load(hf, folder.path.c_str(), 1); }
    TempFolder folder;
    Heightfield* hf;
};

TEST_F(TerrainFiles, SaveThenLoadKeepsHeightsShadingTilesAndDecals) {
    make_track(folder, 7, true);
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(hf->render_path, 0); // headless: no ground textures
    std::vector<float> heights(hf->heights, hf->heights + hf->grid_size * hf->grid_size);
    std::vector<uint8_t> shading(hf->shading, hf->shading + heights.size() * 3);
    std::vector<uint8_t> tilemap(hf->tilemap, hf->tilemap + (1 << 14));
    // Heights are saved as 16-bit values spread over the field's range, so one step is the range
    // divided by 65535, about 0.00023 for a range of 15. It has to be worked out before
    // terrain_free clears the range.
    float step = (hf->max_height - hf->min_height) / 65535.0f;
    ASSERT_EQ(terrain_save(hf), 1);
    terrain_free(hf);
    ASSERT_EQ(load(), 1);
    // The second load is compared with the first, not with the random heights of make_track.
    // Heights may move by one step, while shading and tiles are stored as bytes and must come back
    // exactly.
    for (size_t k = 0; k < heights.size(); k++) ASSERT_NEAR(hf->heights[k], heights[k], step);
    EXPECT_EQ(std::vector<uint8_t>(hf->shading, hf->shading + shading.size()), shading);
    EXPECT_EQ(std::vector<uint8_t>(hf->tilemap, hf->tilemap + tilemap.size()), tilemap);
    EXPECT_EQ(tilemap[4], 1);
    ASSERT_EQ(hf->decals.count, 2);
    const Decal* d = (const Decal*)hf->decals.data;
    EXPECT_FLOAT_EQ(d[0].x, 10.5f);
    EXPECT_FLOAT_EQ(d[0].z, 20.25f);
    EXPECT_FLOAT_EQ(d[0].angle, 0.75f);
    EXPECT_FLOAT_EQ(d[0].sin_angle, sinf(0.75f));
    EXPECT_FLOAT_EQ(d[0].aspect, 2.0f);
    EXPECT_STREQ(d[0].name, "@decals/oil.png");
    EXPECT_STREQ(d[1].name, "@missing-picture.png");
    EXPECT_FLOAT_EQ(d[1].angle, -1.0f);
    EXPECT_EQ(hf->tile_count, 3);
    EXPECT_FLOAT_EQ(hf->friction_value[1][0], 0.6f);
    EXPECT_EQ(hf->height_revision, 1);
    EXPECT_EQ(hf->edit_lock, 0);
}

// Every progress frame a load shows, on a clock that makes every spinner frame due.
std::vector<std::string> progress_frames;
double progress_seconds;
// Each reading moves the time on by a quarter of a second, so the spinner's frames do not depend
// on how fast the machine loads the files.
double stepping_clock(void) {
    return progress_seconds += 0.25;
}
void keep_frame(const char* text) {
    progress_frames.push_back(text);
}

// The frames after the first one that is first, up to (not with) the first that is last.
std::vector<std::string> frames_between(const std::string& first, const std::string& last) {
    // The search for last starts at first, so the two must be different texts. If either is absent
    // the result is empty, which also keeps begin + 1 from stepping past the end.
    auto begin = std::find(progress_frames.begin(), progress_frames.end(), first);
    auto end = std::find(begin, progress_frames.end(), last);
    if (begin == progress_frames.end() || end == progress_frames.end()) return {};
    return std::vector<std::string>(begin + 1, end);
}

TEST_F(TerrainFiles, LoadNamesEachStepAndTurnsTheSpinners) {
    make_track(folder, 7, true);
    double (*saved_clock)(void) = progress_clock;
    progress_clock = stepping_clock;
    progress_frame_watcher = keep_frame;
    progress_frames.clear();
    int loaded = load();
    // The watcher and the clock are put back before the first ASSERT, because a failed one returns
    // at once and would leave later tests running on this clock.
    progress_frame_watcher = NULL;
    progress_clock = saved_clock;
    ASSERT_EQ(loaded, 1);
    // The steps, each after the one before.
    const char* steps[] = {"Loading terrain", "Loading heights", "Loading terrain...done",
                           "Loading shading", "Loading shadows", "Loading tileinfo",
                           "Loading tilemap", "Loading decals"};
    // Each search goes on from the previous match, so a step that is shown too early counts as
    // missing. Frames are compared whole, so a spinner frame with dots does not pass for the
    // step's opening frame.
    auto at = progress_frames.begin();
    for (const char* step : steps) {
        at = std::find(at, progress_frames.end(), std::string(step));
        ASSERT_NE(at, progress_frames.end()) << step << " missing in order";
    }
    // One spinner frame for each of the eight tileinfo lines, the dots growing and wrapping.
    EXPECT_EQ(
        frames_between("Loading tileinfo", "Loading tilemap"),
        (std::vector<std::string>{"Loading tileinfo", "Loading tileinfo.", "Loading tileinfo..",
                                  "Loading tileinfo...", "Loading tileinfo", "Loading tileinfo.",
                                  "Loading tileinfo..", "Loading tileinfo..."}));
    // The heights' spinner turns row by row through the picture's 257 rows.
    std::vector<std::string> heights = frames_between("Loading heights", "Loading terrain...done");
    // The opening frame is left out by frames_between, leaving one frame per row. The dots start
    // again from none, so entry 3 is the one with three dots.
    EXPECT_EQ(heights.size(), 257u);
    ASSERT_GE(heights.size(), 4u);
    EXPECT_EQ(heights[3], "Loading heights...");
}

TEST_F(TerrainFiles, HeaderWithoutColonTakesHeightsFromThePicture) {
    make_track(folder);
    // The fields are the exponent, the spacing and the lowest and highest height. Without a colon
    // after them the samples come from terrain.png, where 0 stands for -10 and 65535 for 90.
    write_text(folder.file("terrain.hf"), "7 2.0 -10 90\n");
    // A 64 x 64 picture on a 257 grid: the last column and row repeat.
    std::vector<uint16_t> values(64 * 64);
    for (int32_t j = 0; j < 64; j++)
        for (int32_t i = 0; i < 64; i++) values[j * 64 + i] = (uint16_t)(j * 1000 + i);
    ASSERT_TRUE(write_png_gray16(folder.file("terrain.png").c_str(), values.data(), 64, 64));
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(hf->grid_size, 257);
    EXPECT_FLOAT_EQ(hf->grid_spacing, 2.0f);
    EXPECT_FLOAT_EQ(hf->field_size, 512.0f);
    auto expect_value = [&](int32_t i, int32_t j, int32_t v) {
        EXPECT_NEAR(hf->heights[j * 257 + i], -10.0f + v * 100.0f / 65535.0f, 1e-4f) << i << j;
    };
    expect_value(5, 7, 7005);
    expect_value(200, 7, 7063);
    expect_value(256, 256, 63063);
    expect_value(63, 100, 63063);
    terrain_free(hf);
    // A missing picture is not an error: the load succeeds and every sample checked has the lowest
    // height of the header.
    ASSERT_EQ(unlink(folder.file("terrain.png").c_str()), 0);
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(hf->heights[0], -10.0f);
    EXPECT_EQ(hf->heights[257 * 257 - 1], -10.0f);
}

TEST_F(TerrainFiles, RawHeightsAfterAColon) {
    make_track(folder);
    // The samples begin right after the colon, with no line end between, low byte first. The
    // terrain.png left by make_track is still in the folder, so the values below also show that
    // the raw samples win over the picture.
    std::string text = "7 1.5 0 100\n:";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (int32_t k = 0; k < 257 * 257; k++) {
        uint16_t v = k == 0 ? 65535 : (k == 1 ? 0 : 32768);
        bytes.push_back((uint8_t)(v & 0xFF));
        bytes.push_back((uint8_t)(v >> 8));
    }
    write_bytes(folder.file("terrain.hf"), bytes.data(), bytes.size());
    ASSERT_EQ(load(), 1);
    EXPECT_NEAR(hf->heights[0], 100.0f, 1e-4f);
    EXPECT_EQ(hf->heights[1], 0.0f);
    EXPECT_FLOAT_EQ(hf->heights[2], 100.0f * 32768 / 65535);
    // A tile spans two cells, so the spacing of 1.5 gives 3. That fits the 128 x 128 tiles on a
    // grid of 257 samples a side.
    EXPECT_FLOAT_EQ(hf->tile_size, 3.0f);
}

TEST_F(TerrainFiles, FullIntensityShadingIsHalvedAndSavedBackDoubled) {
    make_track(folder);
    // A load prefers shadingx2.ppm, which make_track has saved, so it has to go before shading.ppm
    // is read at all.
    ASSERT_EQ(unlink(folder.file("shadingx2.ppm").c_str()), 0);
    std::string header = "P6\n257 257\n255\n";
    std::vector<uint8_t> ppm(header.begin(), header.end());
    for (int32_t k = 0; k < 257 * 257 * 3; k++) ppm.push_back(k == 0 ? 200 : 255);
    write_bytes(folder.file("shading.ppm"), ppm.data(), ppm.size());
    ASSERT_EQ(load(), 1);
    // Halving cuts 255 to 127, and doubling that on save gives 254, so an odd value comes back one
    // lower. An even one such as 200 survives. The save writes both files: the doubled bytes to
    // shading.ppm and the halved ones as they are to shadingx2.ppm.
    EXPECT_EQ(hf->shading[0], 100);
    EXPECT_EQ(hf->shading[1], 127);
    ASSERT_EQ(terrain_save(hf), 1);
    std::vector<uint8_t> saved = read_bytes(folder.file("shading.ppm"));
    ASSERT_EQ(saved.size(), ppm.size());
    EXPECT_EQ(saved[header.size()], 200);
    EXPECT_EQ(saved[header.size() + 1], 254);
    EXPECT_EQ(read_bytes(folder.file("shadingx2.ppm"))[header.size()], 100);
}

TEST_F(TerrainFiles, ShadowsAreStoredInverted) {
    make_track(folder);
    std::string header = "P5\n257 257\n255\n";
    std::vector<uint8_t> pgm(header.begin(), header.end());
    // The file holds light and the field holds 255 minus it: 55 becomes 200, and full light
    // becomes 0. A shadow map of zeros therefore means no shadow anywhere.
    for (int32_t k = 0; k < 257 * 257; k++) pgm.push_back(k == 3 ? 55 : 255);
    write_bytes(folder.file("shadows.pgm"), pgm.data(), pgm.size());
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(hf->shadows[3], 200);
    EXPECT_EQ(hf->shadows[4], 0);
}

TEST_F(TerrainFiles, TileMapIndicesAreCappedAtTheLastTile) {
    make_track(folder);
    std::string info;
    // Ten bare addtile lines make ten tiles even without a picture, so the valid indices are 0 to
    // 9. Index 200 is pulled down to 9, while 9 itself and 3 stay as they are.
    for (int k = 0; k < 10; k++) info += "addtile\n";
    write_text(folder.file("tileinfo"), info);
    std::vector<uint8_t> map(1 << 14, 3);
    map[0] = 200;
    map[1] = 9;
    write_bytes(folder.file("tilemap"), map.data(), map.size());
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(hf->tile_count, 10);
    EXPECT_EQ(hf->tilemap[0], 9);
    EXPECT_EQ(hf->tilemap[1], 9);
    EXPECT_EQ(hf->tilemap[2], 3);
}

TEST_F(TerrainFiles, TexturelistStripsOnlyTheLineEnd) {
    make_track(folder);
    ASSERT_EQ(unlink(folder.file("tileinfo").c_str()), 0);
    // The first line ends in a carriage return and a line feed, the second is blank and makes no
    // tile, and the third has leading spaces, no numbers and no line end. The third tile line
    // therefore gets the defaults: friction 1 and a roll resistance of 15. Both names gain a
    // leading "@".
    write_text(folder.file("texturelist"), "0.5 3 9 tiles/dirt.png\r\n\n  grass.png");
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(hf->tile_count, 2);
    EXPECT_STREQ(hf->tile_names[0], "@tiles/dirt.png");
    EXPECT_STREQ(hf->tile_names[1], "@grass.png");
    EXPECT_EQ(hf->friction_value[0][0], 0.5f);
    EXPECT_EQ(hf->friction_speed[0][0], 1.0f);
    EXPECT_EQ(hf->roll_resist_value[0][0][0], 3.0f);
    EXPECT_EQ(hf->roll_resist_value[0][0][1], 9.0f);
    EXPECT_EQ(hf->friction_value[1][0], 1.0f);
    EXPECT_EQ(hf->roll_resist_value[1][0][1], 15.0f);
    EXPECT_EQ(hf->roost_types[0][0].kind, 1);
    EXPECT_EQ(hf->roost_types[0][1].kind, 0);
}

// Picture names in a track's files come from whoever made the track: only plain "@" data names
// are kept, each refusal is told, and the rest of the file still loads.
TEST_F(TerrainFiles, PictureNamesThatLeaveTheDataTreeAreRefused) {
    make_track(folder);
    // Refused are a path without "@", names with ".." in them and a name with a backslash, whereas
    // the "!@" form is kept. A refused name leaves its pointer null but the tile stays, since
    // dropping it would shift the indices in the tile map. The roost count on the same line as a
    // bad name still holds.
    write_text(folder.file("tileinfo"),
               "texture /etc/passwd\nroost count=2 texture=@../../x.png\naddtile\n"
               "texture !@ground/rock.png\nroost texture=\"a\\b.png\"\naddtile\n"
               "texture @fine/../../up.png\naddtile\n");
    write_text(folder.file("decals"), "[1 1] 0 4 1 @decals/oil.png\n[2 2] 0 4 1 /dev/zero\n"
                                      "[3 3] 0 4 1 @x/../../y.png\n[4 4] 0 4 1 @decals/tar.png\n");
    int32_t mark = console_ring.next_line;
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(hf->tile_count, 3);
    EXPECT_EQ(hf->tile_names[0], nullptr);
    EXPECT_EQ(hf->roost_texture_names[0][0], nullptr);
    EXPECT_EQ(hf->roost_types[0][0].count, 2.0f);
    EXPECT_STREQ(hf->tile_names[1], "!@ground/rock.png");
    EXPECT_EQ(hf->roost_texture_names[1][0], nullptr);
    EXPECT_EQ(hf->tile_names[2], nullptr);
    EXPECT_TRUE(console_has(mark, "tileinfo warning: '/etc/passwd' is not a data name, ignored"));
    EXPECT_TRUE(console_has(mark, "tileinfo warning: '@../../x.png' is not a data name"));
    // A decal is nothing without its picture, so a refused name drops the whole record: four lines
    // give two decals, still in file order.
    ASSERT_EQ(hf->decals.count, 2);
    const Decal* d = (const Decal*)hf->decals.data;
    EXPECT_STREQ(d[0].name, "@decals/oil.png");
    EXPECT_STREQ(d[1].name, "@decals/tar.png");
    EXPECT_TRUE(console_has(mark, "decals warning: '/dev/zero' is not a data name"));
    terrain_free(hf);
    ASSERT_EQ(unlink(folder.file("tileinfo").c_str()), 0);
    // In this file the "@" is put in front before the name is checked, which is why the warning
    // quotes the name with it.
    write_text(folder.file("texturelist"), "1 1 1 ../../../etc/passwd\n1 1 1 grass.png\n");
    mark = console_ring.next_line;
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(hf->tile_count, 2);
    EXPECT_EQ(hf->tile_names[0], nullptr);
    EXPECT_STREQ(hf->tile_names[1], "@grass.png");
    EXPECT_TRUE(console_has(mark, "texturelist warning: '@../../../etc/passwd'"));
}

TEST_F(TerrainFiles, SaveThatCannotWriteReportsFailureAndKeepsTheOldFiles) {
    make_track(folder);
    std::vector<uint8_t> header = read_bytes(folder.file("terrain.hf"));
    std::vector<uint8_t> picture = read_bytes(folder.file("terrain.png"));
    ASSERT_EQ(load(), 1);
    // Raising the heights by 50 changes the lowest and highest values in the header, so an
    // unchanged terrain.hf proves that the failed save did not replace it, and the last check can
    // see that the good save did.
    for (int32_t k = 0; k < hf->grid_size * hf->grid_size; k++) hf->heights[k] += 50.0f;
    // A folder where the heights picture's temporary file should go: its write fails.
    ASSERT_EQ(mkdir(folder.file("terrain.png.tmp").c_str(), 0755), 0);
    int32_t mark = console_ring.next_line;
    EXPECT_EQ(terrain_save(hf), 0);
    EXPECT_TRUE(console_has(mark, "terrain.png"));
    EXPECT_EQ(read_bytes(folder.file("terrain.hf")), header);
    EXPECT_EQ(read_bytes(folder.file("terrain.png")), picture);
    // The obstacle is removed before the next part, otherwise the heights picture would fail again
    // and the tile map's failure would not be the one tested.
    ASSERT_EQ(rmdir(folder.file("terrain.png.tmp").c_str()), 0);

    // A full disk under the tile map: the flush fails and nothing is replaced.
    ASSERT_EQ(symlink("/dev/full", folder.file("tilemap.tmp").c_str()), 0);
    mark = console_ring.next_line;
    EXPECT_EQ(terrain_save(hf), 0);
    EXPECT_TRUE(console_has(mark, "tilemap"));
    // The tile map is what fails here, yet the header and the picture must stay old too. A save
    // may therefore not put its files in place one by one as each is written, or the folder could
    // end up with a mix of two states.
    EXPECT_EQ(read_bytes(folder.file("terrain.hf")), header);
    EXPECT_EQ(read_bytes(folder.file("terrain.png")), picture);
    ASSERT_EQ(unlink(folder.file("tilemap.tmp").c_str()), 0);

    // With both obstacles gone the same record saves properly, so a failed save leaves nothing in
    // the field or the folder that blocks the next one.
    EXPECT_EQ(terrain_save(hf), 1);
    EXPECT_NE(read_bytes(folder.file("terrain.hf")), header);
}

// One way to damage a complete folder and a piece of the console text expected for it. The name
// becomes part of the test's name, so it must be unique and use only letters and digits.
struct BrokenCase {
    const char* name;
    std::function<void(const TempFolder&)> damage;
    const char* message; // on the console; NULL when the reason goes to the log only
};

void put(const TempFolder& f, const char* name, const std::string& text) {
    write_text(f.file(name), text);
}

std::string ppm_of(int w, int h) {
    return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" +
           std::string((size_t)w * h * 3, 'x');
}

// Without this, GoogleTest would print the raw bytes of the record for a failing case. It has to
// stand in the same namespace as BrokenCase to be found.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenFolders : public TerrainFiles, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFolders, LoadFailsWithAMessageAnEmptyRecordAndNoLeak) {
    make_track(folder);
    GetParam().damage(folder);
    // Twice: the first load may intern names for good, the second must leave nothing behind.
    EXPECT_EQ(load(), 0);
    expect_empty(hf);
    int before = live_blocks();
    int32_t mark = console_ring.next_line;
    // The failed record is loaded again without a terrain_free between, so an empty record must be
    // ready for use as it is. The count is taken after the first load, which leaves the interned
    // names out of the comparison.
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(live_blocks(), before);
    expect_empty(hf);
    if (GetParam().message) {
        EXPECT_TRUE(console_has(mark, GetParam().message)) << GetParam().name;
    }
}

// Each case spoils one thing in a folder that would otherwise load, so the message can be tied to
// that damage. The limit of a float is about 3.4e38: 1e39 is read as infinity, while -3e38 and
// 3e38 are each finite but their difference of 6e38 is not. ShortRawHeights gives 99 bytes where
// 257 x 257 x 2 = 132098 are needed.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFolders,
    ::testing::Values(
        BrokenCase{"NoHeader", [](const TempFolder& f) { unlink(f.file("terrain.hf").c_str()); },
                   "/terrain.hf'"},
        BrokenCase{"Garbage", [](const TempFolder& f) { put(f, "terrain.hf", "nine 2 0 1\n"); },
                   "Bad height field parameters"},
        BrokenCase{"ShortHeader", [](const TempFolder& f) { put(f, "terrain.hf", "9 2 0\n"); },
                   "Error reading heights"},
        BrokenCase{"TooSmall", [](const TempFolder& f) { put(f, "terrain.hf", "6 2 0 1\n"); },
                   "Height field size 6 is outside 7..12"},
        BrokenCase{"TooLarge", [](const TempFolder& f) { put(f, "terrain.hf", "13 2 0 1\n"); },
                   "Height field size 13 is outside 7..12"},
        BrokenCase{"NegativeN", [](const TempFolder& f) { put(f, "terrain.hf", "-1 2 0 1\n"); },
                   "outside 7..12"},
        BrokenCase{"ZeroSpacing", [](const TempFolder& f) { put(f, "terrain.hf", "7 0 0 1\n"); },
                   "spacing"},
        BrokenCase{"NegativeSpacing",
                   [](const TempFolder& f) { put(f, "terrain.hf", "7 -2 0 1\n"); }, "spacing"},
        BrokenCase{"NanSpacing", [](const TempFolder& f) { put(f, "terrain.hf", "7 nan 0 1\n"); },
                   "Bad height field parameters"},
        BrokenCase{"InfiniteSpacing",
                   [](const TempFolder& f) { put(f, "terrain.hf", "7 1e39 0 1\n"); }, "spacing"},
        BrokenCase{"InfiniteRange",
                   [](const TempFolder& f) { put(f, "terrain.hf", "7 2.0 0 1e39"); },
                   "Height field range 0..inf is not finite"},
        BrokenCase{"RangeOverflows",
                   [](const TempFolder& f) { put(f, "terrain.hf", "7 2 -3e38 3e38\n"); },
                   "is not finite"},
        BrokenCase{
            "ShortRawHeights",
            [](const TempFolder& f) { put(f, "terrain.hf", "7 2 0 1\n:" + std::string(99, 'a')); },
            "Error reading heights"},
        BrokenCase{"NoShading",
                   [](const TempFolder& f) {
                       // Both files have to go, because shading.ppm is the fallback when
                       // shadingx2.ppm is absent. The message names the one tried last.
                       unlink(f.file("shadingx2.ppm").c_str());
                       unlink(f.file("shading.ppm").c_str());
                   },
                   "/shading.ppm'"},
        BrokenCase{"ShadingSize",
                   [](const TempFolder& f) { put(f, "shadingx2.ppm", ppm_of(5, 5)); },
                   "Bad shading dimensions (5x5)"},
        BrokenCase{"ShadingGarbage", [](const TempFolder& f) { put(f, "shadingx2.ppm", "PX 1"); },
                   "Error reading shading"},
        BrokenCase{"ShadowsGarbage", [](const TempFolder& f) { put(f, "shadows.pgm", "P5\n-3"); },
                   "Error reading shadows"},
        BrokenCase{"ShadowsSize",
                   [](const TempFolder& f) { put(f, "shadows.pgm", "P5\n2 2\n255\nabcd"); },
                   nullptr},
        BrokenCase{"NoTiles", [](const TempFolder& f) { unlink(f.file("tileinfo").c_str()); },
                   "/texturelist'"},
        BrokenCase{"NoAddtile",
                   [](const TempFolder& f) { put(f, "tileinfo", "texture @dirt.png\n"); },
                   "No tiles defined"},
        BrokenCase{"EmptyTexturelist",
                   [](const TempFolder& f) {
                       // The texturelist is read only when there is no tileinfo. Its two blank
                       // lines are skipped, which leaves no tiles.
                       unlink(f.file("tileinfo").c_str());
                       put(f, "texturelist", "\n\n");
                   },
                   "No tiles defined"},
        BrokenCase{"NoTilemap", [](const TempFolder& f) { unlink(f.file("tilemap").c_str()); },
                   "/tilemap'"},
        BrokenCase{"ShortTilemap", [](const TempFolder& f) { put(f, "tilemap", "abc"); },
                   "Error reading tilemap"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

} // namespace
