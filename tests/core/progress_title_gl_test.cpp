// The title screen and progress frames in a real window: the title picture cut to the window's
// shape, the message and the build tag, and what a progress frame does with input and time.
#include <SDL.h>

#include "text_gl_window.h"

namespace {

const Rgb red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255}, cyan = {0, 255, 255};

TEST_F(GlScreen, WideWindowShowsTheFullWidthCutAtTopAndBottom) {
    open(480, 160); // 3:1
    begin();
    draw_title_screen("");
    EXPECT_EQ(pixel(240, 2), red);   // the green top rows are cut off
    EXPECT_EQ(pixel(240, 157), red); // and the blue bottom rows
    EXPECT_EQ(pixel(20, 80), cyan);  // the left columns show
    EXPECT_EQ(pixel(470, 80), red);
}

TEST_F(GlScreen, FourThreeWindowShowsTheFullHeightCutAtTheSides) {
    open(320, 240);
    begin();
    draw_title_screen("Loading");
    EXPECT_EQ(pixel(160, 232), blue);
    EXPECT_EQ(pixel(300, 20), green);
    EXPECT_EQ(pixel(5, 120), red); // the cyan columns are cut off
    // The message, white, in the top line of a 25-line screen.
    EXPECT_EQ(pixel(2, 4), (Rgb{255, 255, 255}));
    // The build tag, grey, ends at the bottom right corner.
    EXPECT_EQ(pixel(317, 236), (Rgb{191, 191, 191}));
    // Under a menu the backdrop leaves the tag to the menu.
    begin();
    draw_title_backdrop("Loading");
    EXPECT_EQ(pixel(317, 236), blue);
}

double fake_now;
double fake_clock(void) {
    return fake_now;
}

TEST_F(GlScreen, ProgressFrameDrawsSwallowsInputAndKeepsTheClose) {
    open(320, 240);
    double (*saved)(void) = progress_clock;
    progress_clock = fake_clock;
    fake_now = 50.0;
    progress_restart();
    ControlMapEntry map[3] = {{(ControlBinding*)1, 0, 1.0f, 1.0f},
                              {(ControlBinding*)2, 1, -1.0f, 0.5f},
                              {nullptr, 0, 0.0f, 7.0f}};
    progress_control_map = map;
    mouse_button_held = 1;
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    progress_close_requested = 0;

    fake_now = 52.0;
    begin_progress_step("Loading terrain");
    EXPECT_STREQ(progress_state.message, "Loading terrain");
    EXPECT_EQ(progress_close_requested, 1);
    EXPECT_EQ(map[0].value, 0.0f);
    EXPECT_EQ(map[1].value, 0.0f);
    EXPECT_EQ(map[2].value, 7.0f); // past the end of the map
    EXPECT_EQ(mouse_button_held, 0);
    KoblEventCode code;
    int pressed;
    EXPECT_EQ(kobl_next_event(window, &code, &pressed), 0);

    // Spinner frames at most every 0.125 s.
    fake_now = 60.0;
    show_progress_spinner("Busy");
    EXPECT_STREQ(progress_state.message, "Busy");
    fake_now = 60.1;
    show_progress_spinner("Busy");
    EXPECT_STREQ(progress_state.message, "Busy");
    fake_now = 60.2;
    show_progress_spinner("Busy");
    EXPECT_STREQ(progress_state.message, "Busy.");
    fake_now = 61.0;
    show_progress_done("Loading terrain");
    EXPECT_STREQ(progress_state.message, "Loading terrain...done");
    EXPECT_DOUBLE_EQ(progress_state.slowest_duration, 8.0);
    EXPECT_STREQ(progress_state.slowest_message, "Loading terrain");

    progress_control_map = nullptr;
    progress_clock = saved;
}

} // namespace

namespace {

// The default data's own title picture and fonts on a title frame.
class GlGameTitle : public ::testing::Test {
  protected:
    KoblWindow* window = nullptr;
    void TearDown() override {
        free_fonts();
        texture_purge(1);
        title_texture = 0;
        main_window = nullptr;
        if (window) kobl_close_gl_window(window);
        free_file_index();
    }
};

TEST_F(GlGameTitle, TitleFrameShowsTheGeneratedPicture) {
    ASSERT_NE(getenv("VT_GAME_DIR"), nullptr);
    setenv("VT_HOME", getenv("VT_GAME_DIR"), 1);
    free_file_index();
    window = kobl_open_gl_window("Vantrel title test", 512, 256, 32, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    main_window = window;
    gl_detect_capabilities();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    load_fonts();
    title_texture = texture_load("!@title.png");
    ASSERT_NE(title_texture, 0u);
    MipChainImage* picture;
    int32_t w, h, bpp;
    char* info = nullptr;
    ASSERT_EQ(read_png_texture("@title.png", &picture, &w, &h, &bpp, &info), 1);
    ASSERT_EQ(w, 2 * h);

    KoblFrame* frame = kobl_begin_frame(window);
    ASSERT_NE(frame, nullptr);
    set_projection(512, 256, 110);
    draw_title_screen("Loading");
    // A 2:1 window shows the whole picture, here at half its size: sky pixels match it.
    for (int x : {200, 320, 500}) {
        uint8_t screen[4];
        glReadPixels(x, 255 - 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, screen);
        const uint8_t* p = picture + ((size_t)(24 * 2) * w + x * 2) * bpp;
        for (int c = 0; c < 3; c++) EXPECT_NEAR(screen[c], p[c], 24) << x << " channel " << c;
    }
    // The message in white at the top left: some of its pixels are bright.
    int bright = 0;
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 60; x++) {
            uint8_t s[4];
            glReadPixels(x, 255 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, s);
            if (s[0] > 120 && s[1] > 120 && s[2] > 120) bright++; // the sky is darker
        }
    EXPECT_GT(bright, 5);
    kobl_end_frame(window);
    mem_free(picture);
    if (info) mem_free(info);
}

} // namespace
