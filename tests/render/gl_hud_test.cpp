// The HUD and the results overlay drawn into a frame buffer of our own over a grey background:
// each part changes the pixels where it belongs and only while it should show.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "core/gl_test_context.h"
#include "render/render_internal.h"
#include "test_settings.h"
#include "tests/race/race_fixture.h"

namespace {

const int W = 640, H = 480;

struct Pixel {
    uint8_t r, g, b;
};

// The main font from the generated data, uploaded once for the whole program.
void load_main_font(void) {
    if (font_main.texture) return;
    const char* dir = getenv("VT_GAME_DIR");
    setenv("VT_HOME", dir ? dir : ".", 1);
    free_file_index();
    char printable[95];
    for (int c = 33; c <= 126; c++) printable[c - 33] = (char)c;
    printable[94] = 0;
    ASSERT_EQ(load_font(&font_main, "@font.png", printable), 1);
    font_main.texture =
        upload_texture_with_mips(font_main.pixels, font_main.width, font_main.height, 4);
    mem_free(font_main.pixels);
    font_main.pixels = NULL;
}

TextureId solid_texture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = 255;
    return upload_texture(pixels.data(), 4, 4, 4, UPLOAD_LEVEL0_ONLY);
}

class GlHud : public RaceFixture {
  protected:
    TestFloatSetting map_scale{"map_scale", 1.0f, 0.125, 8.0};
    GLuint fbo = 0, colour = 0;
    Heightfield saved_terrain;
    void SetUp() override {
        ensure_test_gl_context();
        ASSERT_TRUE(gl_capabilities.has_framebuffer_object);
        load_main_font();
        RaceFixture::SetUp();
        make_track(3, {0, 1, 2}, {0, 1, 2});
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_ext.GenFramebuffersEXT(1, &fbo);
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       colour, 0);
        ASSERT_EQ(gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
        saved_terrain = *current_terrain;
        current_terrain->heights = NULL; // no ground: the lean indicator stays away
        current_terrain->field_size = 1000.0f;
        track_map_texture = 0;
        track_display_name = NULL;
        telemetry_on = 0;
        map_scale.value = 1.0f;
        console_ring.overlay_count = 0;
        command_line_options.draw_ping = 0;
        clear();
    }
    void TearDown() override {
        *current_terrain = saved_terrain;
        if (track_map_texture) glDeleteTextures(1, &track_map_texture);
        track_map_texture = 0;
        track_display_name = NULL;
        map_scale.value = 1.0f;
        console_ring.overlay_count = 0;
        command_line_options.draw_ping = 1;
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl_ext.DeleteFramebuffersEXT(1, &fbo);
        glDeleteTextures(1, &colour);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        RaceFixture::TearDown();
    }
    void clear() {
        set_projection((float)W, (float)H, 90.0f);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::vector<Pixel> read() {
        std::vector<Pixel> p((size_t)W * H);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // x and y from the bottom left corner, in pixels.
    static Pixel at(const std::vector<Pixel>& p, int x, int y) { return p[(size_t)y * W + x]; }
    // Pixels of the box x0..x1, y0..y1 (from the bottom left) that pass the test.
    static int count(const std::vector<Pixel>& p, int x0, int y0, int x1, int y1,
                     const std::function<bool(const Pixel&)>& test) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += test(at(p, x, y)) ? 1 : 0;
        return n;
    }
    static bool not_grey(const Pixel& q) { return q.r != 128 || q.g != 128 || q.b != 128; }
    static bool red(const Pixel& q) { return q.r > q.g + 60 && q.r > q.b + 60; }
    // The eye units of a frame drawn at depth 1 in pixels.
    static float eye_to_pixels(float units) { return units / (2.0f * view_half_height) * H; }
    void place(Bike* bike, float x, float z) {
        const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
        bike_move(bike, x - (float)p[0], 0.0f, z - (float)p[2]);
    }
};

TEST_F(GlHud, DialsPitboardAndBannerOverTheView) {
    add_rider(0, SLOT_PLAYER, "7");
    standings[0] = {0, 0, 0};
    standings_count = 1;
    track_display_name = "Test Track";
    race_state.current_tick = 0;
    draw_hud(0);
    std::vector<Pixel> p = read();
    int unit = (int)eye_to_pixels(0.2334025f * view_half_height); // the dials' unit
    int board = (int)eye_to_pixels(0.6227179f * view_half_height);
    // The tachometer's square at the bottom right, the pitboard at the bottom left.
    EXPECT_GT(count(p, W - 2 * unit, 0, W, 2 * unit, not_grey), unit * unit);
    EXPECT_GT(count(p, 0, board / 4, board, board * 3 / 4, not_grey), board * board / 4);
    // The banner's name just above the centre.
    int band = (int)eye_to_pixels(0.1f);
    int banner = count(p, W / 4, H / 2, W * 3 / 4, H / 2 + band, not_grey);
    EXPECT_GT(banner, 0);
    // Three seconds in the banner is gone; nothing is drawn between the corners and the centre.
    clear();
    race_state.current_tick = 3 * 128;
    draw_hud(0);
    p = read();
    EXPECT_EQ(count(p, W / 4, H / 2 - band, W * 3 / 4, H / 2 + band, not_grey), 0);
    EXPECT_EQ(count(p, board + 4, 0, W - 2 * unit - 4, H / 2, not_grey), 0);
    // Without a bike in the slot only the map and the banner could show.
    clear();
    draw_hud(5);
    p = read();
    EXPECT_EQ(count(p, 0, 0, W, H, not_grey), 0);
}

TEST_F(GlHud, MapShowsTheFollowedRiderAndGrowsWithTheScale) {
    Bike* bike = add_rider(0, SLOT_PLAYER, "7");
    place(bike, 500.0f, 500.0f); // the middle of the field
    standings[0] = {0, 0, 0};
    standings_count = 1;
    race_state.current_tick = 1000;
    track_map_texture = solid_texture(0, 0, 255);
    draw_hud(0);
    std::vector<Pixel> p = read();
    int side = (int)eye_to_pixels(0.46680502547313985f * view_half_height);
    auto blue = [](const Pixel& q) { return q.b > 200 && q.r < 60 && q.g < 60; };
    // The map fills its square at the top right; the rider's arrow sits in its middle.
    EXPECT_TRUE(blue(at(p, W - side + 4, H - 4)));
    EXPECT_TRUE(blue(at(p, W - 4, H - side + 4)));
    EXPECT_FALSE(blue(at(p, W - side / 2, H - side / 2)));
    EXPECT_FALSE(blue(at(p, W - side - 4, H - 4)));
    int red_once =
        count(p, W - side / 2 - 12, H - side / 2 - 12, W - side / 2 + 12, H - side / 2 + 12, red);
    EXPECT_GT(red_once, 0);
    clear();
    map_scale.value = 2.0f;
    draw_hud(0);
    p = read();
    EXPECT_TRUE(blue(at(p, W - side - 4, H - 4)));
    EXPECT_TRUE(blue(at(p, W - 2 * side + 4, H - 4)));
    // The arrow keeps its size on the screen: the red covers about as many pixels.
    int red_twice = count(p, W - side - 12, H - side - 12, W - side + 12, H - side + 12, red);
    EXPECT_GT(red_twice, red_once / 2);
    EXPECT_LT(red_twice, red_once * 2);
}

TEST_F(GlHud, MapArrowPointsTheWayTheRiderRides) {
    Bike* bike = add_rider(0, SLOT_PLAYER, "7");
    place(bike, 500.0f, 500.0f); // the middle of the field
    standings_count = 0;
    race_state.current_tick = 1000;
    track_map_texture = solid_texture(0, 0, 255);
    // The arrow keeps its size on the screen whatever the map's scale: a tall frame of its own
    // gives it pixels enough to measure.
    const int S = 2048;
    GLuint big = 0, big_colour = 0;
    glGenTextures(1, &big_colour);
    glBindTexture(GL_TEXTURE_2D, big_colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, S, S, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl_ext.GenFramebuffersEXT(1, &big);
    gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, big);
    gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                   big_colour, 0);
    ASSERT_EQ(gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
    glViewport(0, 0, S, S);
    int side = (int)(0.46680502547313985f * S / 2);
    const double centre[2] = {S - side / 2.0, S - side / 2.0};
    // Turns about the vertical; the bike rides along its minus z, and on the map world x runs
    // right and world z down the screen (y counts up from the bottom here).
    struct Case {
        double degrees, screen_x, screen_y;
    } cases[] = {{0, 0, 1}, {90, -1, 0}, {180, 0, -1}, {-90, 1, 0}, {45, -0.7071, 0.7071}};
    std::vector<Pixel> p((size_t)side * side);
    for (const Case& c : cases) {
        dMatrix3 r;
        dRFromAxisAndAngle(r, 0, 1, 0, c.degrees * M_PI / 180.0);
        dBodySetRotation(bike_get_frame_body(bike), r);
        set_projection((float)S, (float)S, 90.0f);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_hud(0);
        glReadPixels(S - side, S - side, side, side, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        // The red lies mostly behind the arrow's point, the narrow tip alone ahead of it: from
        // the red's middle to the rider's place is the way the arrow points.
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++)
                if (red(p[(size_t)y * side + x]))
                    sx += S - side + x + 0.5, sy += S - side + y + 0.5, n++;
        ASSERT_GT(n, 100) << c.degrees;
        double dx = centre[0] - sx / n, dy = centre[1] - sy / n, length = hypot(dx, dy);
        ASSERT_GT(length, 2.0) << c.degrees;
        EXPECT_GT((dx * c.screen_x + dy * c.screen_y) / length, 0.95) << c.degrees;
    }
    gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    gl_ext.DeleteFramebuffersEXT(1, &big);
    glDeleteTextures(1, &big_colour);
    glViewport(0, 0, W, H);
}

TEST_F(GlHud, BlueFlagBarOnlyWhileBeingLapped) {
    script_gates(add_rider(0, SLOT_PLAYER, "7"), {2000, 2400, 2800, 3200});
    script_gates(add_rider(1, SLOT_ROBOT, "21"), {1900, 2100, 2300, 2500, 2700, 2900, 3520});
    standings[0] = {1, 7, 3520};
    standings[1] = {0, 4, 3200};
    standings_count = 2;
    race_state.current_tick = 4000;
    draw_hud(0);
    std::vector<Pixel> p = read();
    // The bar along the bottom: half of (0, 0.5, 1) over the grey.
    Pixel bar = at(p, W * 3 / 10, 2);
    EXPECT_NEAR(bar.r, 64, 2);
    EXPECT_NEAR(bar.g, 128, 2);
    EXPECT_NEAR(bar.b, 191, 2);
    clear();
    standings[0].last_gate_tick = 3200 + 397; // 3.1 s: not listed
    draw_hud(0);
    p = read();
    EXPECT_FALSE(not_grey(at(p, W * 3 / 10, 2)));
}

// Over the TV view the followed rider's name shows near the bottom, white, only while the
// cameras cut by themselves and only for a replayed or remote rider who has a name.
TEST_F(GlHud, TvViewNamesTheFollowedReplayedRider) {
    add_rider(3, SLOT_PLAYED_BACK, "12");
    struct Case {
        const char* what;
        int32_t auto_camera;
        int32_t kind;
        const char* name;
        bool shown;
    } cases[] = {
        {"replayed rider, automatic cameras", 1, SLOT_PLAYED_BACK, "Ann Other", true},
        {"cameras picked by hand", 0, SLOT_PLAYED_BACK, "Ann Other", false},
        {"the player himself", 1, SLOT_PLAYER, "Ann Other", false},
        {"a robot", 1, SLOT_ROBOT, "Ann Other", false},
        {"no name", 1, SLOT_PLAYED_BACK, NULL, false},
    };
    int32_t saved_auto = tv_auto_camera;
    int band = H * 3 / 30; // the bottom lines of a 30-unit frame
    for (const Case& c : cases) {
        clear();
        tv_auto_camera = c.auto_camera;
        slot_kind[3] = c.kind;
        slot_rider_name[3] = c.name;
        draw_tv_rider_name(3);
        std::vector<Pixel> p = read();
        int white = count(p, 0, 0, W, band,
                          [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; });
        EXPECT_EQ(white > 20, c.shown) << c.what << ": " << white;
        // Centred, and nothing above the bottom lines.
        if (c.shown) {
            EXPECT_GT(count(p, W / 3, 0, W * 2 / 3, band, not_grey), 20) << c.what;
            EXPECT_EQ(count(p, 0, 0, W / 8, band, not_grey), 0) << c.what;
        }
        EXPECT_EQ(count(p, 0, band, W, H, not_grey), 0) << c.what;
    }
    tv_auto_camera = saved_auto;
    slot_rider_name[3] = NULL;
}

class GlResults : public GlHud {
  protected:
    float line = 0; // one line of the overlay's 50, in pixels
    void SetUp() override {
        GlHud::SetUp();
        line = H / 50.0f;
        add_rider(0, SLOT_ROBOT, "7");
        add_rider(1, SLOT_ROBOT, "21");
        script_gates(slot_bike[0], {1700, 1800, 2048, 2100, 2200, 2560});
        script_gates(slot_bike[1], {1700, 1800, 2100, 2200, 2300, 2700});
        standings[0] = final_standings[0] = {0, 6, 2560};
        standings[1] = final_standings[1] = {1, 6, 2700};
        standings_count = 2;
        console_print("WWWWWWWW");
        console_ring.overlay_count = 1;
    }
    // Non-grey pixels of the overlay's top line between x0 and x1 (in lines).
    int top_line(const std::vector<Pixel>& p, float x0, float x1) {
        return count(p, (int)(x0 * line), H - (int)line, (int)(x1 * line), H, not_grey);
    }
};

TEST_F(GlResults, WithoutAFinishedLeaderTheMessagesStartAtTheLeftEdge) {
    draw_results_overlay(0);
    std::vector<Pixel> p = read();
    EXPECT_GT(top_line(p, 0, 8), 0);
    EXPECT_EQ(top_line(p, 19.5f, 40), 0);
}

TEST_F(GlResults, FinishedLeaderOpensTheTableAndMovesTheMessagesRight) {
    slot_bike[0]->finished = 1;
    draw_results_overlay(0);
    std::vector<Pixel> p = read();
    EXPECT_GT(top_line(p, 19.5f, 26), 0);
    // The table's dark backing at its right end, under the title line.
    Pixel backing = at(p, (int)(18.5f * line), H - (int)(1.5f * line));
    EXPECT_LT(backing.r, 120);
    EXPECT_EQ(count(p, 0, 0, W, H, red), 0); // no penalty while the race runs
}

TEST_F(GlResults, FinalResultsShowTheCutPenaltyInRed) {
    slot_bike[0]->finished = 1;
    race_over = 1;
    final_standings[1].last_gate_tick = 2700 + 600; // beyond his own last gate
    draw_results_overlay(0);
    std::vector<Pixel> p = read();
    EXPECT_GT(count(p, 0, 0, (int)(19.5f * line), H, red), 0);
    clear();
    final_standings[1].last_gate_tick = 2700;
    draw_results_overlay(0);
    p = read();
    EXPECT_EQ(count(p, 0, 0, W, H, red), 0);
}

} // namespace
