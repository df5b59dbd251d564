// The "timing_gates" reader and writer, the normalisation of lap entries and the mapping from a
// rider's gate count to his next gate and his laps.
#include <math.h>

#include "race_test_support.h"

namespace {

// Checks how a gate file becomes starting spots, timing gates and one sequence of lap entries, and
// how a rider's gate count is looked up in that sequence. The tests write a text into the track
// folder, load it and read the shared gate tables, which the next load replaces. Most of them
// build on the three gates below and vary the lap lists or the starting gate. Starting spots also
// put gate statues into the statue list, so a test that loads a second time for comparison
// rebuilds the object lists first.
const char three_gates[] = "checkpoints:\n"
                           "5 [10 0 10] [1 0 0]\n"
                           "6 [20 0 10] [0 0 1]\n"
                           "7 [30 0 10] [-1 0 0]\n";

class TimingGates : public TrackFolderTest {
  protected:
    void load(const std::string& text) {
        write_track_file("timing_gates", text);
        load_timing_gates(track_path("timing_gates").c_str());
    }
    // Both laps share one array: the first lap's entries, then the normal lap's right behind them.
    // Without a sequence the result is empty, so it can still be compared.
    std::vector<int32_t> sequence() {
        int32_t n = first_lap_entry_count + normal_lap_entry_count;
        return gate_sequence ? std::vector<int32_t>(gate_sequence, gate_sequence + n)
                             : std::vector<int32_t>();
    }
};

TEST_F(TimingGates, EntriesAreNormalisedAndOnlyTimingEntriesCount) {
    load(std::string(three_gates) + "firstlap: 100003 -5 7 1\nnormallap: 2 100001 0\n");
    ASSERT_EQ(timing_gate_count, 3);
    EXPECT_EQ(first_lap_entry_count, 4);
    EXPECT_EQ(normal_lap_entry_count, 3);
    // 100003 names the last gate as a pass-through; -5 and 7 are timing entries of gates 0, 2.
    EXPECT_EQ(sequence(), (std::vector<int32_t>{100002, 0, 2, 1, 2, 100001, 0}));
    // Entries from 100000 up are passed through without timing. They stay in the entry counts but
    // not in these: 4 - 1 = 3 for the first lap and 3 - 1 = 2 for the normal lap.
    EXPECT_EQ(first_lap_timing_gates, 3);
    EXPECT_EQ(normal_lap_timing_gates, 2);
    // A checkpoint row gives the radius, then the position, then the direction.
    EXPECT_FLOAT_EQ(timing_gates[1].radius, 6.0f);
    EXPECT_FLOAT_EQ(timing_gates[2].direction[0], -1.0f);
}

struct GiveUpCase {
    const char* name;
    const char* laps;
};

// Each case has a valid starting gate and three valid checkpoints, so only the lap lists can be
// the reason that no gates load. Gates, sequence and entry counts must go together, or a later
// lookup would meet half a course.
TEST_F(TimingGates, IncompleteCoursesLoadNoGates) {
    const GiveUpCase cases[] = {
        {"no lap lists", ""},
        {"no normal lap", "firstlap: 0 1 2\n"},
        {"no first lap", "normallap: 0 1 2\n"},
        {"first lap without a timing entry", "firstlap: 100000 100001\nnormallap: 0 1\n"},
        {"normal lap without a timing entry", "firstlap: 0 1\nnormallap: 100002\n"},
    };
    for (const GiveUpCase& c : cases) {
        load(std::string("startinggate:\n[1 0 2] 0\n") + three_gates + c.laps);
        EXPECT_EQ(timing_gate_count, 0) << c.name;
        EXPECT_EQ(timing_gates, nullptr) << c.name;
        EXPECT_EQ(gate_sequence, nullptr) << c.name;
        EXPECT_EQ(first_lap_entry_count + normal_lap_entry_count, 0) << c.name;
        // The starting gate stays: riders still line up behind it.
        EXPECT_EQ(starting_spot_count, 1) << c.name;
    }
    load("checkpoints:\nfirstlap: 0\nnormallap: 0\n");
    EXPECT_EQ(timing_gate_count, 0) << "no checkpoints";
}

TEST_F(TimingGates, MissingFileLeavesNoGateAndNoStart) {
    // A good course is loaded first, so the zeros below show that a missing file clears the old
    // state.
    load(std::string(three_gates) + "firstlap: 0 1 2\nnormallap: 0 1 2\n");
    ASSERT_EQ(timing_gate_count, 3);
    load_timing_gates(track_path("nothing_here").c_str());
    EXPECT_EQ(timing_gate_count, 0);
    EXPECT_EQ(starting_spot_count, 0);
    // With no normal lap entries there is nothing to wrap the count around, so the answer is -1
    // instead of a position.
    EXPECT_EQ(lap_sequence_position(3), -1);
}

TEST_F(TimingGates, SpotsTakeWrappedHeadingsAndGateStatuesInFrontOfThem) {
    write_file(game + "startgate.shp", "1 0 0 0 1 0.3 25000 2500\n");
    load("startinggate:\n"
         "[10 0.5 20] 4\n"
         "[12 0 20] 0 @gate2.hm @gate2.png\n"
         "checkpoints:\n");
    ASSERT_EQ(starting_spot_count, 2);
    // Headings are brought into the range from -pi to pi: 4 becomes about -2.283.
    EXPECT_NEAR(starting_spots[0].heading, 4.0 - 2.0 * M_PI, 1e-6);
    EXPECT_FLOAT_EQ(starting_spots[0].y, 0.5f);
    ASSERT_EQ(statue_list.count, 2);
    const Statue* gate = statue_at(starting_spots[0].gate_statue);
    float a = starting_spots[0].heading;
    // The gate stands 3 units ahead of the spot, and ahead is (-sin, -cos) of the heading. For
    // this heading that gives about x 12.27 and z 21.96.
    EXPECT_NEAR(gate->x, 10 - 3 * sinf(a), 1e-5);
    EXPECT_NEAR(gate->z, 20 - 3 * cosf(a), 1e-5);
    // The spot's height is the gate's height above the ground.
    EXPECT_NEAR(gate->y, 0.5f * gate->x + 0.5f, 1e-4);
    // A spot line without names gets the default model, texture and shape. The second line names
    // only a model and a texture, so its shape is still the default one.
    EXPECT_STREQ(gate->model_name, "@startgate.hm");
    EXPECT_STREQ(gate->texture_name, "@startgate.ppm");
    EXPECT_NE(gate->shape, nullptr);
    const Statue* second = statue_at(starting_spots[1].gate_statue);
    EXPECT_STREQ(second->model_name, "@gate2.hm");
    EXPECT_STREQ(second->texture_name, "@gate2.png");
    EXPECT_STREQ(second->shape_name, "@startgate.shp");
    // A gate file without laps: the starting gate, no timing gates.
    EXPECT_EQ(timing_gate_count, 0);
}

TEST_F(TimingGates, MalformedSpotLineEndsTheFile) {
    // The spot before the broken line is kept. The checkpoints and laps after it are complete but
    // never reached, so no timing gate loads.
    load("startinggate:\n[1 0 1] 0\n[2 0 oops\n" + std::string(three_gates) +
         "firstlap: 0 1 2\nnormallap: 0 1 2\n");
    EXPECT_EQ(starting_spot_count, 1);
    EXPECT_EQ(timing_gate_count, 0);
}

TEST_F(TimingGates, WriteAndReadBackWith160Spots) {
    std::string text = "startinggate:\n";
    // Five spot lines more than the gate holds: the extra ones are passed over.
    for (int i = 0; i < MAX_STARTING_SPOTS + 5; i++) {
        char line[160];
        // The values are chosen to survive text exactly: headings go in steps of 1/32, which five
        // decimals hold in full, and the positions end in .5, .25 and .75. That is why the
        // comparisons after reloading can ask for equality. Spot 7 alone carries names, one of
        // them null.
        snprintf(line, sizeof line, "[%d.5 0.25 %d.75] %.5f%s\n", i, 2 * i, -3.0 + 0.03125 * i,
                 i == 7 ? " @other.hm null @other.shp" : "");
        text += line;
    }
    text += std::string(three_gates) + "firstlap: 0 100001 2\nnormallap: 1 2 0\n";
    load(text);
    ASSERT_EQ(starting_spot_count, MAX_STARTING_SPOTS);
    ASSERT_EQ(timing_gate_count, 3);
    // Copies, because the second load replaces the arrays these are compared with.
    std::vector<StartingSpot> spots(starting_spots, starting_spots + starting_spot_count);
    std::vector<TimingGate> gates(timing_gates, timing_gates + timing_gate_count);
    std::vector<int32_t> entries = sequence();
    // A missing name is written as "null" and read back as none.
    EXPECT_EQ(statue_at(spots[7].gate_statue)->texture_name, nullptr);

    ASSERT_EQ(save_timing_gates(), 1);
    std::string written = saved_track_file("timing_gates");
    // Default names are left out of the file; only a spot with names of its own gets them written.
    // Spot 7 has the heading -3 + 7 / 32 = -2.78125.
    EXPECT_EQ(written.find("@startgate"), std::string::npos);
    EXPECT_NE(written.find("] -2.781250 @other.hm null @other.shp\n"), std::string::npos);
    EXPECT_NE(written.find("firstlap:\n0 100001 2 \nnormallap:\n1 2 0 \n"), std::string::npos);

    // Loading adds the gate statues again, so the lists start anew and the indexes in the spots
    // refer to statues of this load.
    free_track_object_lists();
    create_track_object_lists();
    free_file_index();
    load_timing_gates(track_path("timing_gates").c_str());
    ASSERT_EQ(starting_spot_count, MAX_STARTING_SPOTS);
    for (int32_t i = 0; i < starting_spot_count; i++) {
        EXPECT_EQ(starting_spots[i].x, spots[i].x) << i;
        EXPECT_EQ(starting_spots[i].y, spots[i].y) << i;
        EXPECT_EQ(starting_spots[i].z, spots[i].z) << i;
        EXPECT_EQ(starting_spots[i].heading, spots[i].heading) << i;
    }
    EXPECT_STREQ(statue_at(starting_spots[7].gate_statue)->model_name, "@other.hm");
    EXPECT_EQ(statue_at(starting_spots[7].gate_statue)->texture_name, nullptr);
    ASSERT_EQ(timing_gate_count, 3);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(timing_gates[i].x, gates[i].x);
        EXPECT_EQ(timing_gates[i].radius, gates[i].radius);
        EXPECT_EQ(timing_gates[i].direction[2], gates[i].direction[2]);
    }
    EXPECT_EQ(sequence(), entries);
}

TEST_F(TimingGates, SaveWithoutAWritableFolderFails) {
    block_writes();
    EXPECT_EQ(save_timing_gates(), 0);
    EXPECT_TRUE(console_has("Can't open 'timing_gates'"));
}

TEST_F(TimingGates, GateCountMapsToSequencePositionAndLaps) {
    load(std::string(three_gates) + "firstlap: 0 1 2 0 100001\nnormallap: 2 0 1 100002\n");
    ASSERT_EQ(first_lap_entry_count, 5);
    ASSERT_EQ(normal_lap_entry_count, 4);
    // Gate counts past the first lap wrap within the normal lap: 12 - 5 = 7, 7 % 4 = 3, so
    // position 8. Pass-through entries take up a position like the others, and the gate lookup
    // strips their 100000.
    EXPECT_EQ(lap_sequence_position(12), 5 + (7 % 4));
    EXPECT_EQ(gate_for_gate_count(12), 2); // entry 100002
    EXPECT_EQ(gate_for_gate_count(4), 1);  // entry 100001
    EXPECT_EQ(gate_for_gate_count(6), 0);
    EXPECT_EQ(gate_for_gate_count(11), 1);
    // Laps are completed at the counts 5, 9 and 13: the five entries of the first lap, then four
    // for each further lap. One count earlier, 4 or 8, the lap is still open.
    const int32_t laps[][2] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {13, 3}};
    for (const auto& c : laps) EXPECT_EQ(laps_for_gate_count(c[0]), c[1]) << c[0];
}

} // namespace
