// Which picture the starter and the finish flagger show, and where the starter walks.
#include <gtest/gtest.h>

#include "render/render_internal.h"

namespace {

TEST(StarterFlagger, PicturesFollowTheStartSecond) {
    const double t0 = 5.0;
    const float d = 2.0f;
    const struct {
        double t;
        int32_t picture;
    } cases[] = {{0.0, 0},  {5.05, 0}, {5.1, 1},  {5.39, 1}, {5.4, 2},
                 {5.99, 2}, {6.0, 3},  {7.99, 3}, {8.0, 4},  {100.0, 4}};
    for (const auto& c : cases) EXPECT_EQ(starter_picture_index(c.t, t0, d), c.picture) << c.t;
}

TEST(StarterFlagger, WalksFromAToBAfterTheStart) {
    EXPECT_EQ(starter_walk_fraction(3.0, 5.0, 2.0f), 0.0f);
    EXPECT_EQ(starter_walk_fraction(6.0, 5.0, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(starter_walk_fraction(7.0, 5.0, 2.0f), 0.5f);
    EXPECT_EQ(starter_walk_fraction(8.0, 5.0, 2.0f), 1.0f);
    EXPECT_EQ(starter_walk_fraction(50.0, 5.0, 2.0f), 1.0f);
    // A file with no walking time: he is at B from the start second on.
    EXPECT_EQ(starter_walk_fraction(5.9, 5.0, 0.0f), 0.0f);
    EXPECT_EQ(starter_walk_fraction(6.0, 5.0, 0.0f), 1.0f);
}

TEST(FinishFlagger, PictureByTheLeadersLap) {
    const struct {
        int32_t lap, finishing, halfway, picture;
    } cases[] = {
        {0, 5, 3, 0},
        {3, 5, 3, 1},
        {4, 5, 3, 2},
        {5, 5, 3, 3},
        {6, 5, 3, 3},
        // The chequered picture wins over halfway when both name the same lap.
        {5, 5, 5, 3},
        // A timed race before its laps are known: own picture.
        {7, 1000000, 1000000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finish_picture_index(c.lap, c.finishing, c.halfway), c.picture) << c.lap;
}

} // namespace
