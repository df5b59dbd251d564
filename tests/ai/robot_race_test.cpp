// Robots ride a race on the default track: they wait for the gate, leave the grid on the
// learned lines, pass the timing gates in order and come round within a sane lap time.
#include <math.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "ai/ai_internal.h"
#include "tests/race/race_test_support.h"

namespace {

class RobotRace : public ::testing::Test, public GeneratedTrackTest {
  protected:
    void SetUp() override { load_generated("rabbithill"); }
    void TearDown() override { unload_generated(); }

    // The first line of an entry, or NULL.
    static AutopilotLine* first_line(int32_t entry) {
        AutopilotLine* lines = &autopilot_lines[entry * LINE_SLOTS];
        for (int32_t k = 0; k < LINE_SLOTS; k++)
            if (lines[k].count > 0) return &lines[k];
        return NULL;
    }
    // A race of count robots over laps laps on the given skill's lines.
    void start_race(int32_t count, int32_t laps, int32_t skill) {
        LineupEntry lineup[RIDER_SLOTS] = {};
        for (int32_t s = 0; s < count; s++) lineup[s] = LINEUP_ROBOT;
        restart_race(lineup, 0, 0, 0, laps, skill);
        riders = count;
        for (int32_t s = 0; s < count; s++) ASSERT_NE(slot_bike[s], nullptr);
    }
    // Steps until every robot finished or the race clock reaches seconds after the drop.
    void ride_until_finished(double seconds) {
        int32_t end = race_state.start_tick + (int32_t)(seconds * 128);
        while (race_state.current_tick < end && !all_finished()) step_world();
    }
    void ride_for(double seconds) {
        int32_t end = race_state.current_tick + (int32_t)(seconds * 128);
        while (race_state.current_tick < end) step_world();
    }
    bool all_finished() {
        for (int32_t s = 0; s < riders; s++)
            if (!slot_bike[s]->finished) return false;
        return true;
    }
    static float horizontal_distance(const dReal* a, const float* b) {
        return sqrtf((float)((a[0] - b[0]) * (a[0] - b[0]) + (a[2] - b[2]) * (a[2] - b[2])));
    }
    static float speed_of(const Bike* bike) {
        const dReal* v = dBodyGetLinearVel(bike_get_frame_body(bike));
        return (float)sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    // Every gate up to the rider's count has a tick after the drop, later than the one before;
    // with skips allowed, a skipped gate may lack its tick.
    static void expect_gates_in_order(const Bike* bike, bool skips_allowed = false) {
        int32_t last = race_state.start_tick;
        for (int32_t g = 0; g < bike->gate_count; g++) {
            int32_t tick = bike_get_gate_tick(bike, g);
            if (skips_allowed && tick == -1) continue;
            EXPECT_GT(tick, last) << "slot " << bike->slot << " gate " << g;
            last = tick;
        }
    }
    // Turns all of the bike's bodies about its frame by angle around axis (world), at rest.
    static void turn_bike(Bike* bike, const float axis[3], float angle) {
        dMatrix3 turn;
        dRFromAxisAndAngle(turn, axis[0], axis[1], axis[2], angle);
        const dReal* c = dBodyGetPosition(bike_get_frame_body(bike));
        dReal centre[3] = {c[0], c[1] + 1.5, c[2]};
        for (int32_t b = 0; b < BIKE_BODY_COUNT; b++) {
            dBodyID body = bike->bodies[b];
            const dReal* p = dBodyGetPosition(body);
            dReal d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
            dReal q[3];
            for (int k = 0; k < 3; k++)
                q[k] = turn[4 * k] * d[0] + turn[4 * k + 1] * d[1] + turn[4 * k + 2] * d[2];
            dMatrix3 rotated;
            dMultiply0_333(rotated, turn, dBodyGetRotation(body));
            dBodySetRotation(body, rotated);
            dBodySetPosition(body, centre[0] + q[0], centre[1] + q[1], centre[2] + q[2]);
            dBodySetLinearVel(body, 0, 0, 0);
            dBodySetAngularVel(body, 0, 0, 0);
        }
    }

    int32_t riders = 0;
};

TEST_F(RobotRace, RobotsHoldAtTheGateUntilItDropsThenLeaveTheGrid) {
    start_race(4, 1, 0);
    std::vector<std::vector<float>> start(4);
    for (int32_t s = 0; s < 4; s++) {
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[s]));
        start[s] = {(float)p[0], (float)p[1], (float)p[2]};
    }
    // The engines are revved on the grid, but nobody rolls before the drop.
    float most_throttle = 0;
    while (race_state.current_tick < race_state.start_tick) {
        step_world();
        for (int32_t s = 0; s < 4; s++)
            most_throttle = fmaxf(most_throttle, slot_bike[s]->throttle);
    }
    EXPECT_EQ(most_throttle, 1.0f);
    for (int32_t s = 0; s < 4; s++) {
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[s]));
        EXPECT_LT(horizontal_distance(p, start[s].data()), 1.5f) << s;
        EXPECT_EQ(slot_bike[s]->gate_count, 0);
    }
    // Off the grid and away; the first turn may hold them up, so no speed is asked for.
    ride_for(6);
    for (int32_t s = 0; s < 4; s++) {
        const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[s]));
        EXPECT_GT(horizontal_distance(p, start[s].data()), 40.0f) << s;
        EXPECT_GT(slot_bike[s]->ai_line_point, 0) << s;
    }
    expect_bikes_finite(4);
}

// A robot that has to stop where it rides (its line says stop, as behind a rider down in the
// road) stands on its wheels, a foot down, and does not fall over.
TEST_F(RobotRace, ARobotBroughtToAStopStaysOnItsWheels) {
    start_race(1, 1, 1);
    Bike* bike = slot_bike[0];
    ride_for((race_state.start_tick - race_state.current_tick) / 128.0 + 30);
    ASSERT_GT(speed_of(bike), 10.0f);
    int32_t crashes = bike->crash_count;
    // From where it rides on, the line says stand still.
    LinePoint* points = (LinePoint*)bike->ai_line.data;
    int32_t here = (int32_t)autopilot_line_index(bike);
    for (int32_t i = here > 0 ? here - 1 : 0; i < bike->ai_line.count; i++) points[i].speed = 0;
    float most_lean = 0;
    for (int32_t tick = 0; tick < 5 * 128 && bike->ai_recovery_state == 0; tick++) {
        step_world();
        if (tick > 2 * 128)
            most_lean = fmaxf(most_lean, fabsf(body_lean_angle(bike_get_frame_body(bike))));
    }
    EXPECT_LT(speed_of(bike), 1.0f);
    EXPECT_LT(most_lean, 0.3f);
    EXPECT_EQ(bike->crash_count, crashes);
}

// What a spectator sees of a race: twenty robots of one skill over three laps on the shipped
// lines. Every robot finishes without skipping a gate, cleanly, the pack's first lap from the
// standing start is not much slower than the laps after it, and the faster skills ride faster
// laps. The sanitizer build rides one skill over two laps.
struct RaceFigures {
    double recovery_share = 0;  // of the robots' racing time, spent in recovery
    double crashes_per_lap = 0; // per robot and lap
    double first_lap_ratio = 0; // mean first lap over the mean of the later laps
    double mean_later_lap = 0;  // seconds
    int32_t skippers = 0;       // robots that skipped a timing gate
    int32_t out_of_order = 0;   // robots whose gate ticks do not rise gate by gate
    int32_t finished = 0;
};

#if defined(__SANITIZE_ADDRESS__)
const int32_t race_laps = 2;
#else
const int32_t race_laps = 3;
#endif
const int32_t race_robots = 20;

class RobotRaceOfTwenty : public RobotRace {
  protected:
    RaceFigures ride_race(int32_t skill) {
        RaceFigures f;
        LineupEntry lineup[RIDER_SLOTS] = {};
        for (int32_t s = 0; s < race_robots; s++) lineup[s] = LINEUP_ROBOT;
        restart_race(lineup, 0, 0, 0, race_laps, skill);
        riders = race_robots;
        int64_t racing = 0, recovering = 0;
        int32_t end = race_state.start_tick + race_laps * 300 * 128;
        while (race_state.current_tick < end && !all_finished()) {
            step_world();
            if (race_state.current_tick <= race_state.start_tick) continue;
            for (int32_t s = 0; s < riders; s++) {
                if (slot_bike[s]->finished) continue;
                racing++;
                recovering += slot_bike[s]->ai_recovery_state != 0;
            }
        }
        double first = 0, later = 0;
        int64_t crashes = 0;
        for (int32_t s = 0; s < riders; s++) {
            Bike* bike = slot_bike[s];
            f.finished += bike->finished != 0;
            crashes += bike->crash_count;
            int32_t last = race_state.start_tick;
            bool skipped = false, in_order = true;
            for (int32_t g = 0; g < bike->gate_count; g++) {
                int32_t tick = bike_get_gate_tick(bike, g);
                skipped |= tick == -1;
                in_order &= tick > last;
                last = tick;
            }
            f.skippers += skipped;
            f.out_of_order += !in_order;
            first += bike_get_lap_time(bike, 1);
            for (int32_t lap = 2; lap <= race_laps; lap++) later += bike_get_lap_time(bike, lap);
        }
        f.recovery_share = racing ? (double)recovering / (double)racing : 1;
        f.crashes_per_lap = (double)crashes / (double)(riders * race_laps);
        f.mean_later_lap = later / (double)(riders * (race_laps - 1));
        f.first_lap_ratio = first / (double)riders / f.mean_later_lap;
        return f;
    }
    // The race of each skill, side by side in child processes of their own (each owns the
    // whole race state); a skill whose child fails gives no figures.
    std::vector<RaceFigures> ride_races(const std::vector<int32_t>& skills) {
        std::vector<RaceFigures> figures(skills.size());
        std::vector<pid_t> children;
        std::vector<int> pipes;
        fflush(stdout);
        for (int32_t skill : skills) {
            int ends[2];
            if (pipe(ends) != 0) return {};
            pid_t child = fork();
            if (child == 0) {
                close(ends[0]);
                RaceFigures f = ride_race(skill);
                ssize_t written = write(ends[1], &f, sizeof f);
                _exit(written == (ssize_t)sizeof f ? 0 : 1);
            }
            close(ends[1]);
            children.push_back(child);
            pipes.push_back(ends[0]);
        }
        for (size_t k = 0; k < skills.size(); k++) {
            ssize_t got = read(pipes[k], &figures[k], sizeof figures[k]);
            close(pipes[k]);
            int status = 0;
            waitpid(children[k], &status, 0);
            EXPECT_TRUE(got == (ssize_t)sizeof figures[k] && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0)
                << "skill " << skills[k];
        }
        return figures;
    }
};

TEST_F(RobotRaceOfTwenty, EveryRobotFinishesAndTheSkillsRaceInOrder) {
#if defined(__SANITIZE_ADDRESS__)
    const std::vector<int32_t> skills = {1};
#else
    const std::vector<int32_t> skills = {0, 1, 2};
#endif
    std::vector<RaceFigures> figures = ride_races(skills);
    ASSERT_EQ(figures.size(), skills.size());
    for (size_t k = 0; k < skills.size(); k++) {
        const RaceFigures& f = figures[k];
        SCOPED_TRACE(skills[k]);
        printf("skill %d: recovery share %.3f, crashes per robot-lap %.3f, first lap ratio "
               "%.3f, later laps %.1f s, gate skippers %d\n",
               skills[k], f.recovery_share, f.crashes_per_lap, f.first_lap_ratio, f.mean_later_lap,
               f.skippers);
        // The shipped lines bring every robot home, through every gate (a robot thrown wide
        // of one turns back for it), and cleanly: little time in recovery, few crashes. The
        // pack of twenty leaves the gate together and sorts itself out on the first lap
        // without piling up: that lap takes at most a fifth longer than the later ones.
        EXPECT_EQ(f.finished, race_robots);
        EXPECT_EQ(f.skippers, 0);
        EXPECT_LT(f.recovery_share, 0.05);
        EXPECT_LT(f.crashes_per_lap, 0.3);
        EXPECT_LT(f.first_lap_ratio, 1.2);
    }
    // The skills ride visibly differently: the experts are the fastest, the novices the slowest.
    for (size_t k = 1; k < skills.size(); k++)
        EXPECT_LT(figures[k].mean_later_lap, figures[k - 1].mean_later_lap) << skills[k];
}

TEST_F(RobotRace, RobotsStandBrakedWhereNoLineLeadsOn) {
    // The expert lines without the eighth timing gate's section.
    start_race(2, 1, 2);
    const int32_t stop = 8;
    ASSERT_LT(stop, first_lap_timing_gates);
    for (int32_t k = 0; k < LINE_SLOTS; k++)
        autopilot_clear_slot(&autopilot_lines[stop * LINE_SLOTS + k]);
    ride_until_finished(150);
    for (int32_t s = 0; s < 2; s++) {
        Bike* bike = slot_bike[s];
        // The last line ends where its rider passed the gate; the robot stops about there.
        EXPECT_GE(count_timing_gates(bike->gate_count), stop - 1) << s;
        EXPECT_LE(count_timing_gates(bike->gate_count), stop) << s;
        expect_gates_in_order(bike, true);
        EXPECT_LT(speed_of(bike), 1.0f) << s;
        EXPECT_EQ(bike->front_brake, 1.0f) << s;
        EXPECT_EQ(bike->rear_brake, 1.0f) << s;
        EXPECT_EQ(bike->throttle, 0.0f) << s;
    }
}

TEST_F(RobotRace, WithoutLinesFromTheStartRobotsHoldOnTheGrid) {
    start_race(2, 1, 0);
    for (int32_t k = 0; k < LINE_SLOTS; k++) autopilot_clear_slot(&autopilot_lines[k]);
    const dReal* p = dBodyGetPosition(bike_get_frame_body(slot_bike[0]));
    float start[3] = {(float)p[0], (float)p[1], (float)p[2]};
    ride_until_finished(10);
    EXPECT_LT(horizontal_distance(dBodyGetPosition(bike_get_frame_body(slot_bike[0])), start),
              2.0f);
    EXPECT_EQ(slot_bike[0]->ai_line.count, 0);
    EXPECT_EQ(slot_bike[0]->front_brake, 1.0f);
}

// A robot knocked over or turned against the line mid-race gets back to riding and passes the
// gates ahead in order.
TEST_F(RobotRace, RobotsRecoverFromBeingPutDownOrTurnedAround) {
    struct Case {
        const char* what;
        float axis[3];
        float angle;
    };
    const Case cases[] = {{"on its side", {0, 0, 0}, (float)M_PI / 2},
                          {"turned around", {0, 1, 0}, (float)M_PI}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_race(1, 1, 0);
        Bike* bike = slot_bike[0];
        ride_for((race_state.start_tick - race_state.current_tick) / 128.0 + 45);
        int32_t gates = bike->gate_count;
        ASSERT_GE(gates, 3);
        float axis[3] = {c.axis[0], c.axis[1], c.axis[2]};
        if (axis[1] == 0) {
            // Along the way it rides: over on its side.
            const dReal* v = dBodyGetLinearVel(bike_get_frame_body(bike));
            float length = (float)sqrt(v[0] * v[0] + v[2] * v[2]);
            ASSERT_GT(length, 1.0f);
            axis[0] = (float)v[0] / length;
            axis[2] = (float)v[2] / length;
        }
        turn_bike(bike, axis, c.angle);
        int32_t crashes = bike->crash_count;
        bool recovered = false, stood_up = false;
        for (int32_t tick = 0; tick < 90 * 128; tick++) {
            step_world();
            recovered |= bike->ai_recovery_state != 0;
            stood_up |= fabsf(body_lean_angle(bike_get_frame_body(bike))) < 0.3f;
        }
        // It had to get up or find its way back, not just ride on. A bike laid down at rest may
        // also be stood up again on the rider's foot, without a crash or a recovery.
        EXPECT_TRUE(recovered || bike->crash_count > crashes || (axis[1] == 0 && stood_up));
        EXPECT_GE(bike->gate_count, gates + 3);
        expect_gates_in_order(bike, true);
        expect_bikes_finite(1);
    }
}

} // namespace
