// The server's command texts and chat lines, as delivered reliable messages.
#include <stdio.h>
#include <string.h>

#include <filesystem>

#include "net_test_support.h"

namespace {

// Feeds hand-built packets straight to the client's reliable-message handler, without a socket,
// and checks what the command and chat texts change. deliver() builds each packet from a type, a
// 32-bit zero, a subtype byte and the text. The results land in global state: the crash delay
// table, the arcade flag, the upload permission, the off-course rules and the console. SetUp and
// TearDown therefore both reset the client and clear the delay table, so no test depends on an
// earlier one. SetUp also notes the console's next line, which tests pass to console_since when
// they look for printed text.
class ServerCommands : public ::testing::Test {
  protected:
    int32_t mark = 0;
    void SetUp() override {
        net_reset_client();
        memset(crash_delay_table, 0, sizeof crash_delay_table);
        mark = console_ring.next_line;
    }
    void TearDown() override {
        net_reset_client();
        // A failed ASSERT leaves the test body at once, but TearDown still runs, so an upload left
        // open is ended here.
        net_stop_upload();
        net_client.upload_allowed = 0;
        memset(crash_delay_table, 0, sizeof crash_delay_table);
    }
    static void deliver(uint8_t subtype, const std::string& payload) {
        PacketWriter w(NET_PACKET_RELIABLE);
        // The subtype is the sixth byte, after the packet type and four bytes of zero; the
        // five-byte stub in the last test stops just short of it.
        w.u32(0).u8(subtype).text(payload);
        net_handle_reliable_message(w.bytes.data(), (int32_t)w.bytes.size());
    }
};

TEST_F(ServerCommands, KnockoutFillsTheCrashDelays) {
    struct Case {
        const char* text;
        int32_t first;
        int32_t rest;
    };
    // The first number goes to entry 0 and the second to entries 1 to 15, each held within 0 to
    // 460800: -5 becomes 0 and 999999 becomes 460800. A single number serves all 16 entries. If
    // the first word is missing or no number, everything becomes 0, even when a good second number
    // follows, as in "x 5".
    const Case cases[] = {
        {"knockout 10 20", 10, 20},    {"knockout -5 999999", 0, 460800},
        {"  knockout\t300", 300, 300}, {"knockout", 0, 0},
        {"knockout x 5", 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so an entry that the command skips fails the check.
        for (int k = 0; k < 16; k++) crash_delay_table[k] = -1;
        deliver(NET_MESSAGE_COMMAND, c.text);
        EXPECT_EQ(crash_delay_table[0], c.first) << c.text;
        for (int k = 1; k < 16; k++) EXPECT_EQ(crash_delay_table[k], c.rest) << c.text << " " << k;
    }
    crash_delay_table[0] = 7;
    // A longer word that merely starts with the command must not match. The 7 would turn into 5 or
    // 0 if it did.
    deliver(NET_MESSAGE_COMMAND, "knockoutx 5");
    EXPECT_EQ(crash_delay_table[0], 7);
}

TEST_F(ServerCommands, WordsMatchWholeOrAfterWhiteSpace) {
    struct Case {
        const char* text;
        int32_t no_arcade;
        int32_t upload_allowed;
    };
    // These two words count only as the whole text: a space before or after, or a further word,
    // makes them miss. The rows with 0, 0 must leave both flags alone.
    const Case cases[] = {
        {"no_arcade", 1, 0},  {"no_arcade ", 0, 0},    {"no_arcadex", 0, 0},   {"sendready", 0, 1},
        {" sendready", 0, 0}, {"sendready now", 0, 0}, {"  senddenied", 0, 0}, {"hello", 0, 0},
    };
    for (const Case& c : cases) {
        // Both flags are cleared for each row, or a match in one row would still show in the next.
        no_arcade_flag = 0;
        net_client.upload_allowed = 0;
        deliver(NET_MESSAGE_COMMAND, c.text);
        EXPECT_EQ(no_arcade_flag, c.no_arcade) << c.text;
        EXPECT_EQ(net_client.upload_allowed, c.upload_allowed) << c.text;
    }
}

TEST_F(ServerCommands, SendDeniedEndsTheUpload) {
    char path[] = "/tmp/vt_net_upload_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Only the name is needed; stream_open opens the file again by its path.
    close(fd);
    FileStream* file = stream_open(path, "rb");
    ASSERT_NE(file, nullptr);
    // Permission is set first so that the 0 checked below can only come from net_upload_begin.
    net_client.upload_allowed = 1;
    net_upload_begin(file, "namefile thing");
    EXPECT_EQ(net_client.upload_allowed, 0); // a new file waits for its own answer
    net_client.upload_allowed = 1;
    // Unlike sendready, this command is found with spaces on both sides. Permission was set to 1
    // just before, so the 0 below is the denial's doing.
    deliver(NET_MESSAGE_COMMAND, "  senddenied  ");
    EXPECT_TRUE(console_since(mark, "Send file denied"));
    EXPECT_EQ(net_client.upload_allowed, 0);
    EXPECT_FALSE(net_upload_open());
    EXPECT_STREQ(net_client.upload_final_text, "");
    unlink(path);
}

TEST_F(ServerCommands, OffCourseRulesTakeRealNumbersOnly) {
    deliver(NET_MESSAGE_COMMAND, "off_course_bias 3.5");
    deliver(NET_MESSAGE_COMMAND, "off_course_scale 2.25");
    // 3.5 and 2.25 have exact binary forms, so the floats can be compared for equality.
    EXPECT_EQ(net_off_course_bias(), 3.5f);
    EXPECT_EQ(net_off_course_scale(), 2.25f);
    // Not-a-number, infinity and a missing number all leave the rule as it was. The values set
    // above differ from the defaults 10 and 1.5, so a fall back to a default would also be
    // noticed.
    deliver(NET_MESSAGE_COMMAND, "off_course_bias nan");
    deliver(NET_MESSAGE_COMMAND, "off_course_scale inf");
    deliver(NET_MESSAGE_COMMAND, "off_course_scale");
    EXPECT_EQ(net_off_course_bias(), 3.5f);
    EXPECT_EQ(net_off_course_scale(), 2.25f);
    // A time and a factor below 0 have no meaning: refused, and said so.
    deliver(NET_MESSAGE_COMMAND, "off_course_bias -4");
    deliver(NET_MESSAGE_COMMAND, "off_course_scale -0.5");
    EXPECT_EQ(net_off_course_bias(), 3.5f);
    EXPECT_EQ(net_off_course_scale(), 2.25f);
    EXPECT_TRUE(console_since(mark, "Server rule 'off_course_bias -4' ignored: below 0"));
    EXPECT_TRUE(console_since(mark, "Server rule 'off_course_scale -0.5' ignored: below 0"));
    // Zero is the lowest value accepted; only numbers below it are refused.
    deliver(NET_MESSAGE_COMMAND, "off_course_bias 0");
    EXPECT_EQ(net_off_course_bias(), 0.0f);
    // The reset brings back the offline rules: no knockout delays, no upload permission.
    no_arcade_flag = 1;
    // 460800 is the upper limit and passes unchanged. As a single number it also reaches the last
    // entry, which is the one checked.
    deliver(NET_MESSAGE_COMMAND, "knockout 460800");
    deliver(NET_MESSAGE_COMMAND, "sendready");
    ASSERT_EQ(crash_delay_table[15], 460800);
    ASSERT_EQ(net_client.upload_allowed, 1);
    // Each value checked below has been moved off its default first, so the reset has to restore
    // every one of them; the bias, for instance, goes from 0 back to 10.
    net_reset_client();
    EXPECT_EQ(net_off_course_bias(), 10.0f);
    EXPECT_EQ(net_off_course_scale(), 1.5f);
    EXPECT_EQ(no_arcade_flag, 0);
    for (int k = 0; k < 16; k++) EXPECT_EQ(crash_delay_table[k], 0) << k;
    EXPECT_EQ(net_client.upload_allowed, 0);
}

TEST_F(ServerCommands, ChatIsPrintedAndOtherSubtypesIgnored) {
    deliver(NET_MESSAGE_CHAT, "rider 7: nice holeshot");
    EXPECT_TRUE(console_since(mark, "rider 7: nice holeshot"));
    // Taken after the chat line is printed, so that any later line moves the counter past it.
    int32_t before = console_ring.next_line;
    // Both payloads would set entry 0 to 5 if they were run as commands, while SetUp left it at 0.
    deliver(77, "knockout 5");
    deliver(NET_MESSAGE_DESCRIPTION, "knockout 5");
    EXPECT_EQ(console_ring.next_line, before);
    EXPECT_EQ(crash_delay_table[0], 0);
    // Too short to hold a subtype: nothing happens.
    uint8_t stub[5] = {NET_PACKET_RELIABLE, 0, 0, 0, 0};
    net_handle_reliable_message(stub, 5);
    EXPECT_EQ(console_ring.next_line, before);
}

} // namespace
