// Reliable messages both ways against a scripted server: one outgoing message in flight,
// in-order delivery of the server's, loss and duplication, and the file upload on top.
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "net_test_support.h"

namespace {

class NetReliable : public NetClientTest {
  protected:
    void SetUp() override {
        NetClientTest::SetUp();
        connect_and_accept(3, 44);
        server.drain();
    }
    static std::string payload_of(const Bytes& b) {
        return b.size() > 14 ? std::string(b.begin() + 14, b.end()) : std::string();
    }
    void ack(uint32_t sequence) { server.send(PacketWriter(NET_PACKET_ACK).u32(sequence)); }
    // The reliable messages the client sent since the last look.
    std::vector<Bytes> sent_messages() {
        std::vector<Bytes> out;
        for (Bytes& b : server.drain())
            if (!b.empty() && b[0] == NET_PACKET_RELIABLE) out.push_back(b);
        return out;
    }
};

TEST_F(NetReliable, OnlyTheOldestMessageIsOnTheWire) {
    net_queue_reliable(NET_MESSAGE_CHAT, "A", 1);
    net_queue_reliable(NET_MESSAGE_CHAT, "B", 1);
    net_queue_reliable(NET_MESSAGE_CHAT, "C", 1);
    net_update();
    std::vector<Bytes> sent = sent_messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 15u);
    EXPECT_EQ(u32_at(sent[0], 1), 3u);
    EXPECT_EQ(u32_at(sent[0], 5), 44u);
    EXPECT_EQ(u32_at(sent[0], 9), 0u);
    EXPECT_EQ(sent[0][13], NET_MESSAGE_CHAT);
    EXPECT_EQ(payload_of(sent[0]), "A");
    // Not yet due again, and an acknowledgment of another message changes nothing.
    ack(1);
    game_clock_total += 0.25;
    net_update();
    EXPECT_TRUE(sent_messages().empty());
    game_clock_total += 0.3;
    net_update();
    sent = sent_messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(payload_of(sent[0]), "A");
    ack(0);
    net_update();
    sent = sent_messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(u32_at(sent[0], 9), 1u);
    EXPECT_EQ(payload_of(sent[0]), "B");
    ack(1);
    net_update();
    sent = sent_messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(payload_of(sent[0]), "C");
    ack(2);
    net_update();
    game_clock_total += 1.0;
    net_update();
    EXPECT_TRUE(sent_messages().empty());
    EXPECT_EQ(net_client.outgoing, nullptr);
}

TEST_F(NetReliable, ServerMessagesAreDeliveredInOrderOnce) {
    server.send(reliable(0, NET_MESSAGE_CHAT, "first line"));
    server.send(reliable(2, NET_MESSAGE_CHAT, "third line"));
    server.send(reliable(2, NET_MESSAGE_CHAT, "third line"));
    net_update();
    EXPECT_TRUE(printed("first line"));
    EXPECT_FALSE(printed("third line"));
    server.send(reliable(1, NET_MESSAGE_CHAT, "second line"));
    server.send(reliable(0, NET_MESSAGE_CHAT, "first line"));
    net_update();
    std::vector<std::string> shown;
    for (int32_t k = mark; k != console_ring.next_line; k = (k + 1) % CONSOLE_LINES)
        if (std::string(console_ring.lines[k]).find(" line") != std::string::npos)
            shown.push_back(console_ring.lines[k]);
    EXPECT_EQ(shown, (std::vector<std::string>{"first line", "second line", "third line"}));
    // Every copy was acknowledged, in arrival order.
    std::vector<uint32_t> acks;
    for (Bytes& b : server.drain())
        if (b.size() == 13 && b[0] == NET_PACKET_ACK) {
            EXPECT_EQ(u32_at(b, 1), 3u);
            EXPECT_EQ(u32_at(b, 5), 44u);
            acks.push_back(u32_at(b, 9));
        }
    EXPECT_EQ(acks, (std::vector<uint32_t>{0, 2, 2, 1, 0}));
    EXPECT_EQ(net_client.incoming, nullptr);
    EXPECT_EQ(net_client.next_expected_sequence, 3u);
}

// The acknowledgments the client sent since the last look, in order.
std::vector<uint32_t> acks_in(const std::vector<Bytes>& datagrams) {
    std::vector<uint32_t> acks;
    for (const Bytes& b : datagrams)
        if (b.size() == 13 && b[0] == NET_PACKET_ACK) acks.push_back(u32_at(b, 9));
    return acks;
}

// A message longer than a node holds: the expected one is taken as it is and the next follow;
// an early one is not acknowledged, so it is sent again when its turn has come.
TEST_F(NetReliable, AnOversizedMessageNeverHoldsTheLaterOnesBack) {
    server.send(reliable(0, NET_MESSAGE_CHAT, std::string(600, 'x')));
    server.send(reliable(2, NET_MESSAGE_CHAT, std::string(600, 'z')));
    net_update();
    EXPECT_TRUE(printed("xxxx"));
    EXPECT_EQ(acks_in(server.drain()), (std::vector<uint32_t>{0}));
    EXPECT_EQ(net_client.next_expected_sequence, 1u);
    EXPECT_EQ(net_client.incoming, nullptr);
    server.send(reliable(1, NET_MESSAGE_CHAT, "fits"));
    server.send(reliable(2, NET_MESSAGE_CHAT, std::string(600, 'z')));
    server.send(reliable(3, NET_MESSAGE_CHAT, "after"));
    net_update();
    EXPECT_TRUE(printed("fits"));
    EXPECT_TRUE(printed("zzzz"));
    EXPECT_TRUE(printed("after"));
    EXPECT_EQ(acks_in(server.drain()), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(net_client.next_expected_sequence, 4u);
}

// Early messages are kept up to a bound ahead of the expected one; those beyond it are neither
// kept nor acknowledged, so a flood cannot grow the game.
TEST_F(NetReliable, EarlyMessagesAreKeptOnlyWithinTheirWindow) {
    const uint32_t far = NET_EARLY_MESSAGES_MAX + 40;
    std::vector<uint32_t> acks;
    for (uint32_t s = 1; s <= far; s++) {
        server.send(reliable(s, NET_MESSAGE_CHAT, "early " + std::to_string(s)));
        if (s % 32 == 0 || s == far) {
            net_update();
            for (uint32_t a : acks_in(server.drain())) acks.push_back(a);
        }
    }
    int held = 0;
    for (ReliableMessage* m = net_client.incoming; m; m = m->next) held++;
    EXPECT_EQ(held, NET_EARLY_MESSAGES_MAX);
    ASSERT_EQ(acks.size(), (size_t)NET_EARLY_MESSAGES_MAX);
    EXPECT_EQ(acks.back(), (uint32_t)NET_EARLY_MESSAGES_MAX);
    server.send(reliable(0, NET_MESSAGE_CHAT, "opening"));
    net_update();
    EXPECT_EQ(net_client.next_expected_sequence, (uint32_t)NET_EARLY_MESSAGES_MAX + 1);
    EXPECT_EQ(net_client.incoming, nullptr);
    // The ones sent again now follow in order.
    server.send(reliable(NET_EARLY_MESSAGES_MAX + 1, NET_MESSAGE_CHAT, "resent"));
    net_update();
    EXPECT_TRUE(printed("resent"));
    EXPECT_EQ(net_client.next_expected_sequence, (uint32_t)NET_EARLY_MESSAGES_MAX + 2);
}

// A server that loses every other datagram it gets and sends each acknowledgment twice still
// sees every message once and in order.
TEST_F(NetReliable, LossAndDuplicationKeepTheOrder) {
    const int count = 6;
    for (int k = 0; k < count; k++) {
        std::string text = "msg" + std::to_string(k);
        net_queue_reliable(NET_MESSAGE_CHAT, text.data(), (int32_t)text.size());
    }
    std::vector<std::string> delivered;
    uint32_t expected = 0;
    int arrivals = 0;
    for (int round = 0; round < 200 && delivered.size() < (size_t)count; round++) {
        game_clock_total += 0.6;
        net_update();
        for (const Bytes& m : sent_messages()) {
            if (arrivals++ % 2 == 0) continue; // lost on the way
            uint32_t s = u32_at(m, 9);
            if (s == expected) {
                delivered.push_back(payload_of(m));
                expected++;
            }
            ack(s);
            ack(s);
            if (s > 0) ack(s - 1); // a stale one
        }
    }
    std::vector<std::string> want;
    for (int k = 0; k < count; k++) want.push_back("msg" + std::to_string(k));
    EXPECT_EQ(delivered, want);
    net_update();
    EXPECT_EQ(net_client.outgoing, nullptr);
}

TEST_F(NetReliable, ResetForgetsBothLists) {
    net_queue_reliable(NET_MESSAGE_CHAT, "x", 1);
    server.send(reliable(5, NET_MESSAGE_CHAT, "early"));
    net_update();
    ASSERT_NE(net_client.outgoing, nullptr);
    ASSERT_NE(net_client.incoming, nullptr);
    net_reset_client();
    EXPECT_EQ(net_client.outgoing, nullptr);
    EXPECT_EQ(net_client.incoming, nullptr);
    EXPECT_EQ(net_client.next_outgoing_sequence, 0u);
    EXPECT_EQ(net_client.next_expected_sequence, 0u);
}

class NetUpload : public NetReliable {
  protected:
    std::string base;
    void SetUp() override {
        char pattern[] = "/tmp/vt_net_upload_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        std::filesystem::create_directories(base + "/share/Vantrel/outgoing");
        std::filesystem::create_directories(base + "/game");
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
        NetReliable::SetUp();
    }
    void TearDown() override {
        NetReliable::TearDown();
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
};

TEST_F(NetUpload, AFileGoesOutInPartsAQuarterSecondApart) {
    std::string bytes;
    for (int k = 0; k < 600; k++) bytes.push_back((char)(k * 31 + 7));
    FILE* f = fopen((base + "/share/Vantrel/outgoing/lap.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    free_file_index();
    FileStream* file = stream_open("@outgoing/lap.bin", "rb");
    ASSERT_NE(file, nullptr);
    net_upload_begin(file, "namefile lap.bin");
    ASSERT_TRUE(net_upload_open());
    // Nothing goes before the server is ready.
    net_update();
    EXPECT_TRUE(sent_messages().empty());
    server.send(reliable(0, NET_MESSAGE_COMMAND, "sendready"));
    net_update();
    struct Sent {
        double at;
        std::string payload;
    };
    std::vector<Sent> parts;
    for (int step = 0; step < 40 && (parts.empty() || parts.back().payload[0] != 'n'); step++) {
        net_update();
        for (const Bytes& m : sent_messages()) {
            EXPECT_EQ(m[13], NET_MESSAGE_COMMAND);
            parts.push_back({game_clock_total, payload_of(m)});
            ack(u32_at(m, 9));
        }
        game_clock_total += 0.125;
    }
    ASSERT_EQ(parts.size(), 4u);
    std::string joined;
    const size_t sizes[3] = {256, 256, 88};
    for (int k = 0; k < 3; k++) {
        ASSERT_EQ(parts[k].payload.substr(0, 10), "sendpart -") << k;
        EXPECT_EQ(parts[k].payload.size(), 10 + sizes[k]) << k;
        joined += parts[k].payload.substr(10);
    }
    EXPECT_EQ(joined, bytes);
    EXPECT_EQ(parts[3].payload, "namefile lap.bin");
    for (int k = 1; k < 4; k++) EXPECT_DOUBLE_EQ(parts[k].at - parts[k - 1].at, 0.25) << k;
    EXPECT_FALSE(net_upload_open());
    // The permission was for this file: the next one waits for the server again.
    EXPECT_EQ(net_client.upload_allowed, 0);
}

} // namespace
