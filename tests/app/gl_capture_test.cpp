// Screenshots and video frames from the game's own window: what is written, in which row order,
// from which frame, and what happens when nothing can be written.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_internal.h"
#include "game_process.h"

namespace {

const int width = 64, height = 48;

class GlCapture : public ::testing::Test {
  protected:
    TemporaryHome home;
    void SetUp() override {
        setenv("XDG_DATA_HOME", (home.base + "/home/.local/share").c_str(), 1);
        setenv("VT_HOME", (home.base + "/data").c_str(), 1);
        std::filesystem::create_directories(home.base + "/data");
        free_file_index();
        static KoblWindow* window;
        if (!window) window = kobl_open_gl_window("capture test", width, height, 24, 0, 16, 0, 0);
        ASSERT_NE(window, nullptr);
        main_window = window;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        reset_command_line_options();
    }
    void TearDown() override { free_file_index(); }

    // Top half red, bottom half blue, in the back buffer of a frame begun here.
    KoblFrame* begin_two_colour_frame() {
        KoblFrame* frame = nullptr;
        for (int tries = 0; tries < 100 && !frame; tries++) {
            frame = kobl_begin_frame(main_window);
            if (!frame) usleep(10000);
        }
        EXPECT_NE(frame, nullptr);
        if (!frame) return nullptr;
        EXPECT_EQ(frame->width, width);
        EXPECT_EQ(frame->height, height);
        glViewport(0, 0, width, height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, height / 2, width, height / 2);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, width, height / 2);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return frame;
    }
};

// The bytes the function writes to standard output.
template <class F> std::string capture_stdout(F body) {
    fflush(stdout);
    char path[] = "/tmp/vt_stdout_XXXXXX";
    int fd = mkstemp(path);
    int saved = dup(1);
    dup2(fd, 1);
    body();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(fd);
    std::string bytes = read_whole_file(path);
    unlink(path);
    return bytes;
}

TEST_F(GlCapture, VideoFramesArePpmFromTheTopRowDown) {
    ASSERT_NE(begin_two_colour_frame(), nullptr);
    std::string bytes = capture_stdout([] {
        capture_video_frame(width, height);
        capture_video_frame(width, height);
    });
    kobl_end_frame(main_window);
    std::string header = "P6\n64 48\n255\n";
    size_t frame_bytes = header.size() + (size_t)width * height * 3;
    ASSERT_EQ(bytes.size(), 2 * frame_bytes);
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.substr(frame_bytes, header.size()), header);
    const unsigned char* pixels = (const unsigned char*)bytes.data() + header.size();
    // The first row written is the top of the screen: red; the last is blue.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[2], 0);
    const unsigned char* last_row = pixels + (size_t)(height - 1) * width * 3;
    EXPECT_EQ(last_row[0], 0);
    EXPECT_EQ(last_row[2], 255);
    EXPECT_EQ(command_line_options.record_video, 0); // untouched: it was never switched on
}

TEST_F(GlCapture, AVideoReaderThatGoesAwayStopsTheCapture) {
    command_line_options.record_video = 1;
    ASSERT_NE(begin_two_colour_frame(), nullptr);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]); // nobody reads
    signal(SIGPIPE, SIG_IGN);
    fflush(stdout);
    int saved = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
    testing::internal::CaptureStderr();
    capture_video_frame(width, height);
    dup2(saved, 1);
    close(saved);
    testing::internal::GetCapturedStderr();
    kobl_end_frame(main_window);
    EXPECT_EQ(command_line_options.record_video, 0);
    int line = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    EXPECT_EQ(std::string(console_ring.lines[line]).rfind("Video recording stopped", 0), 0u)
        << console_ring.lines[line];
}

std::string ppm_of_png(const std::string& path) {
    FILE* pipe = popen(("pngtopnm '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, pipe)) > 0) out.append(piece, got);
    pclose(pipe);
    return out;
}

TEST_F(GlCapture, ScreenshotsAreTheDrawnFrameNumberedAfterTheLargest) {
    write_whole_file(home.user_folder() + "screenshot007.png", "x");
    write_whole_file(home.user_folder() + "screenshot002.ppm", "x");
    build_file_index();
    // The frame is taken as drawn, before the swap: the frame after it is another colour.
    save_screenshot();
    ASSERT_NE(begin_two_colour_frame(), nullptr);
    save_pending_screenshot(width, height);
    kobl_end_frame(main_window);
    std::string ppm = ppm_of_png(home.user_folder() + "screenshot008.png");
    std::string header = "P6\n64 48\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + (size_t)width * height * 3);
    EXPECT_EQ((unsigned char)ppm[header.size()], 255);  // top left: red
    EXPECT_EQ((unsigned char)ppm[ppm.size() - 1], 255); // bottom right: blue
    EXPECT_EQ((unsigned char)ppm[ppm.size() - 3], 0);
    int line = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    EXPECT_STREQ(console_ring.lines[line], "Saved \"screenshot008.png\"");

    // Without a request nothing is written; the next request counts on without looking again.
    ASSERT_NE(begin_two_colour_frame(), nullptr);
    save_pending_screenshot(width, height);
    save_screenshot();
    save_pending_screenshot(width, height);
    kobl_end_frame(main_window);
    EXPECT_TRUE(std::filesystem::exists(home.user_folder() + "screenshot009.png"));
    EXPECT_FALSE(std::filesystem::exists(home.user_folder() + "screenshot010.png"));

    // A file that cannot be written is reported, not announced as saved.
    std::filesystem::create_directories(home.user_folder() + "screenshot010.png");
    std::filesystem::create_directories(home.base + "/data/screenshot010.png");
    save_screenshot();
    ASSERT_NE(begin_two_colour_frame(), nullptr);
    save_pending_screenshot(width, height);
    kobl_end_frame(main_window);
    line = (console_ring.next_line + CONSOLE_LINES - 1) % CONSOLE_LINES;
    EXPECT_STREQ(console_ring.lines[line], "Could not save \"screenshot010.png\"");
}

} // namespace
