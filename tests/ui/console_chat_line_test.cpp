// The console page's keys: sending a line, the history that up and down bring back, the
// editing of the line, the scrolling of the messages, and Esc and Enter on the page.
#include "console_test_support.h"

namespace {

void type_text(const char* text) {
    // The cast keeps characters above 127 from turning into negative key codes where char is
    // signed.
    for (const char* c = text; *c; c++) handle_chat_line_key((uint8_t)*c);
}

void send_line(const char* text) {
    type_text(text);
    handle_chat_line_key(KEY_ENTER);
}

std::string field_text() {
    return chat_line_field.text;
}

TEST_F(ConsoleTest, UpAndDownBrowseTheSentLines) {
    send_line("/fov 80");
    send_line("/fov 90");
    EXPECT_EQ(field_text(), "");
    // The unfinished line is set aside when browsing starts and comes back at the newest end of
    // the history.
    type_text("/fo");
    handle_chat_line_key(KEY_UP);
    EXPECT_EQ(field_text(), "/fov 90");
    // The caret goes to the end of the recalled line, 7 being the length of "/fov 90".
    EXPECT_EQ(chat_line_field.caret, 7);
    handle_chat_line_key(KEY_UP);
    EXPECT_EQ(field_text(), "/fov 80");
    // Up on the oldest line does nothing, so the two downs that follow lead through "/fov 90" back
    // to the unfinished line.
    handle_chat_line_key(KEY_UP);
    EXPECT_EQ(field_text(), "/fov 80");
    handle_chat_line_key(KEY_DOWN);
    handle_chat_line_key(KEY_DOWN);
    EXPECT_EQ(field_text(), "/fo");
    handle_chat_line_key(KEY_DOWN);
    EXPECT_EQ(field_text(), "/fo");
}

TEST_F(ConsoleTest, EditsOfARecalledLineStayWhileBrowsing) {
    send_line("/fov 80");
    handle_chat_line_key(KEY_UP);
    // Backspace leaves "/fov 8" and the 5 makes it "/fov 85". Going down and up again must show
    // this edit, not the text first sent.
    handle_chat_line_key(8); // backspace
    type_text("5");
    handle_chat_line_key(KEY_DOWN);
    handle_chat_line_key(KEY_UP);
    EXPECT_EQ(field_text(), "/fov 85");
    handle_chat_line_key(KEY_ENTER);
    EXPECT_EQ(fov_number.value, 85);
    EXPECT_EQ(std::string(chat_history.entries[1]), "/fov 85");
}

TEST_F(ConsoleTest, HistoryKeepsTheLast99SentLines) {
    // This sends 101 lines, "/fov 20" to "/fov 120". Entry 0 is the line being typed, which leaves
    // 99 of the 100 entries for sent ones. The oldest kept is 120 - 98 = 22, so 20 and 21 have
    // dropped out.
    for (int i = 0; i <= 100; i++) send_line(("/fov " + std::to_string(20 + i)).c_str());
    EXPECT_EQ(chat_history.count, 100);
    EXPECT_EQ(std::string(chat_history.entries[0]), "");
    EXPECT_EQ(std::string(chat_history.entries[1]), "/fov 120");
    EXPECT_EQ(std::string(chat_history.entries[99]), "/fov 22");
    for (int i = 0; i < 150; i++) handle_chat_line_key(KEY_UP);
    EXPECT_EQ(field_text(), "/fov 22");
}

TEST_F(ConsoleTest, ARefusedLineStaysInTheFieldAndOutOfTheHistory) {
    send_line("/nosuchcommand");
    EXPECT_EQ(field_text(), "/nosuchcommand");
    // The count of 1 is the entry for the line being typed; a refused line adds none.
    EXPECT_EQ(chat_history.count, 1);
    game_clock_total = 101.0; // chat within 2 s of the last accepted one
    last_chat_time = 100.0;
    // The refused command is still in the field, so text and caret are reset together before the
    // next line is typed.
    chat_line_field.text[0] = 0;
    chat_line_field.caret = 0;
    send_line("hi");
    EXPECT_EQ(field_text(), "hi");
    EXPECT_EQ(printed_lines().back(), "No one likes a spammer");
    EXPECT_EQ(chat_history.count, 1);
}

TEST_F(ConsoleTest, OtherKeysEditTheLine) {
    type_text("hello");
    handle_chat_line_key(KEY_LEFT);
    handle_chat_line_key(KEY_LEFT);
    type_text("X");
    EXPECT_EQ(field_text(), "helXlo");
    handle_chat_line_key(8);
    EXPECT_EQ(field_text(), "hello");
    handle_chat_line_key(KEY_RIGHT);
    handle_chat_line_key(KEY_RIGHT);
    // Only two characters lie right of the caret, so the third press has to stop at the end of the
    // line.
    handle_chat_line_key(KEY_RIGHT);
    type_text("!");
    EXPECT_EQ(field_text(), "hello!");
    // The field takes 113 more characters after "hello!" and ignores the rest, which stops it at
    // 119.
    for (int i = 0; i < 200; i++) handle_chat_line_key('z');
    EXPECT_EQ(field_text().size(), 119u);
}

TEST_F(ConsoleTest, PageKeysScrollWithinTheRing) {
    console_ring.next_line = 123;
    // Row 49 shows the line before next_line, and row 0 lies 49 lines further back: 122 - 49 = 73.
    EXPECT_EQ(console_row_line(49), 122); // newest at the bottom
    EXPECT_EQ(console_row_line(0), 73);
    for (int i = 0; i < 2000; i++) handle_chat_line_key(menu_key_codes.page_up);
    // Scrolling stops at 950, which is the 1000 lines of the ring less the 50 rows shown. Row 0 is
    // then 73 - 950 = -877, which wraps to 123.
    EXPECT_EQ(console_scroll, 950);
    EXPECT_EQ(console_row_line(0), 123); // the oldest line of the ring
    EXPECT_EQ(console_row_line(49), 172);
    handle_chat_line_key(menu_key_codes.page_down);
    EXPECT_EQ(console_scroll, 949);
    for (int i = 0; i < 2000; i++) handle_chat_line_key(menu_key_codes.page_down);
    EXPECT_EQ(console_scroll, 0);
    // With few lines written, the rows wrap even without scrolling: 9 - 49 = -40 becomes 960.
    console_ring.next_line = 10;
    EXPECT_EQ(console_row_line(0), 960);
}

TEST_F(ConsoleTest, EnterRunsTheLineAndEscClosesThePage) {
    open_menu_page(MENU_CONSOLE);
    for (const char* c = "/fov 60"; *c; c++) handle_menu_key((uint8_t)*c);
    handle_menu_key(KEY_PAD_ENTER);
    EXPECT_EQ(fov_number.value, 60);
    EXPECT_EQ(menu_page, MENU_CONSOLE);
    type_text("unsent");
    route_frame_keys({KEY_ESC});
    EXPECT_EQ(menu_page, MENU_CLOSED);
    // Esc closes the page but keeps the unsent text in the field. The history count of 2 is that
    // line's entry plus the one command sent.
    EXPECT_EQ(field_text(), "unsent");
    EXPECT_EQ(chat_history.count, 2);
}

} // namespace
