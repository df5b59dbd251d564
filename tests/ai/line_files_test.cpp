// The riding-lines files: what is written, what is read back, what a damaged file does.
#include <math.h>
#include <stdio.h>

#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

namespace {

// A record line and its points, as the writer prints them.
std::string record(int32_t count, const std::string& stats, float x0 = 0) {
    std::string text = std::to_string(count) + " " + stats + "\n";
    for (int32_t i = 0; i < count; i++) {
        char line[128];
        snprintf(line, sizeof line, "[%f 0.000000 1.000000] 20.000000 0.000000\n", x0 + (float)i);
        text += line;
    }
    return text;
}

const char plain_stats[] = "100 200 0 1000000 1000000 0 0 0";

} // namespace

class LineFiles : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // Two first-lap sections (one pass-through entry between) and one normal-lap section.
        make_track(3, {0, 100001, 2}, {0});
        ASSERT_EQ(autopilot_entry_count, 3);
    }

    // A lines file shipped with the game data, then read into the table.
    void load_shipped(const std::string& text) {
        write_file(game + "testtrack/lines_novice", text);
        free_file_index();
        autopilot_load_lines("@testtrack/lines_novice");
    }

    static AutopilotLine* slot(int32_t entry, int32_t k) {
        return &autopilot_lines[entry * LINE_SLOTS + k];
    }

    static void fill(AutopilotLine* line, std::initializer_list<LinePoint> points,
                     std::initializer_list<int32_t> stats) {
        autopilot_clear_slot(line);
        line->count = (int32_t)points.size();
        line->points = (LinePoint*)xmalloc((uint32_t)(sizeof(LinePoint) * points.size()));
        int32_t i = 0;
        for (const LinePoint& p : points) line->points[i++] = p;
        int32_t* fields[] = {&line->time_a, &line->time_b, &line->tests, &line->min_a,
                             &line->min_b,  &line->sum_a,  &line->sum_b, &line->failures};
        i = 0;
        for (int32_t v : stats) *fields[i++] = v;
        line->id = autopilot_next_line_id();
    }

    int32_t lines_in(int32_t entry) {
        int32_t n = 0;
        for (int32_t k = 0; k < LINE_SLOTS; k++) n += slot(entry, k)->count > 0;
        return n;
    }
};

TEST_F(LineFiles, WrittenFileReadsBackEveryStoredField) {
    fill(slot(0, 3), {{1.5f, 2.25f, -3, 40.125f, 0.25f}, {2, 3, -4, -12.5f, -0.5f}},
         {150, 420, 3, 140, 400, 450, 1300, 1});
    fill(slot(2, 44), {{7, 8, 9, -0.0f, 0}}, {64, 128, 0, 1000000, 1000000, 0, 0, 2});
    slot(0, 3)->last_picked = 555;
    autopilot_learning = 1;
    autopilot_write_lines("@testtrack/lines_novice");

    std::string text = read_file(user + "testtrack/lines_novice");
    EXPECT_EQ(text, "ct03 3\n"
                    "1\n"
                    "2 150 420 3 140 400 450 1300 1\n"
                    "[1.500000 2.250000 -3.000000] 40.125000 0.250000\n"
                    "[2.000000 3.000000 -4.000000] -12.500000 -0.500000\n"
                    "0\n"
                    "1\n"
                    "1 64 128 0 1000000 1000000 0 0 2\n"
                    "[7.000000 8.000000 9.000000] -0.000000 0.000000\n");
    EXPECT_FALSE(std::filesystem::exists(user + "testtrack/lines_novice.new"));

    autopilot_clear_lines();
    EXPECT_EQ(slot(0, 3)->points, nullptr);
    EXPECT_EQ(slot(0, 3)->last_picked, 555); // clearing keeps the pick time
    free_file_index();
    autopilot_load_lines("@testtrack/lines_novice");

    // Records fill the slots of their entry from slot 0, in file order.
    const AutopilotLine* a = slot(0, 0);
    ASSERT_EQ(a->count, 2);
    EXPECT_EQ(a->points[0].x, 1.5f);
    EXPECT_EQ(a->points[0].y, 2.25f);
    EXPECT_EQ(a->points[1].speed, -12.5f);
    EXPECT_EQ(a->points[1].lean, -0.5f);
    EXPECT_EQ(a->time_a, 150);
    EXPECT_EQ(a->time_b, 420);
    EXPECT_EQ(a->tests, 3);
    EXPECT_EQ(a->min_a, 140);
    EXPECT_EQ(a->min_b, 400);
    EXPECT_EQ(a->sum_a, 450);
    EXPECT_EQ(a->sum_b, 1300);
    EXPECT_EQ(a->failures, 1);
    const AutopilotLine* b = slot(2, 0);
    ASSERT_EQ(b->count, 1);
    EXPECT_TRUE(signbit(b->points[0].speed)); // airborne at standstill keeps its marker
    EXPECT_EQ(b->failures, 2);
    // Ids continue from the counter: two lines were made before the save.
    EXPECT_EQ(a->id, 3);
    EXPECT_EQ(b->id, 4);
    EXPECT_EQ(lines_in(0) + lines_in(1) + lines_in(2), 2);
}

TEST_F(LineFiles, FortySixRecordsKeepTheFirstFortyFive) {
    std::string text = "ct03 3\n46\n";
    for (int32_t r = 0; r < 46; r++) text += record(2, plain_stats, 10.0f * (float)r);
    text += "0\n1\n" + record(1, "1 2 0 1000000 1000000 0 0 0", 999);
    load_shipped(text);

    EXPECT_EQ(lines_in(0), 45);
    for (int32_t k = 0; k < LINE_SLOTS; k++) EXPECT_EQ(slot(0, k)->points[0].x, 10.0f * k);
    // The 46th record was read past: the next entries are where they belong.
    EXPECT_EQ(lines_in(1), 0);
    ASSERT_EQ(lines_in(2), 1);
    EXPECT_EQ(slot(2, 0)->points[0].x, 999.0f);
    EXPECT_EQ(slot(2, 0)->time_b, 2);
    EXPECT_EQ(slot(2, 0)->id, 46); // the dropped record took no id
}

TEST_F(LineFiles, HeaderThatDoesNotFitTheGatesLoadsNothing) {
    const char* headers[] = {"ct03 4\n", "ct03 2\n", "ct02 3\n", "ct03\n", ""};
    for (const char* header : headers) {
        load_shipped(std::string(header) + "1\n" + record(1, plain_stats) + "0\n0\n");
        EXPECT_EQ(lines_in(0), 0) << header;
    }
    autopilot_load_lines("@testtrack/no_such_file");
    EXPECT_EQ(lines_in(0), 0);
}

TEST_F(LineFiles, DamagedRecordsAreSkipped) {
    struct Case {
        const char* name;
        std::string entry0; // the first entry's count and records
        int32_t kept0;
        int32_t kept2; // lines of the last entry (read only when the damage stays local)
    };
    std::string good = record(1, plain_stats);
    Case cases[] = {
        // Reading stops at the token that does not parse: the entries behind get nothing.
        {"a bad point line empties its slot",
         "2\n" + good + "1 " + std::string(plain_stats) + "\n[1 2 3] 4 ?\n", 1, 0},
        {"a short statistics line spoils the rest of the entry", "2\n1 2 3\n" + good, 0, 0},
        {"a point count of 0", "2\n0 " + std::string(plain_stats) + "\n" + good, 1, 1},
        {"a negative point count", "2\n-5 " + std::string(plain_stats) + "\n" + good, 1, 1},
        {"a point count too large to be a line",
         "2\n2000000000 " + std::string(plain_stats) + "\n" + good, 1, 1},
        {"a record count too large to be read", "2000000000\n" + good, 0, 0},
        {"a negative record count", "-1\n" + good, 0, 0},
    };
    for (const Case& c : cases) {
        autopilot_clear_lines();
        load_shipped("ct03 3\n" + c.entry0 + "0\n1\n" + good);
        EXPECT_EQ(lines_in(0), c.kept0) << c.name;
        EXPECT_EQ(lines_in(2), c.kept2) << c.name;
        for (int32_t k = 0; k < LINE_SLOTS; k++) {
            const AutopilotLine* s = slot(0, k);
            EXPECT_EQ(s->count == 0, s->points == nullptr) << c.name;
        }
    }
}

TEST_F(LineFiles, OversizedStatisticsAreScaledDown) {
    struct Case {
        const char* stats; // time_a time_b tests min_a min_b sum_a sum_b failures
        int32_t tests, sum_a, sum_b, failures;
    };
    const Case cases[] = {
        // One pass: the averages stay, the tests halve.
        {"100 200 3 90 180 600 300000000 0", 1, 200, 100000000, 0},
        // Too few tests to halve: 17 passes of the failures only, then the sum is clamped.
        {"100 200 1 90 180 600 150000000 200000", 1, 600, 100000000, 1},
        // Tests alone over the limit: one pass brings them to 50000.
        {"100 200 100000 90 180 1000000 2000000 7", 50000, 500000, 1000000, 3},
        // Clamped without a pass: sum_a is not what triggers scaling.
        {"100 200 4 90 180 900000000 400 0", 4, 100000000, 400, 0},
    };
    for (const Case& c : cases) {
        autopilot_clear_lines();
        load_shipped("ct03 3\n1\n" + record(1, c.stats) + "0\n0\n");
        const AutopilotLine* s = slot(0, 0);
        ASSERT_EQ(s->count, 1) << c.stats;
        EXPECT_EQ(s->tests, c.tests) << c.stats;
        EXPECT_EQ(s->sum_a, c.sum_a) << c.stats;
        EXPECT_EQ(s->sum_b, c.sum_b) << c.stats;
        EXPECT_EQ(s->failures, c.failures) << c.stats;
        EXPECT_EQ(s->time_a, 100) << c.stats; // times and minima stay as read
        EXPECT_EQ(s->min_b, 180) << c.stats;
    }
}

TEST_F(LineFiles, WritingNeedsTheLearnSetting) {
    fill(slot(1, 0), {{1, 2, 3, 4, 0}}, {10, 20, 0, 1000000, 1000000, 0, 0, 0});
    autopilot_learning = 0;
    autopilot_write_lines("@testtrack/lines_expert");
    EXPECT_FALSE(std::filesystem::exists(user + "testtrack/lines_expert"));
    autopilot_learning = 1;
    autopilot_write_lines("@testtrack/lines_expert");
    EXPECT_EQ(read_file(user + "testtrack/lines_expert").substr(0, 9), "ct03 3\n0\n");
}

TEST_F(LineFiles, OldFileStaysWhenTheNewOneCannotBeWritten) {
    autopilot_learning = 1;
    fill(slot(0, 0), {{1, 2, 3, 4, 0}}, {10, 20, 0, 1000000, 1000000, 0, 0, 0});
    autopilot_write_lines("@testtrack/lines_novice");
    std::string before = read_file(user + "testtrack/lines_novice");
    // The temporary name is taken by a folder: the new file cannot be made.
    std::filesystem::create_directories(user + "testtrack/lines_novice.new");
    autopilot_clear_lines();
    autopilot_write_lines("@testtrack/lines_novice");
    EXPECT_EQ(read_file(user + "testtrack/lines_novice"), before);
}
