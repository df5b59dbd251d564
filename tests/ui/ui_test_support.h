// What the menu and settings tests share: the navigation key codes the shell would look up,
// the settings at their defaults, and a temporary per-user folder for "@config".
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_internal.h"
#include "race/race.h"
#include "ui/ui_internal.h"

enum : uint32_t {
    KEY_UP = 0x1148,
    KEY_DOWN = 0x1150,
    KEY_LEFT = 0x114B,
    KEY_RIGHT = 0x114D,
    KEY_ENTER = 0x101C,
    KEY_PAD_ENTER = 0x111C,
    KEY_ESC = 0x1001,
    KEY_CURSOR_LEFT = 0x2000,
    KEY_HOME = 0x1147,
    KEY_END = 0x114F,
};

// Navigation keys, the mouse away from every widget, the settings and the menus as at start.
inline void reset_menus_for_test() {
    memset(&menu_key_codes, 0, sizeof menu_key_codes);
    menu_key_codes.up = KEY_UP;
    menu_key_codes.down = KEY_DOWN;
    menu_key_codes.left = KEY_LEFT;
    menu_key_codes.right = KEY_RIGHT;
    menu_key_codes.enter = KEY_ENTER;
    menu_key_codes.keypad_enter = KEY_PAD_ENTER;
    menu_key_codes.esc = KEY_ESC;
    menu_key_codes.cursor_left = KEY_CURSOR_LEFT;
    menu_key_codes.home = KEY_HOME;
    menu_key_codes.end = KEY_END;
    mouse_x = mouse_y = -100;
    type_ahead_owner = NULL;
    type_ahead_text[0] = 0;
    command_line_options.window_width = 640;
    command_line_options.window_height = 480;
    command_line_options.rotate_lineup = 0;
    ui_install_shell_hooks();
    reset_settings();
    menu_page = MENU_MAIN;
    selected_item = 0;
    menu_keys_blocked = 0;
    quit_requested = 0;
}

// One frame of the shell's own key routing: the page is remembered at the frame's start, and
// every key goes through the event handling the main loop runs.
inline void route_frame_keys(const std::vector<uint32_t>& keys) {
    menu_keys_blocked = 0;
    loop_state.remembered_page = menu_page;
    for (uint32_t key : keys) handle_tick_event(key, 1);
}

inline std::string read_file_text(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return "<none>";
    std::string bytes;
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
    fclose(file);
    return bytes;
}

inline void write_file_text(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

// A per-user folder of its own for each test, where "@config" lives.
class UserFolderTest : public ::testing::Test {
  protected:
    std::string base, user;

    void SetUp() override {
        char pattern[] = "/tmp/vt_ui_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        user = base + "/share/Vantrel/";
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(base + "/game");
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
        reset_menus_for_test();
    }
    void TearDown() override {
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
    std::string config_path() const { return user + "config"; }
};
