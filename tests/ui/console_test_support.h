// What the console tests share: the messages printed since a mark, a recorder in place of the
// race server's reliable queue, and the console's own state as at start.
#pragma once

#include <string>
#include <vector>

#include "net/net.h"
#include "race/race.h"
#include "render/render.h"
#include "ui_test_support.h"

struct QueuedMessage {
    int32_t subtype;
    std::string payload;
};
inline std::vector<QueuedMessage> queued_messages;
inline int test_server_online;

inline int test_is_online(void) {
    return test_server_online;
}
inline void test_queue_reliable(uint8_t subtype, const void* payload, int32_t length) {
    queued_messages.push_back({subtype, std::string((const char*)payload, (size_t)length)});
}

// The lines printed since the last mark_console(), oldest first.
inline int32_t console_mark;
inline void mark_console() {
    console_mark = console_ring.next_line;
}
inline std::vector<std::string> printed_lines() {
    std::vector<std::string> lines;
    for (int32_t i = console_mark; i != console_ring.next_line; i = (i + 1) % CONSOLE_LINES)
        lines.push_back(console_ring.lines[i]);
    return lines;
}
inline std::string printed_text() {
    std::string all;
    for (const std::string& line : printed_lines()) all += (all.empty() ? "" : "|") + line;
    return all;
}

// Settings at their defaults, no rider followed, no keyframes, chat allowed, the server a
// recorder that is offline.
inline void reset_console_for_test() {
    reset_menus_for_test();
    menu_key_codes.page_up = 0x1149;
    menu_key_codes.page_down = 0x1151;
    reset_chat_line();
    console_net = {test_is_online, test_queue_reliable};
    test_server_online = 0;
    queued_messages.clear();
    last_chat_time = 0.0;
    game_clock_total = 100.0;
    followed_slot = NO_RIDER_SLOT;
    camera_keyframes.count = 0;
    keycam_mode = 0;
    telemetry_on = 0;
    track_reload_requested = 0;
    race_state.current_tick = 0;
    time_trial_mode = 0;
    net_upload_close();
    mark_console();
}

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_console_for_test(); }
};

class ConsoleFilesTest : public UserFolderTest {
  protected:
    void SetUp() override {
        UserFolderTest::SetUp();
        reset_console_for_test();
    }
    void TearDown() override {
        net_upload_close();
        UserFolderTest::TearDown();
    }
};
