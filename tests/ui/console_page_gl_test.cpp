// The console page as drawn: the game darkened behind the messages and the chat line on the
// screen below the last message row.
#include <GL/gl.h>

#include "../core/gl_test_context.h"
#include "console_test_support.h"

namespace {

class GlConsolePage : public GlTest {
  protected:
    GLuint target = 0, fbo = 0;
    enum { WIDTH = 64, HEIGHT = 48 };

    void SetUp() override {
        GlTest::SetUp();
        reset_console_for_test();
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, WIDTH, HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_ext.GenFramebuffersEXT(1, &fbo);
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       target, 0);
        screen_width = WIDTH;
        screen_height = HEIGHT;
        set_projection(WIDTH, HEIGHT, 110);
    }
    void TearDown() override {
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl_ext.DeleteFramebuffersEXT(1, &fbo);
        glDeleteTextures(1, &target);
    }

    // A white game, then the page; the red of one pixel.
    int draw_over_white(int x, int y) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        open_menu_page(MENU_CONSOLE);
        draw_menu();
        uint8_t pixel[4];
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0];
    }
};

TEST_F(GlConsolePage, DarkensTheGameAndPlacesTheChatLine) {
    for (int i = 0; i < 60; i++) console_printf("message %d", i);
    EXPECT_NEAR(draw_over_white(WIDTH - 2, HEIGHT - 2), 64, 2);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    const UiRect& r = chat_line_field.rect;
    EXPECT_GE(r.x0, 0);
    EXPECT_LE(r.x1, WIDTH);
    EXPECT_LT(r.x0, r.x1);
    EXPECT_LT(r.y0, r.y1);
    // Below the middle of the screen, and on it.
    EXPECT_GT(r.y0, HEIGHT / 2);
    EXPECT_LE(r.y1, HEIGHT);
}

TEST_F(GlConsolePage, DrawsWhileScrolledBack) {
    console_scroll = 950;
    EXPECT_NEAR(draw_over_white(WIDTH - 2, HEIGHT - 2), 64, 2);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

} // namespace
