// Series files and their standings files: what a good file gives, every malformed or cut-short
// file left out with a message, and the standings a player keeps read back to the last whole
// event, a damaged file kept aside.
#include <algorithm>
#include <filesystem>

#include "tests/race/race_test_support.h"
#include "tests/race/series_test_support.h"

namespace {

// One line of points: the values given, then zeros up to 40 numbers, each after a space. The
// reader needs all 40, so a shorter line would make it take the following items as points.
std::string points_line(std::initializer_list<int32_t> first) {
    std::string text;
    int32_t k = 0;
    for (int32_t v : first) text += " " + std::to_string(v), k++;
    for (; k < 40; k++) text += " 0";
    return text + "\n";
}

// Two events: a race by laps on the first track and a timed one on the second, unquoted.
std::string good_series() {
    // The items in order: series name, robot count and skill, robot numbers, event count; then for
    // each event its name, track folder, minutes, laps, finishing points and series points. The
    // first event has 0 minutes and 4 laps, the second 5 minutes and 1 lap.
    return "\"Spring Cup\"\n3 Expert\n31 32 33\n2\n"
           "\"Race One\" \"rabbithill\" 0 4\n" +
           points_line({10, 8, 6, 4}) + points_line({10, 8, 6, 4}) + "Two flattest 5 1\n" +
           points_line({7, 5, 3, 1}) + points_line({20, 15, 10, 5});
}

// Changes the first match only. A text that isn't found fails the test, as the case would
// otherwise run on the unchanged good file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The position in this list is the track number an event gets: 0 for rabbithill, 1 for flattest.
char* folder_names[2] = {(char*)"rabbithill", (char*)"flattest"};

// Fixture with a game root and a per-user root of its own in a temporary folder and a track list
// of just two names. Tests hand a file's text to read_series(), then check the filled series, the
// console lines printed since mark and the files left in the per-user root.
class SeriesFile : public ::testing::Test {
  protected:
    std::string base, user, game;
    TrackList saved_tracks;
    PointsSeries series;
    int32_t mark = 0;

    void SetUp() override {
        char pattern[] = "/tmp/vt_series_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        user = base + "/share/Vantrel/";
        game = base + "/game/";
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(game);
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
        // track_list is global and only its struct is copied; teardown puts it back, so the list's
        // own arrays stay untouched.
        saved_tracks = track_list;
        track_list.folders = folder_names;
        track_list.display_names = folder_names;
        track_list.count = 2;
        // read_series() frees the series before each read, so it must start as zeros and not as
        // whatever the memory held.
        memset(&series, 0, sizeof series);
        mark = console_ring.next_line;
    }
    void TearDown() override {
        free_points_series(&series);
        track_list = saved_tracks;
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
    // Writes the series file into the game root and the standings into the per-user root, then
    // reads them. With no standings given none are written, but a file from an earlier call in the
    // same test stays. The series read before is freed first, so tests can call this in a loop.
    int read_series(const std::string& text, const std::string& standings = "") {
        write_file(game + "series/test.series", text);
        if (!standings.empty()) write_file(user + "series/test.series_standings", standings);
        free_file_index();
        free_points_series(&series);
        return read_points_series("series/test.series", &series);
    }
    bool console_has(const std::string& text) { return console_has_since(mark, text); }
};

TEST_F(SeriesFile, GoodFileGivesItsFieldEventsAndPoints) {
    ASSERT_EQ(read_series(good_series()), 1);
    // Names are compared with the interned string, which is the same pointer for equal text.
    EXPECT_EQ(series.name, intern_string("Spring Cup"));
    EXPECT_STREQ(series.standings_path, "@series/test.series_standings");
    EXPECT_EQ(series.robot_count, 3);
    EXPECT_EQ(series.robot_skill, 2);
    EXPECT_EQ(series.robot_numbers[0], 31);
    EXPECT_EQ(series.robot_numbers[2], 33);
    EXPECT_EQ(series.completed, 0) << "no standings file: nothing completed";
    ASSERT_EQ(series.event_count, 2);
    const SeriesEvent& one = series.events[0];
    const SeriesEvent& two = series.events[1];
    EXPECT_EQ(one.name, intern_string("Race One"));
    EXPECT_EQ(two.name, intern_string("Two"));
    EXPECT_EQ(one.track, 0);
    EXPECT_EQ(two.track, 1);
    EXPECT_EQ(one.minutes, 0);
    EXPECT_EQ(one.laps, 4);
    EXPECT_EQ(two.minutes, 5);
    EXPECT_EQ(two.laps, 1);
    EXPECT_EQ(one.finishing_points[0], 10);
    EXPECT_EQ(one.finishing_points[3], 4);
    EXPECT_EQ(two.finishing_points[1], 5);
    EXPECT_EQ(two.series_points[0], 20);
    // Places after the four given score 0 right up to the last of the 160, though the file lists
    // only 40.
    for (int32_t k = 4; k < RIDER_SLOTS; k++) {
        EXPECT_EQ(two.finishing_points[k], 0) << k;
        EXPECT_EQ(two.series_points[k], 0) << k;
    }
}

TEST_F(SeriesFile, SkillWords) {
    // Only the exact words Novice and Amateur give 0 and 1 here; the others tried, even novice in
    // small letters, give 2.
    struct Case {
        const char* word;
        int32_t skill;
    } cases[] = {{"Novice", 0}, {"Amateur", 1}, {"Expert", 2}, {"novice", 2}, {"Pro", 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(read_series(replaced(good_series(), "Expert", c.word)), 1) << c.word;
        EXPECT_EQ(series.robot_skill, c.skill) << c.word;
    }
}

TEST_F(SeriesFile, FieldAndEventCountsAtTheirBounds) {
    // The player alone, and the largest field the 160 slots hold.
    EXPECT_EQ(read_series(replaced(good_series(), "3 Expert\n31 32 33", "0 Expert")), 1);
    EXPECT_EQ(series.robot_count, 0);
    std::string numbers;
    for (int32_t i = 0; i < 159; i++) numbers += std::to_string(i) + " ";
    EXPECT_EQ(read_series(replaced(good_series(), "3 Expert\n31 32 33", "159 Novice\n" + numbers)),
              1);
    EXPECT_EQ(series.robot_count, 159);
    EXPECT_EQ(series.robot_numbers[158], 158);
    // A series without events is complete from the start.
    EXPECT_EQ(read_series("Empty 2 Novice 20 21 0"), 1);
    EXPECT_EQ(series.event_count, 0);
    EXPECT_EQ(series.events, nullptr);
}

TEST_F(SeriesFile, MalformedFilesAreLeftOutWithAMessage) {
    const std::string good = good_series();
    struct Case {
        const char* what;
        std::string text;
        // Part of the console line that tells why the file was refused, which helps to show that a
        // case failed for its own reason.
        const char* message;
    } cases[] = {
        {"160 robots", replaced(good, "3 Expert", "160 Expert"), "robot count 160"},
        {"negative robot count", replaced(good, "3 Expert", "-1 Expert"), "robot count -1"},
        {"robot count a word", replaced(good, "3 Expert", "three Expert"), "robot count"},
        {"negative robot number", replaced(good, "31 32", "-31 32"), "robot number -31"},
        {"robot number past 7 digits", replaced(good, "31 32", "31 12345678"), "robot number"},
        {"unknown track", replaced(good, "flattest", "nowhere"), "'nowhere', which is not listed"},
        {"track outside the data", replaced(good, "flattest", "../flattest"), "not listed"},
        {"negative event count", replaced(good, "33\n2\n", "33\n-2\n"), "event count -2"},
        {"too many events", replaced(good, "33\n2\n", "33\n1001\n"), "event count 1001"},
        {"negative minutes", replaced(good, "flattest 5 1", "flattest -5 1"), "minutes"},
        {"minutes past the clock", replaced(good, "flattest 5 1", "flattest 10001 1"), "minutes"},
        {"negative laps", replaced(good, "flattest 5 1", "flattest 5 -1"), "laps"},
        {"a word among the points", replaced(good, " 10 8 6 4", " 10 eight 6 4"), "point"},
        {"empty quoted name", replaced(good, "\"Race One\"", "\"\""), "quoted text"},
        {"quote never closed", replaced(good, "\"Race One\" \"rabbithill\"", "\"Race One"),
         "quoted text"},
        {"name longer than 1023", replaced(good, "Spring Cup", std::string(1100, 'x')),
         "quoted text"},
    };
    for (const Case& c : cases) {
        mark = console_ring.next_line;
        EXPECT_EQ(read_series(c.text), 0) << c.what;
        // A refused file leaves nothing half read behind, even when the fault comes as late as the
        // second event.
        EXPECT_EQ(series.events, nullptr) << c.what;
        EXPECT_EQ(series.standings_path, nullptr) << c.what;
        EXPECT_TRUE(console_has("Points series 'series/test.series' left out")) << c.what;
        EXPECT_TRUE(console_has(c.message)) << c.what;
    }
}

// A file cut anywhere before its last number is missing an item.
TEST_F(SeriesFile, EveryCutShortFileIsLeftOut) {
    const std::string good = good_series();
    // Without the trim, a cut in the white space at the end would leave a complete file, which
    // reads well.
    std::string trimmed = good.substr(0, good.find_last_not_of(" \n") + 1);
    size_t cuts = 0;
    for (size_t at = 0; at < trimmed.size(); at++) {
        // Cuts come before white space, so what remains ends on a whole word; position 0 gives the
        // empty file. A cut at the space in "Spring Cup" leaves its quote open.
        if (at > 0 && !isspace((unsigned char)trimmed[at])) continue;
        ASSERT_EQ(read_series(trimmed.substr(0, at)), 0) << "cut at " << at;
        cuts++;
    }
    // The 160 points alone give more than 150 cuts; this fails if the loop stops finding them.
    EXPECT_GT(cuts, 150u);
    EXPECT_EQ(read_series(trimmed), 1);
}

TEST_F(SeriesFile, MissingFileIsLeftOut) {
    free_file_index();
    EXPECT_EQ(read_points_series("series/none.series", &series), 0);
    // A name that climbs out of the data folders is refused with a message of its own.
    EXPECT_EQ(read_points_series("../escape.series", &series), 0);
    EXPECT_TRUE(console_has("not a plain data name"));
}

TEST_F(SeriesFile, StandingsCompleteTheEventsReadInFull) {
    struct Case {
        const char* what;
        // With three robots and the player, each event takes four places from 1 to 4.
        std::string standings;
        int32_t completed;
        bool damaged;
    } cases[] = {
        {"two whole events", "1 3 2 4 \n2 1 4 3 \n", 2, false},
        {"one event", "4 3 2 1 \n", 1, false},
        {"values past the events are ignored", "1 2 3 4 \n4 3 2 1 \n1 2 3 4 \n", 2, false},
        {"line breaks are only white space", "1 3\n2 4 2 1\n4 3", 2, false},
        {"the second event cut short", "1 3 2 4 \n2 1", 1, true},
        {"a place outside the field", "1 3 2 4 \n2 1 5 3 \n", 1, true},
        {"place 0", "0 1 2 3 \n", 0, true},
        {"a word", "1 3 2 4 \nsecond\n", 1, true},
        {"empty", " \n", 0, false},
    };
    for (const Case& c : cases) {
        // A file kept from the case before would pass for one made by this case.
        std::filesystem::remove(user + "series/test.series_standings.bad");
        mark = console_ring.next_line;
        ASSERT_EQ(read_series(good_series(), c.standings), 1) << c.what;
        EXPECT_EQ(series.completed, c.completed) << c.what;
        if (c.completed >= 1) {
            // The file counts places from 1 and the record from 0: a leading 4 gives place 3.
            EXPECT_EQ(series.events[0].place[0], c.standings[0] - '1') << c.what;
        }
        EXPECT_EQ(std::filesystem::exists(user + "series/test.series_standings.bad"), c.damaged)
            << c.what;
        EXPECT_EQ(console_has("are damaged after"), c.damaged) << c.what;
        if (c.damaged) {
            // Nothing the player had is lost: the damaged file is kept whole.
            EXPECT_EQ(read_file(user + "series/test.series_standings.bad"), c.standings);
        }
    }
}

TEST_F(SeriesFile, StandingsReadGiveTheOverallPlaces) {
    ASSERT_EQ(read_series(good_series(), "1 3 2 4 \n2 1 4 3 \n"), 1);
    // Both events score: each event's overall place is its finishing place.
    const int32_t expected[2][4] = {{0, 2, 1, 3}, {1, 0, 3, 2}};
    for (int32_t e = 0; e < 2; e++)
        for (int32_t i = 0; i < 4; i++)
            EXPECT_EQ(series.events[e].overall_place[i], expected[e][i]) << e << " " << i;
}

TEST_F(SeriesFile, TheGeneratedSeriesIsAccepted) {
    ASSERT_NE(getenv("VT_GAME_DIR"), nullptr);
    // Only the game root changes to the generated data; the per-user root stays in the test's
    // temporary folder.
    setenv("VT_HOME", getenv("VT_GAME_DIR"), 1);
    free_file_index();
    ASSERT_EQ(read_points_series("series/rabbithill_cup.series", &series), 1);
    EXPECT_EQ(series.name, intern_string("Rabbit Hill Cup"));
    EXPECT_EQ(series.robot_count, 9);
    EXPECT_EQ(series.robot_skill, 1);
    ASSERT_EQ(series.event_count, 4);
    for (int32_t e = 0; e < 4; e++) EXPECT_EQ(series.events[e].track, 0) << e;
    EXPECT_EQ(series.events[1].series_points[0], 0) << "the first race of a two-race round";
    EXPECT_EQ(series.events[2].series_points[0], 25);
    EXPECT_EQ(series.events[3].minutes, 5);
}

} // namespace
