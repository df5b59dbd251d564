// A scripted race server for the client tests: its own UDP socket on 127.0.0.1, driven from the
// test's thread, with a little writer for its datagrams and readers for the client's. Loopback
// delivery is immediate, so a datagram sent before a pump call is there for it.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/net_internal.h"
#include "race/race.h"

typedef std::vector<uint8_t> Bytes;

// A datagram built field by field, little-endian.
struct PacketWriter {
    Bytes bytes;
    explicit PacketWriter(uint8_t type) { bytes.push_back(type); }
    PacketWriter& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    PacketWriter& u16(uint32_t v) {
        for (int k = 0; k < 2; k++) bytes.push_back((uint8_t)(v >> (8 * k)));
        return *this;
    }
    PacketWriter& u32(uint32_t v) {
        for (int k = 0; k < 4; k++) bytes.push_back((uint8_t)(v >> (8 * k)));
        return *this;
    }
    PacketWriter& raw(const void* data, size_t n) {
        const uint8_t* p = (const uint8_t*)data;
        bytes.insert(bytes.end(), p, p + n);
        return *this;
    }
    PacketWriter& text(const std::string& s) { return raw(s.data(), s.size()); }
    PacketWriter& zeros(size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
};

inline uint32_t u32_at(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? net_get_u32(b.data() + at) : 0xdeadbeefu;
}

class TestServer {
  public:
    int fd = -1;
    uint16_t port = 0;
    sockaddr_in client = {};
    bool knows_client = false;

    void open() {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ASSERT_EQ(bind(fd, (sockaddr*)&a, sizeof a), 0);
        socklen_t n = sizeof a;
        ASSERT_EQ(getsockname(fd, (sockaddr*)&a, &n), 0);
        port = ntohs(a.sin_port);
    }
    void close_socket() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }

    // The next datagram from the client; empty when none is waiting.
    Bytes receive() {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return Bytes();
        uint8_t buffer[2048];
        sockaddr_in from = {};
        socklen_t n = sizeof from;
        ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, (sockaddr*)&from, &n);
        if (got < 0) return Bytes();
        client = from;
        knows_client = true;
        return Bytes(buffer, buffer + got);
    }
    // The next datagram of a type, skipping others; empty when none came.
    Bytes receive_type(uint8_t type) {
        for (;;) {
            Bytes b = receive();
            if (b.empty() || b[0] == type) return b;
        }
    }
    bool pending() {
        pollfd p = {fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    // Every waiting datagram, in order.
    std::vector<Bytes> drain() {
        std::vector<Bytes> all;
        while (pending()) all.push_back(receive());
        return all;
    }
    void send(const Bytes& b) {
        ASSERT_TRUE(knows_client);
        ASSERT_EQ(sendto(fd, b.data(), b.size(), 0, (sockaddr*)&client, sizeof client),
                  (ssize_t)b.size());
    }
    void send(const PacketWriter& w) { send(w.bytes); }
};

// The console lines printed since mark.
inline bool console_since(int32_t mark, const std::string& text) {
    for (int32_t k = mark; k != console_ring.next_line; k = (k + 1) % CONSOLE_LINES)
        if (std::string(console_ring.lines[k]).find(text) != std::string::npos) return true;
    return false;
}

// A client with its connection forgotten, accepted shape files and a clock well past zero.
class NetClientTest : public ::testing::Test {
  protected:
    TestServer server;
    int32_t mark = 0;

    void SetUp() override {
        net_reset_client();
        net_stop_upload();
        net_client.upload_allowed = 0;
        shape_files_match = 1;
        command_line_options_reset();
        game_clock_total = 100.0;
        server.open();
        mark = console_ring.next_line;
    }
    void TearDown() override {
        net_reset_client();
        net_stop_upload();
        server.close_socket();
    }
    bool printed(const std::string& text) { return console_since(mark, text); }

  public:
    static void command_line_options_reset() {
        command_line_options.fake_lag = 0.0;
        command_line_options.fake_loss = 0;
        command_line_options.password = NULL;
        command_line_options.server_address = NULL;
    }

  protected:
    // Connects and answers the connect packet: own slot, client id and protocol version.
    void connect_and_accept(uint32_t slot = 3, uint32_t id = 0x01020304, uint32_t version = 6) {
        net_connect_to(server.address().c_str());
        net_update();
        Bytes connect = server.receive();
        ASSERT_EQ(connect.size(), 21u);
        ASSERT_EQ(connect[0], NET_PACKET_CONNECT);
        server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(slot).u32(id).u32(version));
        net_update();
    }
    // A reliable message of the server.
    static PacketWriter reliable(uint32_t sequence, uint8_t subtype, const std::string& payload) {
        PacketWriter w(NET_PACKET_RELIABLE);
        w.u32(sequence).u8(subtype).text(payload);
        return w;
    }
};
