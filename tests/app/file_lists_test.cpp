// The track, demo and series lists over small data trees.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_internal.h"

namespace {

// Builds small game folders on disk, indexes them, and checks the track, demo and series lists
// made from the index. Each fixture test writes its files first, then takes the indexed names and
// hands them to a list builder, whose result lands in a global list. Those globals and the index
// outlive a test, so the fixture frees them before and after each one. Series are checked with the
// track list already built, since a series naming an absent track is dropped.
void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

class ListTree : public ::testing::Test {
  protected:
    // The game folder is kept with its trailing slash, so a relative name can be appended to it
    // directly.
    std::string base, game;

    // The environment is pointed at the new tree before the index is freed, so that the next build
    // reads this tree and not one an earlier test left behind. mkdtemp fills in the pattern in
    // place, which is why it is a writable array.
    void SetUp() override {
        char pattern[] = "/tmp/vt_lists_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        game = base + "/game/";
        std::filesystem::create_directories(base + "/share/Vantrel");
        std::filesystem::create_directories(game);
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
        free_track_and_series_lists();
        free_demo_list();
        reset_command_line_options();
    }
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        free_track_and_series_lists();
        free_demo_list();
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
    void add(const std::string& name, const std::string& bytes = "") {
        write_file(game + name, bytes);
    }
    // The index is a snapshot, so files have to be added before this call. The array returned ends
    // with a null pointer, which is what the loops over it stop at.
    const char* const* names() {
        build_file_index();
        return list_all_files();
    }
    std::vector<std::string> tracks() {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < track_list.count; i++)
            rows.push_back(std::string(track_list.folders[i]) + "=" + track_list.display_names[i]);
        return rows;
    }
};

TEST_F(ListTree, TracksAreFoldersWithATerrainNamedByTheirDescription) {
    add("hills/terrain.hf");
    add("hills/desc", "Rabbit Hill\r\nsecond line");
    add("zipped/terrain.hf.gz");
    add("zipped/desc", "alpine");
    add("bare/terrain.hf"); // no desc: the folder's own name
    add("blank/terrain.hf");
    add("blank/desc", "\nnot the first line");
    add("nul/terrain.hf");
    // The length is passed because the text holds a zero byte: 3 + 1 + 4 = 8 characters. Without
    // it the file would end at "Cut" and the test would not show that a name stops at the zero.
    add("nul/desc", std::string("Cut\0here", 8));
    add("notatrack/terrain.hfx");
    add("notatrack/terrain.hf.bak");
    ASSERT_EQ(build_track_list(names()), 1);
    // Rows are ordered by display name without regard to case, not by folder: the empty name comes
    // first, then alpine, bare, Cut, Rabbit Hill. That puts "zipped" at index 1, which the lookup
    // below relies on.
    EXPECT_EQ(tracks(), (std::vector<std::string>{"blank=", "zipped=alpine", "bare=bare", "nul=Cut",
                                                  "hills=Rabbit Hill"}));
    EXPECT_EQ(find_track_folder("zipped"), 1);
    EXPECT_EQ(find_track_folder("Zipped"), -1);
    EXPECT_EQ(find_track_folder(nullptr), -1);
}

TEST_F(ListTree, BothTerrainFormsListTheFolderTwice) {
    add("twice/terrain.hf");
    add("twice/terrain.hf.gz");
    ASSERT_EQ(build_track_list(names()), 1);
    EXPECT_EQ(tracks(), (std::vector<std::string>{"twice=twice", "twice=twice"}));
}

TEST_F(ListTree, NoTrackIsAnError) {
    add("demos/a.vtdemo");
    EXPECT_EQ(build_track_list(names()), 0);
    EXPECT_EQ(track_list.count, 0);
}

TEST(TrackNameOrder, IgnoresCaseAndPutsPrefixesFirst) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"abc", "abcd", -1},
        {"abcd", "abc", 1},
        {"apple", "Banana", -1},
        {"Banana", "apple", 1},
        {"", "a", -1},
        {"", "", 0},
        {"a_b", "aZ", -1}, // after lower-casing, characters compare by their code
    };
    for (const Case& c : cases) {
        int r = compare_track_names(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1. In the last row '_'
        // (95) sorts before 'z' (122); compared in upper case, 'Z' (90) would have come first and
        // turned the sign round.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST_F(ListTree, EqualNamesKeepTheirIndexOrder) {
    add("one/terrain.hf");
    add("one/desc", "Same");
    add("two/terrain.hf");
    add("two/desc", "same");
    add("three/terrain.hf");
    add("three/desc", "SAME");
    const char* const* all = names();
    // The order of the index decides among equal names.
    std::vector<std::string> expected;
    for (int32_t i = 0; all[i]; i++) {
        std::string name = all[i];
        // The suffix is 11 characters long. Requiring more than that leaves at least one character
        // for the folder and keeps the start position passed to compare from wrapping below zero.
        if (name.size() > 11 && name.compare(name.size() - 11, 11, "/terrain.hf") == 0)
            expected.push_back(name.substr(0, name.size() - 11));
    }
    ASSERT_EQ(build_track_list(all), 1);
    ASSERT_EQ(track_list.count, 3);
    for (int32_t i = 0; i < 3; i++) EXPECT_EQ(track_list.folders[i], expected[i]);
}

TEST_F(ListTree, DemosAreVtdemoFilesUnderDemos) {
    add("demos/race.vtdemo");
    add("demos/two.dots.vtdemo");
    add("demos/sub/inner.vtdemo");
    add("demos/notes.txt");
    add("other/out.vtdemo");
    build_demo_list(names());
    std::vector<std::string> rows;
    for (int32_t i = 0; i < demo_list.count; i++)
        rows.push_back(std::string(demo_list.paths[i]) + "=" + demo_list.display_names[i]);
    // The rows are sorted because the order of the index is not what this test is about. The
    // expected names show that folders are dropped and only the last extension is cut, so
    // "two.dots.vtdemo" becomes "two.dots".
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows,
              (std::vector<std::string>{"demos/race.vtdemo=race", "demos/sub/inner.vtdemo=inner",
                                        "demos/two.dots.vtdemo=two.dots"}));
}

TEST_F(ListTree, DemoPagesHoldTwentyRows) {
    struct Case {
        int demos, pages;
    } cases[] = {{0, 1}, {1, 1}, {20, 1}, {21, 2}, {41, 3}};
    for (const Case& c : cases) {
        // Each case starts over with no list, no index and no demo files; otherwise the 20 demos
        // of one case would still be counted in the next. An empty list still has one page, and
        // row 21 opens the second.
        free_demo_list();
        free_file_index();
        std::filesystem::remove_all(game + "demos");
        for (int i = 0; i < c.demos; i++) add("demos/d" + std::to_string(i) + ".vtdemo");
        build_demo_list(names());
        EXPECT_EQ(demo_list.count, c.demos);
        EXPECT_EQ(demo_page_count(), c.pages) << c.demos << " demos";
    }
}

TEST_F(ListTree, SeriesThatAreNotAcceptedLeaveNoArray) {
    add("cup.series", "not a series the reader takes");
    build_series_list(names());
    EXPECT_EQ(series_list.count, 0);
    EXPECT_EQ(series_list.series, nullptr);
}

// Two events over the two tracks of the tree; 40 finishing and 40 series points a line.
std::string series_text(const std::string& name, const std::string& second_track) {
    std::string points;
    // The first four places get 10, 8, 6 and 4 points and the other 36 get 0, which makes up the
    // 40 numbers of a line.
    for (int k = 0; k < 40; k++) points += k < 4 ? " " + std::to_string(10 - 2 * k) : " 0";
    points += "\n";
    return "\"" + name + "\"\n3 Expert\n31 32 33\n2\n\"Race One\" \"hills\" 0 4\n" + points +
           points + "Two " + second_track + " 5 1\n" + points + points;
}

TEST_F(ListTree, SeriesListKeepsTheAcceptedSeriesInFileOrder) {
    add("hills/terrain.hf");
    add("flat/terrain.hf");
    add("series/a.series", series_text("Spring Cup", "flat"));
    add("series/b.series", series_text("Lost Cup", "gone")); // its second track is not there
    add("series/c.series", series_text("Autumn Cup", "flat"));
    write_file(base + "/share/Vantrel/series/c.series_standings", "2 1 3 4 \n");
    std::vector<const char*> sorted;
    for (const char* const* n = names(); *n; n++) sorted.push_back(*n);
    // Sorting the names fixes the file order as a, b, c, so that the positions checked below are
    // known. Only the pointers are copied, so the index must stay alive while the lists are built,
    // and the terminating null has to be added back by hand.
    std::sort(sorted.begin(), sorted.end(),
              [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    sorted.push_back(NULL);
    ASSERT_EQ(build_track_list(sorted.data()), 1);
    build_series_list(sorted.data());
    ASSERT_EQ(series_list.count, 2) << "the series on a track that is not there is left out";
    EXPECT_EQ(series_list.series[0].name, intern_string("Spring Cup"));
    EXPECT_EQ(series_list.series[1].name, intern_string("Autumn Cup"));
    // Only the third file has standings, and they lie in the per-user folder, which the leading
    // "@" of the path stands for.
    EXPECT_EQ(series_list.series[1].completed, 1);
    EXPECT_STREQ(series_list.series[1].standings_path, "@series/c.series_standings");
}

} // namespace
