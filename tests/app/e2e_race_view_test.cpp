// A race as a player sees it: the game started on the default track, the main menu closed with a
// real Esc key press, the frame saved with the screenshot key; then Tab for the next view.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "e2e_support.h"

namespace {

// Mean colour and brightness spread of the rows y0..y1 (top first).
struct Region {
    double mean[3] = {0, 0, 0};
    double spread = 0;
};

Region measure(const Picture& p, int32_t y0, int32_t y1) {
    Region r;
    double sum2 = 0, sum = 0;
    int64_t n = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = 0; x < p.width; x++, n++) {
            const uint8_t* c = &p.rgb[((size_t)y * p.width + x) * 3];
            double l = (c[0] + c[1] + c[2]) / 3.0;
            for (int k = 0; k < 3; k++) r.mean[k] += c[k];
            sum += l;
            sum2 += l * l;
        }
    for (double& m : r.mean) m /= (double)n;
    double mean = sum / (double)n;
    r.spread = sqrt(sum2 / (double)n - mean * mean);
    return r;
}

// The share of the rows y0..y1 that are bright and colourless: the starting gate's bars and the
// bike's plates, never the grass, the dirt or the sky.
double neutral_share(const Picture& p, int32_t y0, int32_t y1) {
    int64_t n = 0, total = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = 0; x < p.width; x++, total++) {
            const uint8_t* c = &p.rgb[((size_t)y * p.width + x) * 3];
            int hi = std::max(c[0], std::max(c[1], c[2])),
                lo = std::min(c[0], std::min(c[1], c[2]));
            if (hi - lo < 25 && (c[0] + c[1] + c[2]) / 3 > 150) n++;
        }
    return (double)n / (double)total;
}

// The share of a block whose pixels are sky: blue over red, bright, as the sky's blue and its
// clouds are; never the orange of a jersey, the grass or the dirt.
double sky_share(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int64_t n = 0, total = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++, total++) {
            const uint8_t* c = &p.rgb[((size_t)y * p.width + x) * 3];
            if (c[2] >= c[0] && c[2] > 150 && c[0] + c[1] + c[2] > 330) n++;
        }
    return (double)n / (double)total;
}

// The share of a block whose pixels are the orange of the default bike's plastics, lit or in
// shade: redder and more saturated than any dirt, and nothing like the sky, the grass, the red
// and blue flags, the hay bales or the tuff blocks.
double bike_orange_share(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int64_t n = 0, total = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++, total++) {
            const uint8_t* c = &p.rgb[((size_t)y * p.width + x) * 3];
            if (c[0] > 140 && c[0] - c[2] > 110 && c[1] * 10 > c[0] * 3 && c[1] * 100 < c[0] * 65)
                n++;
        }
    return (double)n / (double)total;
}

class E2eRaceView : public ::testing::Test {
  protected:
    OwnXServer x;
    TemporaryHome home;
    GameProcess game;
    void SetUp() override {
        ASSERT_FALSE(game_dir().empty());
        ASSERT_TRUE(std::filesystem::exists(game_dir() + "/vantrel"));
        ASSERT_TRUE(x.start("640x480x24"));
    }
    std::string screenshot(int n) const {
        char name[32];
        snprintf(name, sizeof name, "screenshot%03d.png", n);
        return home.user_folder() + name;
    }
    // Presses the screenshot key and waits for the picture.
    bool take_screenshot(int n) {
        press_key(x.display, "s");
        return game.pump(20, [&] {
            return home.log().find(screenshot(n).substr(home.user_folder().size())) !=
                   std::string::npos;
        });
    }
};

TEST_F(E2eRaceView, SkyGroundGateAndRiderThenTabChangesTheView) {
    ASSERT_EQ(missing_race_data(), "") << "the generated data lacks what a race needs";
    ASSERT_TRUE(game.start(game_dir() + "/vantrel",
                           {"--track", "rabbithill", "--print-orientation"},
                           home.environment(game_dir(), x.display)));
    ASSERT_TRUE(game.pump(60, [&] {
        return home.log().find("Entering the main loop") != std::string::npos;
    })) << home.log();
    game.pump(0.5, [] { return false; }); // the window takes the keyboard
    press_key(x.display, "Escape");
    game.pump(1.0, [] { return false; });
    // On a loaded machine the race's first frames come later than the second waited above.
    ASSERT_TRUE(game.pump(30, [&] { return eye_positions(game.result.out).size() > 2; }))
        << home.log();
    ASSERT_TRUE(take_screenshot(1)) << home.log();
    std::vector<Eye> eyes = eye_positions(game.result.out);
    ASSERT_FALSE(eyes.empty());
    EXPECT_GT(eyes.back().y, eyes.front().y - 20.0) << "the rider fell through the ground";
    press_key(x.display, "Tab");
    game.pump(1.0, [] { return false; });
    ASSERT_TRUE(take_screenshot(2)) << home.log();
    kill(game.pid, SIGTERM);
    GameResult r = game.finish(60);
    EXPECT_EQ(r.exit_code, 0) << r.err;

    Picture rider, chase;
    ASSERT_TRUE(read_picture(screenshot(1), &rider));
    ASSERT_TRUE(read_picture(screenshot(2), &chase));
    ASSERT_EQ(rider.width, chase.width);
    int32_t h = rider.height;
    Region top = measure(rider, 0, h / 4), bottom = measure(rider, h * 3 / 4, h);
    // The sky is smooth, the composed ground textured, and they look nothing alike.
    double difference = 0;
    for (int k = 0; k < 3; k++) difference += fabs(top.mean[k] - bottom.mean[k]);
    EXPECT_GT(difference, 40.0);
    EXPECT_LT(top.spread, bottom.spread);
    EXPECT_GT(bottom.spread, 2.0);
    // Standing behind the starting gate: its bars (and the bike's own plates) below the horizon.
    EXPECT_GT(neutral_share(rider, h / 2, h), 0.02);
    // Nothing of the rider's own body rises beside or above his eyes: the top corners are sky
    // (on the right, the block left of the map).
    int32_t w = rider.width;
    EXPECT_GT(sky_share(rider, 0, 0, w / 8, h / 8), 0.9);
    EXPECT_GT(sky_share(rider, w * 5 / 8, 0, w * 3 / 4, h / 8), 0.9);
    // The third-person camera looks at the followed rider: the middle of the picture shows his
    // bike's orange plastics (the mean colour of the middle would not do: a rider over dirt
    // averages out to a colour near the dirt's).
    EXPECT_GT(bike_orange_share(chase, w / 2 - 40, h / 2 - 40, w / 2 + 40, h / 2 + 40), 0.01);
    // Tab: the chase camera behind the bike instead of the rider's eyes.
    EXPECT_GT(changed_pixels(rider, chase), rider.rgb.size() / 3 / 10);
}

TEST_F(E2eRaceView, TimeTrialRiderRidesOffOnTheThrottleKey) {
    ASSERT_EQ(missing_race_data(), "") << "the generated data lacks what a race needs";
    ASSERT_TRUE(game.start(game_dir() + "/vantrel", {"--print-orientation"},
                           home.environment(game_dir(), x.display)));
    ASSERT_TRUE(game.pump(60, [&] {
        return home.log().find("Entering the main loop") != std::string::npos;
    })) << home.log();
    game.pump(0.5, [] { return false; });
    // Main menu: "Time Trial" (the fourth item), then its "Start".
    for (const char* key : {"Down", "Down", "Down", "Return", "Down", "Return"}) {
        press_key(x.display, key);
        game.pump(0.2, [] { return false; });
    }
    ASSERT_TRUE(game.pump(60, [&] { return eye_positions(game.result.out).size() > 10; }))
        << home.log();
    // The rider set on the track answers the throttle only once he has settled there: the press
    // comes three seconds of race time in, however slowly the frames come, and the ride it
    // gives is then the same from run to run.
    const double first = eye_positions(game.result.out).front().t;
    ASSERT_TRUE(game.pump(60, [&] {
        std::vector<Eye> eyes = eye_positions(game.result.out);
        return eyes.back().t >= first + 3.0;
    })) << "the race clock stood still";
    // The throttle counts from the frame being drawn when the press was sent (from the start of
    // its line: a line may arrive in two pieces): where frames take long (a loaded machine, the
    // sanitizer build), counting from an earlier one would take race time from the throttle.
    size_t sent = game.result.out.rfind('\n');
    sent = sent == std::string::npos ? 0 : sent + 1;
    ASSERT_TRUE(send_keys(x.display, "keydown x"));
    // Held long enough for two and a half seconds of race time even where the game runs slower
    // than real time.
    game.pump(4.0, [] { return false; });
    ASSERT_TRUE(send_keys(x.display, "keyup x"));
    std::vector<Eye> before = eye_positions(game.result.out.substr(0, sent));
    std::vector<Eye> eyes = eye_positions(game.result.out.substr(sent));
    kill(game.pid, SIGTERM);
    GameResult r = game.finish(60);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(before.empty());
    ASSERT_GT(eyes.size(), 10u);
    const Eye& a = eyes[0];
    size_t k = 0;
    while (k + 1 < eyes.size() && eyes[k].t < a.t + 2.5) k++;
    const Eye& b = eyes[k];
    ASSERT_GE(b.t, a.t + 2.5) << "the race clock ran only " << b.t - a.t << " s";
    EXPECT_LT(hypot(a.x - before.back().x, a.z - before.back().z), 1.0)
        << "the rider moved before the throttle";
    EXPECT_GT(b.y, a.y - 20.0) << "the rider fell through the ground";
    // Two and a half seconds of throttle carry the rider well down the track.
    double ridden = hypot(b.x - a.x, b.z - a.z);
    EXPECT_GT(ridden, 20.0);
    printf("%.1f ft in %.2f s of race time on the throttle\n", ridden, b.t - a.t);
}

} // namespace
