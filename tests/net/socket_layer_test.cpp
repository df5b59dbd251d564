// The socket layer: resolution of "host[:port]", datagrams both ways on loopback, and the
// Winsock names of failures.
#include <errno.h>

#include "net_test_support.h"

namespace {

// Tests UDP sockets, address lookup and the turning of errno values into Winsock names, with
// traffic kept on loopback. Sending and receiving return -1 when nothing was transferred, and
// net_last_error then tells a real failure, which has a text, from an idle socket, which has none.
// That text is shared state: a later socket call clears it, so it has to be read right after the
// call it belongs to. Ports are stored in network byte order and are converted before they are
// compared.
uint16_t port_of(const NetAddress& a) {
    return ntohs(a.address.in.sin_port);
}

TEST(NetSocket, ResolveSplitsThePortAtTheLastColon) {
    struct Case {
        const char* text;
        int resolved;
        uint16_t port;
    };
    const Case cases[] = {
        {"127.0.0.1:19801", 1, 19801},
        {"127.0.0.1", 1, 19800},
        {"localhost", 1, 19800},
        // Letters after the colon are part of the host name, which then does not resolve.
        {"127.0.0.1:abc", 0, 0},
        // A port no datagram can carry.
        {"127.0.0.1:70000", 0, 0},
        {"127.0.0.1:0", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        NetAddress a;
        // 19800 is the default port, used when the text has none; a port in the text, such as
        // 19801, replaces it.
        EXPECT_EQ(net_resolve(&a, c.text, 19800), c.resolved) << c.text;
        // The length is checked before failed rows are skipped: it is 16, the size of an IPv4
        // socket address, even when the lookup fails.
        EXPECT_EQ(a.length, 16) << c.text;
        if (!c.resolved) continue;
        EXPECT_EQ(port_of(a), c.port) << c.text;
        EXPECT_EQ(a.address.in.sin_family, AF_INET) << c.text;
        EXPECT_EQ(ntohl(a.address.in.sin_addr.s_addr), 0x7f000001u) << c.text;
    }
}

TEST(NetSocket, IdleReceiveIsNoError) {
    int s = net_open_udp();
    ASSERT_GE(s, 0);
    uint8_t buffer[64];
    NetAddress from;
    // The socket does not block: with nothing waiting, the call returns at once with -1 and no
    // error text.
    EXPECT_EQ(net_receive(s, buffer, sizeof buffer, &from), -1);
    EXPECT_EQ(net_last_error(), nullptr);
    net_close(s);
}

TEST(NetSocket, DatagramsArriveWholeWithTheirSender) {
    TestServer server;
    server.open();
    NetAddress to;
    ASSERT_TRUE(net_resolve(&to, server.address().c_str(), 19800));
    int s = net_open_udp();
    ASSERT_GE(s, 0);
    ASSERT_EQ(net_send(s, "hello", 5, &to), 5);
    Bytes got = server.receive();
    EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
    server.send(Bytes{1, 2, 3});
    uint8_t buffer[64];
    NetAddress from;
    ASSERT_EQ(net_receive(s, buffer, sizeof buffer, &from), 3);
    EXPECT_EQ(buffer[2], 3);
    // The sender of the reply must equal the address the greeting went to. The port is part of the
    // comparison, as the port one higher shows below.
    EXPECT_TRUE(net_same_address(&from, &to));
    to.address.in.sin_port = htons((uint16_t)(server.port + 1));
    EXPECT_FALSE(net_same_address(&from, &to));
    net_close(s);
    server.close_socket();
}

TEST(NetSocket, AFailedSendNamesItsError) {
    NetAddress to;
    ASSERT_TRUE(net_resolve(&to, "127.0.0.1:19801", 19800));
    int s = net_open_udp();
    ASSERT_GE(s, 0);
    static uint8_t huge[70000];
    // An IPv4 datagram carries at most 65507 bytes, so 70000 are refused on this machine and no
    // server needs to listen.
    EXPECT_EQ(net_send(s, huge, sizeof huge, &to), -1);
    ASSERT_NE(net_last_error(), nullptr);
    EXPECT_STREQ(net_last_error(), "WSAEMSGSIZE");
    // The next call starts without the old text.
    uint8_t buffer[16];
    NetAddress from;
    // Nothing was sent to this socket, so this call also returns without data, but that is no
    // error and the old text must be gone.
    net_receive(s, buffer, sizeof buffer, &from);
    EXPECT_EQ(net_last_error(), nullptr);
    net_close(s);
}

TEST(NetErrorNames, WinsockCodesByName) {
    struct Case {
        int32_t code;
        const char* name; // NULL: no error text
    };
    // 10004 and 10035 stand for an interrupted and a would-block call, which are not reported as
    // errors. Codes without a name, such as 10072 between known ones or 10200 beyond them, come
    // out as their decimal digits.
    const Case cases[] = {
        {6, "WSA_INVALID_HANDLE"},
        {10004, NULL},
        {10035, NULL},
        {10036, "WSAEINPROGRESS"},
        {10051, "WSAENETUNREACH"},
        {10071, "WSAEREMOTE"},
        {10093, "WSANOTINITIALISED"},
        {10101, "WSAEDISCON"},
        {10112, "WSAEREFUSED"},
        {11001, "WSAHOST_NOT_FOUND"},
        {11031, "WSA_QOS_RESERVED_PETYPE"},
        {10200, "10200"},
        {10072, "10072"},
        {10113, "10113"},
    };
    for (const Case& c : cases) {
        const char* name = net_error_name(c.code);
        if (!c.name)
            EXPECT_EQ(name, nullptr) << c.code;
        else
            EXPECT_STREQ(name, c.name) << c.code;
    }
}

TEST(NetErrorNames, PosixErrorsTakeTheirWinsockCode) {
    EXPECT_EQ(net_winsock_code(ENETUNREACH), 10051);
    EXPECT_EQ(net_winsock_code(EWOULDBLOCK), 10035);
    EXPECT_EQ(net_winsock_code(EINTR), 10004);
    EXPECT_EQ(net_winsock_code(ECONNREFUSED), 10061);
    // 0 means that the errno has no Winsock counterpart.
    EXPECT_EQ(net_winsock_code(EIO), 0);
    // An errno without a Winsock counterpart is told by its own number, never by a table name
    // that happens to share it.
    errno = ENXIO;
    // On Linux ENXIO is 6, and code 6 is WSA_INVALID_HANDLE in the table above, so the text has to
    // be "6". The function reads errno, so no other call may come between the assignment and this
    // line.
    net_set_last_error();
    EXPECT_STREQ(net_last_error(), std::to_string(ENXIO).c_str());
}

TEST(NetErrorNames, CleanupWithoutUseDoesNothing) {
    net_reset_client();
    net_cleanup();
    EXPECT_FALSE(net_is_online());
    EXPECT_FALSE(net_is_connecting());
}

} // namespace
