// An editor on a flat in-memory field of 256 ft (spacing 1, 257 samples a side) with a tile map
// and a decal list, shown in a 512 x 256 window at Zoom 3: 32 world units across the window
// height, 1/8 unit a pixel, marker scale 1 (pick radius 0.5). The view is centred on (128, 128).
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/editor_internal.h"
#include "race/race_internal.h"
#include "terrain/ground_test_support.h"

// Event codes the shell would look up by name.
enum : uint32_t {
    TEST_CURSOR_LEFT = 0x400,
    TEST_CURSOR_RIGHT = 0x401,
    TEST_KEY_LEFT = 0x14b,
    TEST_KEY_RIGHT = 0x14d,
    TEST_KEY_UP = 0x148,
    TEST_KEY_DOWN = 0x150,
    TEST_KEY_ENTER = 0x1c,
};

class EditorTest : public ::testing::Test {
  protected:
    Heightfield* hf = nullptr;
    Heightfield* saved_terrain = nullptr;
    EditorPanel saved_panel;

    void SetUp() override {
        saved_panel = editor_panel;
        memset(&menu_key_codes, 0, sizeof menu_key_codes);
        menu_key_codes.cursor_left = TEST_CURSOR_LEFT;
        menu_key_codes.cursor_right = TEST_CURSOR_RIGHT;
        menu_key_codes.left = TEST_KEY_LEFT;
        menu_key_codes.right = TEST_KEY_RIGHT;
        menu_key_codes.up = TEST_KEY_UP;
        menu_key_codes.down = TEST_KEY_DOWN;
        menu_key_codes.enter = TEST_KEY_ENTER;
        screen_width = 512;
        screen_height = 256;
        hf = make_test_field(7, 1.0f, [](int32_t, int32_t) { return 0.0f; });
        add_ground_tables(hf, 1, 1);
        saved_terrain = current_terrain;
        current_terrain = hf;
        create_track_object_lists();
        editor_panel.zoom.value = 3.0;
        hide_panel();
        editor_init(nullptr, hf);
        // The hover is found again at the first event.
        editor.last_mouse_x = editor.last_mouse_y = -100000;
        editor.hovered_control = -1;
        move_mouse_to(128.0f, 128.0f);
    }
    void TearDown() override {
        editor_free();
        free_track_object_lists();
        current_terrain = saved_terrain;
        free_ground_field(hf);
        editor_panel = saved_panel;
        editor.heightfield = nullptr;
    }

    // Every control off screen: the mouse hovers nothing.
    static void hide_panel() {
        for (int32_t id = 0; id < EDITOR_CONTROL_COUNT; id++) {
            UiRect* r = editor_control_rect(id);
            *r = UiRect{-1, -1, -1, -1};
        }
    }
    // Puts control id at the panel's top left, 100 x 20 pixels, its bar over the whole width.
    static void show_control(int32_t id) { *editor_control_rect(id) = UiRect{0, 0, 100, 20}; }

    static int32_t pixel_x(float wx) {
        return (int32_t)lroundf(256.0f + (wx - editor.view_x) * 8.0f);
    }
    static int32_t pixel_y(float wz) {
        return (int32_t)lroundf(128.0f + (wz - editor.view_z) * 8.0f);
    }
    static void move_mouse_to(float wx, float wz) {
        mouse_x = pixel_x(wx);
        mouse_y = pixel_y(wz);
    }
    static void move_mouse_pixels(int32_t x, int32_t y) {
        mouse_x = x;
        mouse_y = y;
    }

    static int key(uint32_t code) { return editor_handle_key(code, 1); }
    static int press() { return editor_handle_key(TEST_CURSOR_LEFT, 1); }
    static int release() { return editor_handle_key(TEST_CURSOR_LEFT, 0); }
    static void ticks(int n) {
        for (int i = 0; i < n; i++) editor_update();
    }
    // A whole left-button stroke at one place: press, held for n ticks, release.
    static void stroke_at(float wx, float wz, int n = 1) {
        move_mouse_to(wx, wz);
        press();
        ticks(n);
        release();
    }

    float height(int32_t x, int32_t z) const { return hf->heights[(size_t)z * hf->grid_size + x]; }
    void set_height(int32_t x, int32_t z, float h) {
        hf->heights[(size_t)z * hf->grid_size + x] = h;
    }
    std::vector<float> heights() const {
        return std::vector<float>(hf->heights, hf->heights + (size_t)hf->grid_size * hf->grid_size);
    }
    std::vector<uint8_t> shading() const {
        return std::vector<uint8_t>(hf->shading,
                                    hf->shading + (size_t)hf->grid_size * hf->grid_size * 3);
    }
    // The heights become the reference, as one more undo step.
    void commit_as_loaded() {
        editor.dirty = 1;
        editor_commit();
    }
    // The editor starts again on the field as it is now, as after a track load.
    void restart_editor() {
        editor_free();
        editor_init(nullptr, hf);
    }
};
