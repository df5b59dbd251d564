// The window with its OpenGL context, under Xvfb: frames, resizes, hiding, the close button,
// real key presses; and the pixel format asked for each colour depth.
#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "platform_test_support.h"

// Xlib's macros (None, Bool, Status) clash with the test framework's names: it comes last.
#include <SDL_syswm.h>

namespace {

TEST(PixelFormat, ColourBitsBecomeChannelSizes) {
    const struct {
        int32_t colour, red, green, blue;
    } cases[] = {{32, 8, 8, 8}, {24, 8, 8, 8}, {16, 5, 6, 5},
                 {15, 5, 5, 5}, {8, 3, 3, 2},  {0, 0, 0, 0}};
    for (const auto& c : cases) {
        GlPixelFormat format;
        // The arguments after the colour depth are the alpha, depth, stencil and accumulation
        // bits. Sixteen colour bits split into 5, 6 and 5, with the odd bit going to green; eight
        // split into 3, 3 and 2.
        gl_pixel_format_for(c.colour, 0, 24, 8, 0, &format);
        EXPECT_EQ(format.red_bits, c.red) << c.colour;
        EXPECT_EQ(format.green_bits, c.green) << c.colour;
        EXPECT_EQ(format.blue_bits, c.blue) << c.colour;
        EXPECT_EQ(format.alpha_bits, 0);
        EXPECT_EQ(format.depth_bits, 24);
        EXPECT_EQ(format.stencil_bits, 8);
        EXPECT_EQ(format.accum_red_bits + format.accum_alpha_bits, 0);
    }
    GlPixelFormat format;
    // The 32 accumulation bits are shared out among four channels, 8 to each, and the alpha bits
    // are passed through beside a 16-bit colour depth.
    gl_pixel_format_for(16, 8, 16, 0, 32, &format);
    EXPECT_EQ(format.alpha_bits, 8);
    EXPECT_EQ(format.accum_red_bits, 8);
    EXPECT_EQ(format.accum_alpha_bits, 8);
}

// Each test gets a window of its own. When opening it fails, the ASSERT in SetUp makes the
// framework skip the test body, so the tests can use window without checking it.
class GlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        window = kobl_open_gl_window("Vantrel test", 320, 240, 32, 0, 16, 0, 0);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { kobl_close_gl_window(window); }

    // Takes events until one with code arrives (or two seconds pass), keeping them in taken.
    bool wait_for_code(KoblEventCode wanted, int* pressed_out = nullptr) {
        for (int tries = 0; tries < 200; tries++) {
            KoblEventCode code;
            int pressed;
            // The inner loop empties the queue before sleeping. On a match it returns at once, so
            // events behind the wanted one stay queued for the caller to take.
            while (kobl_next_event(window, &code, &pressed)) {
                taken.push_back({code, pressed});
                if (code == wanted) {
                    if (pressed_out) *pressed_out = pressed;
                    return true;
                }
            }
            SDL_Delay(10);
        }
        return false;
    }
    // Pumps events until a frame of the given size begins (or two seconds pass).
    bool wait_for_frame_size(int32_t width, int32_t height) {
        for (int tries = 0; tries < 200; tries++) {
            KoblEventCode code;
            int pressed;
            // The loop body is empty on purpose: taking the events is what lets a size change
            // reach the window record, and the events themselves don't matter here.
            while (kobl_next_event(window, &code, &pressed)) {
            }
            KoblFrame* frame = kobl_begin_frame(window);
            if (frame) {
                bool match = frame->width == width && frame->height == height;
                // The frame is ended before the sizes are judged, so a begun frame is closed on a
                // mismatch as well and the next try can begin a new one.
                kobl_end_frame(window);
                if (match) return true;
            }
            SDL_Delay(10);
        }
        return false;
    }

    KoblWindow* window = nullptr;
    std::vector<std::pair<KoblEventCode, int>> taken;
};

TEST_F(GlWindow, FrameIsClearedAndReadBack) {
    KoblFrame* frame = kobl_begin_frame(window);
    ASSERT_NE(frame, nullptr);
    // An OpenGL window hands out no pixel buffer: pixels is null and pitch is 0, and drawing goes
    // through the current context instead.
    EXPECT_EQ(frame->pixels, nullptr);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 240);
    EXPECT_EQ(frame->pitch, 0);
    glViewport(0, 0, frame->width, frame->height);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 of 255 is 127.5, which a driver may store as 127 or 128, hence the tolerance of 1. The
    // outer channels are exact at 255 and 0.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(kobl_end_frame(window), 1);
    EXPECT_NE(kobl_gl_proc_address("glGenBuffers"), nullptr);
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    // A core profile would drop the old fixed-function calls. The test refuses just that one, so a
    // compatibility profile or no profile at all passes.
    EXPECT_NE(profile, (int)SDL_GL_CONTEXT_PROFILE_CORE);
}

TEST_F(GlWindow, ResizeReachesTheNextFrame) {
    // The size is changed in two ways: first behind the library's back through SDL, where the
    // window record has to follow from the size event, then through kobl_request_video_mode.
    SDL_SetWindowSize(window_get_hwnd(window), 200, 150);
    EXPECT_TRUE(wait_for_frame_size(200, 150));
    EXPECT_EQ(window->client_width, 200); // through the size event
    EXPECT_EQ(window->client_height, 150);
    kobl_request_video_mode(window, 260, 180, 0);
    EXPECT_TRUE(wait_for_frame_size(260, 180));
    EXPECT_EQ(window->flags & WINDOW_FLAG_FULLSCREEN, 0);
}

TEST_F(GlWindow, HiddenOrSwitchingWindowGivesNoFrame) {
    SDL_HideWindow(window_get_hwnd(window));
    // No events are taken between hiding the window and this call, so begin_frame has to notice
    // the hidden window by itself.
    EXPECT_EQ(kobl_begin_frame(window), nullptr);
    SDL_ShowWindow(window_get_hwnd(window));
    KoblFrame* frame = kobl_begin_frame(window);
    ASSERT_NE(frame, nullptr);
    kobl_end_frame(window);
    // The moving mark alone must hold frames back, though the window is visible by now. A null
    // frame is not paired with kobl_end_frame; only the begun ones are.
    window_set_moving(window, 1);
    EXPECT_EQ(kobl_begin_frame(window), nullptr);
    window_set_moving(window, 0);
    frame = kobl_begin_frame(window);
    ASSERT_NE(frame, nullptr);
    kobl_end_frame(window);
}

// What the window manager sends when the title bar's close button is pressed.
void press_close_button(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills in the struct, so it has to be set
    // before the call.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl_window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    ASSERT_NE(x11, nullptr);
    // The Xlib functions are looked up at run time, so the casts must repeat their exact
    // signatures; no compiler check covers them.
    auto intern_atom = (Atom(*)(Display*, const char*, Bool))dlsym(x11, "XInternAtom");
    auto send_event = (Status(*)(Display*, Window, Bool, long, XEvent*))dlsym(x11, "XSendEvent");
    auto flush = (int (*)(Display*))dlsym(x11, "XFlush");
    ASSERT_TRUE(intern_atom && send_event && flush);
    Display* display = info.info.x11.display;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    // A close request is a client message of type WM_PROTOCOLS with 32-bit data, whose first item
    // names WM_DELETE_WINDOW and whose second is a time stamp.
    event.xclient.message_type = intern_atom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)intern_atom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, X delivers the event to the client that created the window. That is
    // SDL's own connection, so the message comes back through SDL's event queue.
    send_event(display, info.info.x11.window, False, NoEventMask, &event);
    // Xlib buffers requests. Without the flush the message could sit in the buffer while the test
    // waits for its answer.
    flush(display);
}

TEST_F(GlWindow, CloseButtonGivesCloseAndLeavesTheWindowOpen) {
    press_close_button(window_get_hwnd(window));
    int pressed = 0;
    ASSERT_TRUE(wait_for_code(KOBL_EVENT_CLOSE, &pressed));
    EXPECT_EQ(pressed, 1);
    int closes = 0;
    for (auto& t : taken) closes += t.first == KOBL_EVENT_CLOSE;
    EXPECT_EQ(closes, 1); // one press of the button, one event
    // The close button is only reported: the window must still be visible and able to give a
    // frame, and closing it is left to the program.
    EXPECT_FALSE(SDL_GetWindowFlags(window_get_hwnd(window)) & SDL_WINDOW_HIDDEN);
    KoblFrame* frame = kobl_begin_frame(window);
    ASSERT_NE(frame, nullptr);
    kobl_end_frame(window);
}

TEST_F(GlWindow, RealKeyPressesGiveScanCodesAndCharacters) {
    // The window by its id: a search by name would read the names of other tests' windows,
    // which may be gone by then.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_get_hwnd(window), &info));
    std::string command = "xdotool key --window " +
                          std::to_string((unsigned long)info.info.x11.window) +
                          " --delay 30 a shift+b Return Escape";
    ASSERT_EQ(system(command.c_str()), 0);
    ASSERT_TRUE(wait_for_code(0x1001)); // Escape, the last key
    // wait_for_code returned at the press of Escape. The pause lets its character and its release
    // arrive, and the loop below then takes them into the list.
    SDL_Delay(100);
    KoblEventCode code;
    int pressed;
    while (kobl_next_event(window, &code, &pressed)) taken.push_back({code, pressed});
    // Other tests' windows may take the focus meanwhile, and SDL then reports the modifiers
    // it finds held: the keys must come in this order, with at most such modifier events between.
    const std::pair<KoblEventCode, int> expected[] = {
        {0x101E, 1}, {'a', 1}, {0x101E, 0}, {0x102A, 1}, {0x1030, 1}, {'B', 1},    {0x1030, 0},
        {0x101C, 1}, {13, 1},  {0x101C, 0}, {0x1001, 1}, {27, 1},     {0x1001, 0},
    };
    std::string seen;
    // This text serves the failure messages. Codes are printed in decimal, so the press of A,
    // 0x101E, reads "4126+ ".
    for (auto& t : taken) seen += std::to_string(t.first) + (t.second ? "+ " : "- ");
    size_t next = 0;
    for (auto& t : taken) {
        // The events are matched greedily against the 13 expected ones. The release of Shift, for
        // instance, is not in the list: it doesn't equal the expected entry, leaves next where it
        // is and passes below as a modifier event.
        if (next < sizeof expected / sizeof expected[0] && t == expected[next]) {
            next++;
            continue;
        }
        EXPECT_TRUE(t.first == 0x102A || t.first == KOBL_EVENT_MOUSE_LEFT) << seen;
    }
    EXPECT_EQ(next, sizeof expected / sizeof expected[0]) << seen;
}

TEST_F(GlWindow, FullscreenAndBackToAWindow) {
    const KoblDisplayMode* modes = kobl_list_display_modes();
    ASSERT_NE(modes, nullptr);
    int32_t expected_width, expected_height, desktop_width, desktop_height;
    int desktop_known = get_desktop_size(&desktop_width, &desktop_height);
    // The display may not offer 800 by 600, so the expected size is chosen from its mode list and
    // desktop size rather than fixed in the test.
    display_mode_choose(modes, 800, 600, desktop_width, desktop_height, desktop_known,
                        &expected_width, &expected_height);
    kobl_request_video_mode(window, 800, 600, KOBL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(wait_for_frame_size(expected_width, expected_height));
    EXPECT_NE(window->flags & WINDOW_FLAG_FULLSCREEN, 0);
    EXPECT_EQ(window->fullscreen_width, expected_width);
    EXPECT_EQ(window->fullscreen_height, expected_height);
    // SDL's desktop-fullscreen flag contains the bit of SDL_WINDOW_FULLSCREEN, so this check
    // accepts either kind of fullscreen.
    EXPECT_NE(SDL_GetWindowFlags(window_get_hwnd(window)) & SDL_WINDOW_FULLSCREEN, 0u);
    kobl_request_video_mode(window, 300, 200, 0);
    EXPECT_TRUE(wait_for_frame_size(300, 200));
    EXPECT_EQ(window->flags & WINDOW_FLAG_FULLSCREEN, 0);
    EXPECT_EQ(SDL_GetWindowFlags(window_get_hwnd(window)) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(GlWindow, CursorAxesInClientPixels) {
    KoblAxis* x = kobl_open_axis(window, "cursor-x");
    KoblAxis* y = kobl_open_axis(window, "cursor-y");
    ASSERT_TRUE(x && y);
    SDL_WarpMouseInWindow(window_get_hwnd(window), 37, 53);
    KoblEventCode code;
    int pressed;
    // The warp shows up as a motion event, so the queue is emptied before the axes are read.
    while (kobl_next_event(window, &code, &pressed)) {
    }
    EXPECT_EQ(kobl_read_axis(x), 37);
    EXPECT_EQ(kobl_read_axis(y), 53);
    kobl_close_axis(x);
    kobl_close_axis(y);
}

TEST(GlDisplay, ModeListStartsWithTheDesktopAndZeroSizeOpensAtIt) {
    const KoblDisplayMode* modes = kobl_list_display_modes();
    ASSERT_NE(modes, nullptr);
    ASSERT_GT(modes[0].width, 0);
    // SDL counts the starts of a subsystem, so this pair of calls gives access to the desktop mode
    // and then leaves the video state as it was.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(modes[0].width, desktop.w);
    EXPECT_EQ(modes[0].height, desktop.h);
    EXPECT_EQ(kobl_list_display_modes(), modes); // built once

    // A width and height of 0 ask for the desktop's size, which the first frame has to show.
    KoblWindow* window = kobl_open_gl_window("Vantrel desktop size", 0, 0, 24, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    KoblFrame* frame = kobl_begin_frame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, desktop.w);
    EXPECT_EQ(frame->height, desktop.h);
    kobl_end_frame(window);
    kobl_close_gl_window(window);
}

TEST(GlDisplay, ThreadedOptionIsAcceptedAndTheLogSaysWhatRuns) {
    ChildResult r = run_in_child([] {
        log_reset();
        options_reset();
        window_options_reset();
        setenv("KOBL_OPTIONS", "[threaded:on][nomsgbox:on]", 1);
        setenv("KOBL_LOGFILE", "/dev/stderr", 1);
        unsetenv("KOBL_LOGFILE_FLAGS");
        kobl_log("start\n");
        KoblWindow* window = kobl_open_gl_window("Vantrel threaded", 200, 100, 32, 0, 16, 0, 0);
        // Returning without a window prints nothing, so the comparison of r.out with "1 1010 0"
        // reports the failed opening.
        if (!window) return;
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_KEYDOWN;
        // Only the scan code of the made-up key press is filled in. Q has scan code 0x10, which
        // comes out as event code 0x1010.
        event.key.keysym.scancode = SDL_SCANCODE_Q;
        SDL_PushEvent(&event);
        KoblEventCode code = 0;
        int pressed;
        int got = kobl_next_event(window, &code, &pressed);
        printf("%d %x %d", got, code, window->flags & WINDOW_FLAG_THREADED);
        kobl_close_gl_window(window);
    });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "1 1010 0"); // events taken on this thread, no message thread
    std::string log = strip_log_prefixes(r.err);
    EXPECT_NE(log.find(" threaded: [on]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("No message processing thread"), std::string::npos) << log;
    EXPECT_NE(log.find("Creating OpenGL context\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Window shutdown complete\n"), std::string::npos) << log;
}

TEST(GlDisplay, WindowWithoutOpenGLGivesNoFrame) {
    KoblWindow* window = kobl_open_window("Vantrel no GL", 200, 100, KOBL_WINDOW_NO_GL);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(kobl_begin_frame(window), nullptr);
    EXPECT_EQ(kobl_end_frame(window), 0);
    kobl_close_window(window);
    // There is no result to check: the call passes by returning.
    kobl_close_window(NULL);
}

} // namespace
