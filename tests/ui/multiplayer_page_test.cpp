// The multiplayer page's keys: the server history, connecting and leaving, the restart request.
#include <string.h>

#include "tests/net/net_test_support.h"
#include "ui/ui_test_support.h"

namespace {

// Writes the menu globals directly, sends one key through handle_menu_key, then reads the page,
// field, history and client state back. MultiplayerPage runs on a reset client; NetMultiplayerPage
// adds the test server of NetClientTest, so its tests can also check what the client sent. Field,
// history, cursor and connection are globals shared by the tests, which is why both fixtures reset
// them before each one. Item 1 connects or disconnects depending on the client's state, so a test
// that wants a second connect resets the client first.
enum : uint32_t { KEY_PAGE_UP = 0x1149, KEY_PAGE_DOWN = 0x1151 };

void reset_page() {
    reset_menus_for_test();
    menu_key_codes.page_up = KEY_PAGE_UP;
    menu_key_codes.page_down = KEY_PAGE_DOWN;
    memset(server_history, 0, sizeof server_history);
    // -1 stands for outside the history; 0 is the newest entry.
    server_history_cursor = -1;
    menu_page = MENU_MULTIPLAYER;
    selected_item = 0;
}

// Presses the page's item (the selection moved there by "down").
void press(int32_t item) {
    menu_page = MENU_MULTIPLAYER;
    selected_item = item;
    handle_menu_key(KEY_ENTER);
}

// Leaves the caret behind the last character, so that a typed letter is appended and a backspace
// takes the last one.
void type_server(const char* text) {
    ui_text_field_set(&server_field, text);
    server_field.caret = (int32_t)strlen(text);
}

class MultiplayerPage : public ::testing::Test {
  protected:
    void SetUp() override {
        net_reset_client();
        reset_page();
    }
    void TearDown() override {
        net_reset_client();
        reset_settings();
    }
    // Selects the address field again before each key, so a step does not depend on where the
    // previous key left the selection.
    void key(uint32_t k) {
        menu_page = MENU_MULTIPLAYER;
        selected_item = 3;
        handle_menu_key(k);
    }
    void set_history(std::initializer_list<const char*> entries) {
        // Clearing first leaves an empty string behind the last given entry, which is where the
        // walk back ends.
        memset(server_history, 0, sizeof server_history);
        int i = 0;
        for (const char* e : entries) snprintf(server_history[i++], SERVER_HISTORY_BYTES, "%s", e);
    }
};

TEST_F(MultiplayerPage, ConnectSetsTheAddressAndRemembersItOnce) {
    type_server("race.example:19801");
    press(1);
    EXPECT_EQ(menu_page, MENU_CLOSED);
    EXPECT_EQ(selected_item, 0);
    EXPECT_TRUE(net_is_connecting());
    EXPECT_STREQ(server_history[0], "race.example:19801");
    net_reset_client();
    press(1);
    EXPECT_STREQ(server_history[0], "race.example:19801");
    EXPECT_STREQ(server_history[1], "");
    // An empty field connects to nothing new in the history.
    type_server("");
    net_reset_client();
    press(1);
    EXPECT_STREQ(server_history[0], "race.example:19801");
}

TEST_F(MultiplayerPage, HistoryDropsItsOldestEntry) {
    // Seventeen different hosts go in at the front, one more than the sixteen entries kept, so
    // host0 falls out: slot 0 holds host16 and slot 15 holds 16 - 15, host1.
    for (int k = 0; k < 17; k++) {
        std::string a = "host" + std::to_string(k);
        type_server(a.c_str());
        net_reset_client();
        press(1);
    }
    EXPECT_STREQ(server_history[0], "host16");
    EXPECT_STREQ(server_history[15], "host1");
}

TEST_F(MultiplayerPage, PageKeysWalkTheHistory) {
    set_history({"newest", "middle", "oldest"});
    type_server("newest");
    struct Step {
        uint32_t key;
        int32_t cursor;
        const char* text;
    };
    // Each row starts from the state the row before it left, so the order matters.
    const Step steps[] = {
        {KEY_PAGE_UP, 1, "middle"}, // entry 0 equals the field: skipped
        {KEY_PAGE_UP, 2, "oldest"},    {KEY_PAGE_UP, 2, "oldest"}, // the last one stays
        {KEY_PAGE_DOWN, 1, "middle"},  {KEY_PAGE_DOWN, 0, "newest"},
        {KEY_PAGE_DOWN, -1, "newest"}, // out of the history, the text kept
        {KEY_PAGE_DOWN, -1, "newest"},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(server_history_cursor, s.cursor);
        EXPECT_STREQ(server_field.text, s.text);
        EXPECT_LE(server_field.caret, (int32_t)strlen(server_field.text));
    }
    // With other text in the field, entry 0 is the first step back.
    type_server("typed");
    server_history_cursor = -1;
    // Here nothing is skipped: entry 0 differs from the typed text, so the cursor goes from -1 to
    // 0 rather than to 1.
    key(KEY_PAGE_UP);
    EXPECT_EQ(server_history_cursor, 0);
    EXPECT_STREQ(server_field.text, "newest");
}

TEST_F(MultiplayerPage, ConnectWithAnEmptyFieldSaysSoAndStays) {
    EXPECT_STREQ(server_field.text, ""); // no public server to offer
    int32_t mark = console_ring.next_line;
    press(1);
    EXPECT_TRUE(console_since(mark, "No server address"));
    EXPECT_FALSE(net_is_connecting());
    EXPECT_EQ(menu_page, MENU_MULTIPLAYER);
    EXPECT_STREQ(server_history[0], "");
}

TEST_F(MultiplayerPage, OtherKeysEditTheField) {
    type_server("abc");
    key('d');
    EXPECT_STREQ(server_field.text, "abcd");
    key(8);
    EXPECT_STREQ(server_field.text, "abc");
}

TEST_F(MultiplayerPage, RestartRequestOfflineOnlyClosesTheMenu) {
    int32_t mark = console_ring.next_line;
    press(2);
    EXPECT_EQ(menu_page, MENU_CLOSED);
    EXPECT_EQ(selected_item, 0);
    EXPECT_FALSE(console_since(mark, "Requesting restart"));
    press(0);
    EXPECT_EQ(menu_page, MENU_MAIN);
}

class NetMultiplayerPage : public NetClientTest {
  protected:
    void SetUp() override {
        NetClientTest::SetUp();
        reset_page();
    }
    void TearDown() override {
        NetClientTest::TearDown();
        reset_settings();
    }
};

TEST_F(NetMultiplayerPage, DisconnectWhileContactingDropsAtOnce) {
    type_server(server.address().c_str());
    press(1);
    net_update();
    ASSERT_TRUE(net_is_online());
    // One packet has gone out but no acceptance has come back, so the press below drops the
    // connection without a leaving phase.
    ASSERT_EQ(server.receive().size(), 21u);
    press(1);
    EXPECT_TRUE(printed("Disconnected"));
    EXPECT_FALSE(net_is_online());
    EXPECT_FALSE(net_is_connecting());
    EXPECT_EQ(menu_page, MENU_MULTIPLAYER);
}

TEST_F(NetMultiplayerPage, DisconnectWhenAcceptedStartsLeaving) {
    connect_and_accept();
    server.drain();
    press(1);
    // An accepted client stays online in the leaving state; the disconnect packet goes out from
    // net_update once the clock has moved on.
    EXPECT_TRUE(net_is_online());
    EXPECT_EQ(net_client.state, NET_STATE_LEAVING);
    game_clock_total += 1.0;
    net_update();
    EXPECT_EQ(server.receive_type(NET_PACKET_DISCONNECT).size(), 9u);
    // Not racing: the restart request sends nothing.
    press(2);
    EXPECT_FALSE(server.pending());
}

} // namespace
