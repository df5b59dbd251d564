// The game's display connection on a bare X server, one that starts over whenever its last
// client leaves and drops a client that connects meanwhile: a run connects once and stays, so
// every window it opens, one after another, reaches that server at its own size.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "own_x_server.h"
#include "platform_test_support.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GlDisplayConnection, OneConnectionForTheWholeRunAndEveryWindowReachesTheServer) {
    char folder[] = "/tmp/vt_display_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string audit = std::string(folder) + "/audit.log";
    OwnXServer x;
    ASSERT_TRUE(x.start("800x600x24", audit.c_str()));
    // The process has not touched a display yet: its first connection goes to this server.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    setenv("DISPLAY", x.display.c_str(), 1);
    ASSERT_NE(kobl_list_display_modes(), nullptr); // the start reads the modes first
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        // Zero size opens at the desktop's: the server's screen, not a fallback's 1024x768.
        KoblWindow* window = kobl_open_gl_window("Vantrel connection", 0, 0, 24, 0, 16, 0, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        KoblFrame* frame = kobl_begin_frame(window);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 800);
        EXPECT_EQ(frame->height, 600);
        kobl_end_frame(window);
        kobl_close_gl_window(window);
    }
    // Only this process talks to the server: it connected, and never left it between windows.
    std::string log = read_text(audit);
    EXPECT_NE(log.find(" connected "), std::string::npos) << log;
    EXPECT_EQ(log.find(" disconnected"), std::string::npos) << log;
    std::remove(audit.c_str());
    rmdir(folder);
}

} // namespace
