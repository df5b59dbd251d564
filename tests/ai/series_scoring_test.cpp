// Scoring races into a points series: places from the final or the live standings, the overall
// places of each group of races, and the standings file rewritten (or kept when it cannot be).
#include <filesystem>

#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"
#include "tests/race/series_test_support.h"

namespace {

std::vector<int32_t> places_of(const PointsSeries& s, int32_t e) {
    return std::vector<int32_t>(s.events[e].place, s.events[e].place + s.robot_count + 1);
}

std::vector<int32_t> overall_of(const PointsSeries& s, int32_t e) {
    return std::vector<int32_t>(s.events[e].overall_place,
                                s.events[e].overall_place + s.robot_count + 1);
}

} // namespace

TEST(SeriesOverallPlaces, EveryEventScoringWithFallingPointsFollowsTheFinish) {
    PointsSeries s = make_series({31, 32, 33}, 3);
    set_places(&s, 0, {2, 0, 3, 1});
    set_places(&s, 1, {0, 1, 2, 3});
    set_places(&s, 2, {3, 2, 1, 0});
    compute_series_overall_places(&s);
    for (int32_t e = 0; e < 3; e++) EXPECT_EQ(overall_of(s, e), places_of(s, e)) << e;
    free_points_series(&s);
}

TEST(SeriesOverallPlaces, GroupsOfRacesAndTheirTies) {
    struct Case {
        const char* what;
        bool first_scores;
        std::vector<int32_t> first, second;
        std::vector<int32_t> first_points;
        std::vector<int32_t> overall; // of the second event
    } cases[] = {
        // 10+4, 8+6, 6+8, 4+10: all level, so the closing race decides.
        {"level totals go to the better place in the closing race",
         false,
         {0, 1, 2, 3},
         {3, 2, 1, 0},
         {10, 8, 6, 4},
         {3, 2, 1, 0}},
        // 18, 14, 16, 8: the sum decides, not the closing race that rider 2 won.
        {"the two races add up", false, {0, 1, 2, 3}, {1, 2, 0, 3}, {10, 8, 6, 4}, {0, 2, 1, 3}},
        // Riders 2 and 3 share the last place of the closing race with equal totals.
        {"then the lower index", false, {0, 1, 2, 2}, {0, 1, 3, 3}, {10, 8, 6, 6}, {0, 1, 2, 3}},
        {"a scoring event starts the next group level",
         true,
         {0, 1, 2, 3},
         {3, 2, 1, 0},
         {10, 8, 6, 4},
         {3, 2, 1, 0}},
        // Totals far below any "already placed" mark: still one rider per place, in order.
        {"negative points",
         false,
         {0, 1, 2, 3},
         {1, 0, 3, 2},
         {-2000000, -3000000, 5, 0},
         {2, 3, 0, 1}},
    };
    for (const Case& c : cases) {
        PointsSeries s = make_series({31, 32, 33}, 2);
        if (!c.first_scores) make_non_scoring(&s, 0);
        s.events[0].finishing_points[0] = c.first_points[0];
        for (int32_t k = 0; k < 4; k++) s.events[0].finishing_points[k] = c.first_points[k];
        set_points(s.events[1].finishing_points, {10, 8, 6, 4});
        for (int32_t i = 0; i < 4; i++) s.events[0].place[i] = c.first[i];
        for (int32_t i = 0; i < 4; i++) s.events[1].place[i] = c.second[i];
        s.completed = 2;
        compute_series_overall_places(&s);
        EXPECT_EQ(overall_of(s, 1), c.overall) << c.what;
        free_points_series(&s);
    }
}

TEST(SeriesOverallPlaces, OnlyCompletedEventsCount) {
    PointsSeries s = make_series({31, 32}, 2);
    set_places(&s, 0, {1, 2, 0});
    s.events[1].overall_place[0] = 7; // left from before: not completed, not touched
    compute_series_overall_places(&s);
    EXPECT_EQ(overall_of(s, 0), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(s.events[1].overall_place[0], 7);
    free_points_series(&s);
}

// A race of the series field (robots 31, 32, 33 and the player in slot 1) and a rider who is not
// in the series, on a course of two gates a lap.
class SeriesRace : public RaceFixture {
  protected:
    PointsSeries series;
    Bike *r31 = nullptr, *player = nullptr, *r32 = nullptr, *r33 = nullptr, *stranger = nullptr;

    void SetUp() override {
        RaceFixture::SetUp();
        make_track(2, {0, 1}, {0, 1});
        // A long race by laps: nobody finishes unless a test says so.
        race_state.laps = 10;
        race_state.finishing_lap = 10;
        series = make_series({31, 32, 33}, 3);
        r31 = add_rider(0, SLOT_ROBOT, "31");
        player = add_rider(1, SLOT_PLAYER, "31");
        r32 = add_rider(2, SLOT_ROBOT, "32");
        r33 = add_rider(3, SLOT_ROBOT, "33");
        stranger = add_rider(4, SLOT_ROBOT, "77");
        script_gates(r31, {100, 400, 700, 1000, 1300, 1600});
        script_gates(stranger, {110, 410, 710, 1010, 1310});
        script_gates(r32, {120, 420, 720, 1020});
        script_gates(r33, {130, 430});
        script_gates(player, {140, 440, 740});
    }
    void TearDown() override {
        free_points_series(&series);
        RaceFixture::TearDown();
    }
    std::string standings_file() { return read_file(user + "series/test.series_standings"); }
};

TEST_F(SeriesRace, PlacesFromTheLiveOrderOfARaceLeftEarly) {
    struct Case {
        const char* what;
        std::vector<int32_t> player_gates;
        bool player_finished;
        std::vector<int32_t> places; // robots 31, 32, 33, then the player
    } cases[] = {
        // The player's number matches robot 31's: still only the player is placed by his row.
        {"player still riding keeps the last place", {140, 440, 740}, false, {0, 1, 2, 3}},
        {"player finished clean takes his place", {50, 90, 130, 170, 210, 250}, true, {1, 2, 3, 0}},
        {"player finished after cutting keeps the last place",
         {50, -1, 130, 170, 210, 250},
         true,
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        script_gates(player, c.player_gates);
        player->finished = c.player_finished;
        update_standings();
        ASSERT_EQ(race_over, 0) << c.what;
        if (c.player_gates[1] == -1) {
            EXPECT_GT(compute_cut_penalty(player), 0) << c.what;
        }
        series.completed = 1;
        enter_series_race(&series);
        EXPECT_EQ(series.completed, 2) << c.what;
        EXPECT_EQ(places_of(series, 1), c.places) << c.what;
        for (int32_t k = 4; k < RIDER_SLOTS; k++) ASSERT_EQ(series.events[1].place[k], 3) << k;
    }
}

TEST_F(SeriesRace, AnOverRaceTakesTheFinalOrderWithEveryone) {
    update_standings();
    // The final order differs from the live one: the player was placed second.
    const int32_t order[] = {0, 1, 4, 2, 3};
    for (int32_t r = 0; r < 5; r++) final_standings[r] = StandingsEntry{order[r], 0, 0};
    race_over = 1;
    enter_series_race(&series);
    EXPECT_EQ(places_of(series, 0), (std::vector<int32_t>{0, 2, 3, 1}));
}

TEST_F(SeriesRace, RidersMissingFromTheRaceShareTheLastPlace) {
    bike_free(r33);
    slot_bike[3] = NULL;
    update_standings();
    enter_series_race(&series);
    EXPECT_EQ(places_of(series, 0), (std::vector<int32_t>{0, 1, 3, 3}));
}

TEST_F(SeriesRace, ScoringWritesTheStandingsAndReadsBackTheSame) {
    update_standings();
    set_places(&series, 0, {3, 2, 1, 0});
    int32_t active = 0, event = 1;
    score_active_series(&series, 1, &active, &event);
    EXPECT_EQ(active, -1);
    EXPECT_EQ(event, -1);
    EXPECT_EQ(series.completed, 2);
    EXPECT_EQ(standings_file(), "4 3 2 1 \n1 2 3 4 \n");
    free_file_index();
    PointsSeries copy = make_series({31, 32, 33}, 3);
    read_series_standings(&copy);
    compute_series_overall_places(&copy);
    EXPECT_EQ(copy.completed, 2);
    for (int32_t e = 0; e < 2; e++) {
        EXPECT_EQ(places_of(copy, e), places_of(series, e)) << e;
        EXPECT_EQ(overall_of(copy, e), overall_of(series, e)) << e;
    }
    free_points_series(&copy);
    EXPECT_FALSE(std::filesystem::exists(user + "series/test.series_standings.new"));
}

TEST_F(SeriesRace, AStaleOrUnknownActiveSeriesScoresNothing) {
    update_standings();
    struct Case {
        int32_t active, event;
    } cases[] = {{0, 1}, {1, 0}, {-5, 0}};
    for (const Case& c : cases) {
        int32_t active = c.active, event = c.event;
        score_active_series(&series, 1, &active, &event);
        EXPECT_EQ(active, -1) << c.active << " " << c.event;
        EXPECT_EQ(event, -1);
        EXPECT_EQ(series.completed, 0);
    }
    int32_t none = -1, event = 0;
    score_active_series(&series, 1, &none, &event);
    EXPECT_EQ(event, 0) << "no active series: nothing touched";
    EXPECT_EQ(standings_file(), "<none>");
    // A complete series has no event to score.
    series.completed = 3;
    int32_t active = 0, done = 3;
    score_active_series(&series, 1, &active, &done);
    EXPECT_EQ(series.completed, 3);
    EXPECT_EQ(active, -1);
}

TEST_F(SeriesRace, AFailedWriteLeavesTheOldStandings) {
    update_standings();
    write_file(user + "series/test.series_standings", "4 3 2 1 \n");
    // The temporary file cannot be made: a folder holds its name.
    std::filesystem::create_directories(user + "series/test.series_standings.new");
    int32_t mark = console_ring.next_line;
    int32_t active = 0, event = 0;
    score_active_series(&series, 1, &active, &event);
    EXPECT_EQ(series.completed, 1) << "the series in memory holds the result";
    EXPECT_EQ(standings_file(), "4 3 2 1 \n");
    EXPECT_TRUE(console_has_since(mark, "Can't write 'series/test.series_standings'"));
    std::filesystem::remove(user + "series/test.series_standings.new");
    EXPECT_EQ(write_series_standings(&series), 1);
    EXPECT_EQ(standings_file(), "1 2 3 4 \n") << "robots 31, 32, 33 then the player last";
}

TEST_F(SeriesRace, RecordSeriesResultScoresTheActiveSeriesOfTheList) {
    SeriesList saved = series_list;
    series_list.series = &series;
    series_list.count = 1;
    update_standings();
    active_series = 0;
    active_series_event = 0;
    record_series_result();
    EXPECT_EQ(series.completed, 1);
    EXPECT_EQ(active_series, -1);
    EXPECT_EQ(active_series_event, -1);
    EXPECT_EQ(standings_file(), "1 2 3 4 \n");
    record_series_result();
    EXPECT_EQ(series.completed, 1) << "scored once";
    series_list = saved;
}
