// The Gl suites of the 2-D kit: a real game window of a chosen size (the window the game draws
// its title, menus and text into), a temporary data tree with a font picture and a title
// picture, and pixels read back from the frame being drawn.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "file_layer_fixture.h"

// An RGB font picture of 94 cells, 4 pixels wide and 8 high, one row: every glyph is a solid
// white block, so drawn text shows as rectangles of its colour.
inline void write_block_font(const std::string& path) {
    const int32_t w = 512, h = 8;
    std::vector<uint8_t> rgb((size_t)w * h * 3, 255);
    for (int32_t cell = 0; cell < 94; cell++) {
        uint8_t* p = &rgb[((size_t)(h - 1) * w + cell * 4) * 3]; // the top row, stored last
        p[1] = 0;                                                // magenta marker
    }
    ASSERT_EQ(write_png_rgb(path.c_str(), rgb.data(), w, h), 1);
}

// A 64 x 32 title picture: green top rows (y < 4), blue bottom rows (y >= 28), cyan left
// columns (x < 8) between them, red elsewhere.
inline void write_striped_title(const std::string& path) {
    const int32_t w = 64, h = 32;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            uint8_t* p = &rgb[((size_t)(h - 1 - y) * w + x) * 3];
            uint8_t c[3] = {255, 0, 0};
            if (y < 4)
                c[0] = 0, c[1] = 255;
            else if (y >= 28)
                c[0] = 0, c[2] = 255;
            else if (x < 8)
                c[0] = 0, c[1] = c[2] = 255;
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    }
    ASSERT_EQ(write_png_rgb(path.c_str(), rgb.data(), w, h), 1);
}

class GlScreen : public FileTree {
  protected:
    KoblWindow* window = nullptr;
    KoblFrame* frame = nullptr;

    void open(int32_t width, int32_t height) {
        window = kobl_open_gl_window("Vantrel 2-D kit test", width, height, 32, 0, 16, 0, 0);
        ASSERT_NE(window, nullptr);
        main_window = window;
        gl_detect_capabilities();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        write_block_font(game + "font.png");
        write_striped_title(game + "title.png");
        load_fonts();
        ASSERT_NE(font_main.texture, 0u);
        title_texture = texture_load("!@title.png");
        ASSERT_NE(title_texture, 0u);
    }
    void TearDown() override {
        if (frame) kobl_end_frame(window);
        free_fonts();
        texture_purge(1);
        title_texture = 0;
        main_window = nullptr;
        if (window) kobl_close_gl_window(window);
        FileTree::TearDown();
    }
    // Begins a frame with the projection set for it, cleared to black.
    void begin(void) {
        frame = kobl_begin_frame(window);
        ASSERT_NE(frame, nullptr);
        screen_width = frame->width;
        screen_height = frame->height;
        set_projection((float)frame->width, (float)frame->height, 110.0f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The pixel at (x, y) from the top left, as RGB.
    std::vector<int> pixel(int32_t x, int32_t y) {
        uint8_t p[4] = {};
        glReadPixels(x, frame->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
};

using Rgb = std::vector<int>;
