// "@results.txt" from a scripted race: riders' front wheels put through the gates on a
// schedule, the gate passage test run for every rider every tick as the world step runs it,
// until the standings close the race and write the results.
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

namespace {

// When a rider's front wheel crosses which gate (ticks after the start; multiples of 16, so
// every time prints exactly).
struct Passage {
    int32_t slot;
    int32_t after_start;
    int32_t gate;
};

// Rider 7 rides two clean 30 s laps. Rider 21 cuts from gate 0 straight to gate 2 in the second
// lap and is first over the line, but pays for the cut. Rider 33 is slower. Rider 44 is a lap
// down and finishes at his first lap end after the race is won. (On a course this short the
// cut comes in the last lap: a gate missed earlier would be fetched by the next lap's pass
// through the same gate, three positions on.)
const Passage schedule[] = {
    {0, 1280, 0}, {0, 2560, 1},  {0, 3840, 2}, {0, 5120, 0}, {0, 6400, 1},
    {0, 7680, 2}, {1, 1296, 0},  {1, 2608, 1}, {1, 3904, 2}, {1, 4992, 0},
    {1, 7600, 2}, {2, 1504, 0},  {2, 3008, 1}, {2, 4608, 2}, {2, 7008, 0},
    {2, 9008, 1}, {2, 11008, 2}, {3, 2000, 0}, {3, 4992, 1}, {3, 8000, 2},
};

// The cut: in their second laps the others took (2560 + 4000) / 2 + 128 = 3408 ticks from gate
// 0 to gate 2 (rider 44 has no second lap), rider 21 took 2608, so 800 ticks are added to his
// last gate (7600 + 800 = 8400, 65.625 s); less than his best lap (3696), so he keeps his laps.
const char expected_results[] = " No. |         Bike | Laps | Total Time | BLap |  Best Time\r\n"
                                "   7 | zv250f(2017) |    2 |   1:00.000 |    2 |   0:30.000\r\n"
                                "  21 | qaf250(2017) |    2 |   1:05.625 |    2 |   0:28.875\r\n"
                                "  33 | 450uxf(2017) |    2 |   1:26.000 |    2 |   0:50.000\r\n"
                                "  44 | zv250f(2017) |    1 |   1:02.500 |    0 |   0:00.000\r\n"
                                "\r\n6\r\n"
                                "  10.000   20.000   30.000\r\n"
                                "  40.000   50.000   60.000\r\n"
                                "\r\n6\r\n"
                                "  10.125   20.375   30.500\r\n"
                                "  39.000       -1   59.375\r\n"
                                "\r\n6\r\n"
                                "  11.750   23.500   36.000\r\n"
                                "  54.750   70.375   86.000\r\n"
                                "\r\n3\r\n"
                                "  15.625   39.000   62.500\r\n";

} // namespace

class ResultsFile : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(3, {0, 1, 2}, {0, 1, 2});
        race_state.laps = 2;
        race_state.halfway_lap = 1;
        race_state.finishing_lap = 2;
        add_rider(0, SLOT_PLAYER, "7", "zv250f(2017)");
        add_rider(1, SLOT_ROBOT, "21", "qaf250(2017)")->autopilot_personality = 1;
        add_rider(2, SLOT_ROBOT, "33", "450uxf(2017)")->autopilot_personality = 1;
        add_rider(3, SLOT_ROBOT, "44", "zv250f(2017)")->autopilot_personality = 1;
    }

    // Every tick from the restart on: each rider's wheel at its scheduled gate or well away,
    // then its gate passage test, as the world step runs them; until the race is over.
    void run_race() {
        int32_t last = 0;
        for (const Passage& p : schedule) last = std::max(last, p.after_start);
        for (int32_t tick = 0; tick <= race_state.start_tick + last && !race_over; tick++) {
            race_state.current_tick = tick;
            for (int32_t slot = 0; slot < 4; slot++) {
                int32_t gate = -1;
                for (const Passage& p : schedule)
                    if (p.slot == slot && race_state.start_tick + p.after_start == tick)
                        gate = p.gate;
                if (gate >= 0)
                    cross_gate(slot_bike[slot], gate);
                else
                    put_front_wheel(slot_bike[slot], -100, 50 + 10 * slot);
                autopilot_record_gates_and_lines(slot_bike[slot]);
            }
        }
    }
};

TEST_F(ResultsFile, ScriptedRaceEndsWithItsResults) {
    time_t before = time(NULL);
    run_race();
    time_t after = time(NULL);
    ASSERT_EQ(race_over, 1);
    EXPECT_EQ(race_state.current_tick, race_state.start_tick + 11008) << "over at the last finish";
    const int32_t order[] = {0, 1, 2, 3};
    for (int32_t r = 0; r < 4; r++) EXPECT_EQ(final_standings[r].slot, order[r]) << r;
    EXPECT_EQ(final_standings[1].last_gate_tick, race_state.start_tick + 8400);

    std::string text = read_file(user + "results.txt");
    size_t line_end = text.find("\r\n");
    ASSERT_NE(line_end, std::string::npos) << text;
    std::string first = text.substr(0, line_end);
    const std::string head = "Time=0.00|Laps=2|Track=testtrack|Date=";
    ASSERT_EQ(first.substr(0, head.size()), head);
    long date = atol(first.c_str() + head.size());
    EXPECT_GE(date, (long)before);
    EXPECT_LE(date, (long)after);
    EXPECT_EQ(text.substr(line_end + 2), expected_results);
    EXPECT_FALSE(std::filesystem::exists(user + "results.txt.new"));
}

TEST_F(ResultsFile, TimedRaceHeaderGivesItsLength) {
    race_state.race_ticks = 2 * 60 * 128 + 64; // 2:00.5
    race_state.halfway_lap = RACE_LAP_UNSET;
    race_state.finishing_lap = 1;
    for (int32_t slot = 0; slot < 4; slot++) {
        script_gates(slot_bike[slot], {2000 + slot, 2100 + slot, 2200 + slot});
        slot_bike[slot]->finished = 1;
    }
    update_standings();
    ASSERT_EQ(race_over, 1);
    std::string text = read_file(user + "results.txt");
    EXPECT_EQ(text.substr(0, 31), "Time=120.50|Laps=2|Track=testtr");
}

// A server may name any tick for a rider's gates: the times stay whole numbers of minutes,
// seconds and milliseconds, however far the tick lies.
TEST_F(ResultsFile, FarGateTicksGiveWholeTimes) {
    race_state.halfway_lap = RACE_LAP_UNSET;
    race_state.finishing_lap = 1;
    for (int32_t slot = 0; slot < 4; slot++) {
        script_gates(slot_bike[slot], {2000 + slot, 2100 + slot, slot ? 2200 + slot : INT32_MAX});
        slot_bike[slot]->finished = 1;
    }
    update_standings();
    ASSERT_EQ(race_over, 1);
    std::string text = read_file(user + "results.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m,
                                  std::regex("\n   7 \\| zv250f\\(2017\\) \\|    \\d \\| "
                                             "+(\\d+):(\\d\\d)\\.\\d\\d\\d \\|")))
        << text;
    EXPECT_GT(std::stoll(m[1]), 270000) << m[0]; // past 2^31 / 128 s
    EXPECT_LT(std::stoi(m[2]), 60) << m[0];
}

TEST_F(ResultsFile, NewResultsReplaceTheOldOnlyWhenComplete) {
    std::filesystem::create_directories(user);
    FILE* old = fopen((user + "results.txt").c_str(), "wb");
    ASSERT_NE(old, nullptr);
    fputs("old results\r\n", old);
    fclose(old);
    // The temporary name is taken by a folder: no new file can be made, the old one stays.
    std::filesystem::create_directories(user + "results.txt.new");
    run_race();
    ASSERT_EQ(race_over, 1) << "the race is over all the same";
    EXPECT_EQ(read_file(user + "results.txt"), "old results\r\n");
}

// The default track: the race's restart stands four riders on the grid, then every tick each
// rider's front wheel is put through the next gate of the first lap on its own schedule and the
// gate passage test runs for it, until all four have finished the one-lap race.
class DefaultTrackResults : public ::testing::Test, public GeneratedTrackTest {
  protected:
    void SetUp() override { load_generated("rabbithill"); }
    void TearDown() override { unload_generated(); }

    // Rider r passes sequence entry k at the start + (k + 1) x its pace.
    static int32_t pace(int32_t rider) { return 256 + 16 * rider; }

    static void put_front_wheel_at(Bike* bike, float x, float z) {
        const dReal* wheel = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
        bike_move(bike, x - (float)wheel[0], 0, z - (float)wheel[2]);
    }
};

TEST_F(DefaultTrackResults, ScriptedLapEndsWithTheResultsWritten) {
    LineupEntry lineup[RIDER_SLOTS] = {};
    for (int32_t s = 0; s < 4; s++) lineup[s] = s ? LINEUP_ROBOT : LINEUP_PLAYER;
    restart_race(lineup, 0, 0, 0, 1, 0);
    ASSERT_EQ(race_state.finishing_lap, 1);
    ASSERT_EQ(standings_count, 4);
    int32_t first_lap = first_lap_entry_count;
    ASSERT_GT(first_lap, 8);
    int32_t last = race_state.start_tick + first_lap * pace(3);
    for (int32_t tick = race_state.current_tick; tick <= last && !race_over; tick++) {
        race_state.current_tick = tick;
        for (int32_t r = 0; r < 4; r++) {
            Bike* bike = slot_bike[r];
            int32_t since = tick - race_state.start_tick;
            int32_t k = since > 0 && since % pace(r) == 0 ? since / pace(r) - 1 : -1;
            if (k >= 0 && k < first_lap) {
                const TimingGate* g = &timing_gates[gate_for_gate_count(k)];
                // Half a foot past the gate's centre, the way it is passed.
                float dx = g->direction[0], dz = g->direction[2];
                float length = sqrtf(dx * dx + dz * dz);
                put_front_wheel_at(bike, g->x + 0.5f * dx / length, g->z + 0.5f * dz / length);
            } else {
                put_front_wheel_at(bike, -1000.0f - 20.0f * r, -1000.0f);
            }
            autopilot_record_gates_and_lines(bike);
        }
    }
    ASSERT_EQ(race_over, 1);
    for (int32_t r = 0; r < 4; r++) {
        EXPECT_EQ(bike_get_gate_count(slot_bike[r]), first_lap) << r;
        EXPECT_EQ(final_standings[r].slot, r) << r;
    }
    std::string text = read_file(base + "/Vantrel/results.txt");
    ASSERT_NE(text, "<none>");
    EXPECT_EQ(text.rfind("Time=0.00|Laps=1|Track=rabbithill|Date=", 0), 0u) << text.substr(0, 60);
    // Four finishers, each with one line of first-lap gate times.
    size_t at = text.find(" No. |");
    ASSERT_NE(at, std::string::npos);
    for (int32_t r = 0; r < 4; r++) {
        char times[64];
        float total = (float)(first_lap * pace(r)) / 128.0f;
        int32_t ms = (int32_t)(total * 1000.0f);
        snprintf(times, sizeof times, "|    1 | %3d:%02d.%03d |    0 |   0:00.000\r\n", ms / 60000,
                 ms / 1000 % 60, ms % 1000);
        EXPECT_NE(text.find(times), std::string::npos) << r << ": " << times;
    }
    std::string block = "\r\n" + std::to_string(first_lap) + "\r\n";
    size_t blocks = 0;
    for (size_t p = text.find(block); p != std::string::npos; p = text.find(block, p + 1)) blocks++;
    EXPECT_EQ(blocks, 4u);
}
