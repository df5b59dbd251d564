// The Gl suites' OpenGL context: a hidden SDL window with a compatibility context, made once per
// test process, with the capabilities detected as the game does after its window opens.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/core_internal.h"

// Opens the context once per test process (each CTest test is a process of its own).
inline void ensure_test_gl_context(void) {
    static SDL_Window* window;
    if (window) return;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    window = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_NE(SDL_GL_CreateContext(window), nullptr) << SDL_GetError();
    gl_detect_capabilities();
    // As the game sets them once after its window opens.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

class GlTest : public ::testing::Test {
  protected:
    void SetUp() override { ensure_test_gl_context(); }
};

// Level `level` of the 2-D texture tid as RGBA bytes (empty when the level does not exist).
inline std::vector<uint8_t> read_texture_level(GLuint tid, int level, GLenum format, int* w,
                                               int* h) {
    glBindTexture(GL_TEXTURE_2D, tid);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    *w = width;
    *h = height;
    std::vector<uint8_t> pixels((size_t)width * height * (format == GL_RGB ? 3 : 4));
    if (!pixels.empty())
        glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// A parameter of the 2-D texture tid.
inline GLint texture_parameter(GLuint tid, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, tid);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Draws a full-screen quad with the texture into a 16x16 framebuffer object and reads back the
// centre pixel (RGBA). The caller sets up any program and state first.
inline std::vector<uint8_t> draw_textured_quad(GLuint tid) {
    GLuint target = 0, fbo = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl_ext.GenFramebuffersEXT(1, &fbo);
    gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                   target, 0);
    EXPECT_EQ(gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tid);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 0);
    glEnd();
    std::vector<uint8_t> pixel(4);
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gl_ext.DeleteFramebuffersEXT(1, &fbo);
    glDeleteTextures(1, &target);
    return pixel;
}
