// The connection's states against a scripted server on loopback: contacting, acceptance,
// leaving, redirects, refused senders, malformed datagrams and the receive-side test aids.
#include <stdlib.h>

#include "net_test_support.h"

namespace {

// Plays the server by hand against the real client: each test connects it, pumps net_update, reads
// what reaches the loopback socket and sends back chosen datagrams. Time passes only where a test
// adds to game_clock_total, so repeats and delays fall due on exact updates. Results are read from
// the shared net_client state, the console ring and the client's own datagrams. A server can send
// only after it has received, since receiving is what tells it the client's address.
class NetConnection : public NetClientTest {};

TEST_F(NetConnection, ContactIsRepeatedOnceASecondUntilAnswered) {
    net_connect_to(server.address().c_str());
    EXPECT_TRUE(net_is_connecting());
    net_update();
    EXPECT_TRUE(net_is_online());
    Bytes first = server.receive();
    ASSERT_EQ(first.size(), 21u);
    EXPECT_EQ(first[1], 0); // no password
    EXPECT_EQ(u32_at(first, 9), 25u);
    EXPECT_TRUE(printed("Contacting server"));
    // At 100.5 only half a second has passed since the contact at 100.0, so nothing may go out;
    // the next half step makes the second full and the repeat due.
    game_clock_total += 0.5;
    net_update();
    EXPECT_FALSE(server.pending());
    game_clock_total += 0.5;
    net_update();
    Bytes again = server.receive();
    ASSERT_EQ(again.size(), 21u);
    EXPECT_EQ(u32_at(again, 13), u32_at(first, 13)); // the same nonce
}

TEST_F(NetConnection, AServerThatNeverAnswersIsSaidToUntilThePlayerGivesUp) {
    net_connect_to(server.address().c_str());
    std::string notice = "No answer from " + server.address();
    int32_t notices = 0;
    for (int second = 0; second <= 10; second++) {
        // A fresh mark on every pass counts a notice once, in the pass that printed it. The eleven
        // updates run from 100.0 to 110.0 and send a contact each, so the fifth and the tenth
        // bring the two notices.
        int32_t before = console_ring.next_line;
        net_update();
        if (console_since(before, notice)) notices++;
        game_clock_total += 1.0;
    }
    // Every fifth unanswered contact, while it keeps trying.
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(net_is_online());
    net_leave_server();
    EXPECT_FALSE(net_is_online());
    EXPECT_FALSE(net_is_connecting());
    int32_t after = console_ring.next_line;
    // Six more seconds would reach the fifteenth contact, and with it a third notice, if leaving
    // had not stopped the contacts.
    for (int second = 0; second < 6; second++, game_clock_total += 1.0) net_update();
    EXPECT_FALSE(console_since(after, notice));
}

TEST_F(NetConnection, AcceptedClientSendsItsInfoAtOnce) {
    command_line_options.password = "letmein";
    connect_and_accept(3, 0x01020304);
    Bytes info = server.receive_type(NET_PACKET_CLIENT_INFO);
    ASSERT_GE(info.size(), 41u);
    EXPECT_EQ(u32_at(info, 1), 3u);
    EXPECT_EQ(u32_at(info, 5), 0x01020304u);
    // The proof is made from the password and the client id together, so it can only be computed
    // after the acceptance has delivered the id.
    EXPECT_EQ(u32_at(info, 9), net_password_proof("letmein", 0x01020304));
    EXPECT_EQ(u32_at(info, 17), net_client.nonce);
    char description[NET_MAX_DATAGRAM];
    // 41 bytes are the fixed part of the client info, so the description may fill only what
    // remains of a datagram. The expected text is built with the same limit, which keeps the two
    // equal even when a long one is cut.
    net_build_rider_description(description, NET_MAX_DATAGRAM - 41);
    EXPECT_EQ(std::string(info.begin() + 41, info.end()), description);
    EXPECT_TRUE(printed("Sending client info"));
    // The password itself is never printed.
    EXPECT_FALSE(printed("letmein"));
    EXPECT_EQ(net_own_slot(), 3);
    // A second acceptance in this state changes nothing.
    server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(9).u32(9).u32(6));
    net_update();
    EXPECT_EQ(net_own_slot(), 3);
    EXPECT_EQ(net_client.client_id, 0x01020304u);
}

TEST_F(NetConnection, ConnectFlagsAPassword) {
    command_line_options.password = "pw";
    net_connect_to(server.address().c_str());
    net_update();
    // The connect packet tells only that there is a password: the length stays 21 and the text
    // itself is not in it.
    Bytes connect = server.receive();
    ASSERT_EQ(connect.size(), 21u);
    EXPECT_EQ(connect[1], 1);
}

TEST_F(NetConnection, VersionMismatchLeavesUntilTheServerLetsGo) {
    // Version 5 in place of the default 6. The slot and id of this acceptance are still taken,
    // because the disconnect packet has to name them.
    connect_and_accept(3, 77, 5);
    EXPECT_TRUE(printed("Server version does not match client version"));
    Bytes bye = server.receive_type(NET_PACKET_DISCONNECT);
    ASSERT_EQ(bye.size(), 9u);
    EXPECT_EQ(u32_at(bye, 1), 3u);
    EXPECT_EQ(u32_at(bye, 5), 77u);
    // Leaving repeats its disconnect after a second and ends only when the server sends one back;
    // a bare type byte is enough for that.
    game_clock_total += 1.0;
    net_update();
    EXPECT_EQ(server.receive_type(NET_PACKET_DISCONNECT).size(), 9u);
    server.send(PacketWriter(NET_PACKET_DISCONNECT));
    net_update();
    EXPECT_TRUE(printed("Disconnected"));
    EXPECT_FALSE(net_is_online());
    EXPECT_FALSE(net_is_connecting());
    EXPECT_EQ(net_own_slot(), NO_RIDER_SLOT);
}

TEST_F(NetConnection, UnknownTrackIsRefused) {
    connect_and_accept();
    uint8_t hash[20] = {};
    // In order: race id 4, race ticks 0, 3 laps, start tick 100, the hash, and a name without
    // terminator that runs to the end of the datagram.
    server.send(PacketWriter(NET_PACKET_RACE_INFO)
                    .u32(4)
                    .u32(0)
                    .u32(3)
                    .u32(100)
                    .raw(hash, 20)
                    .text("../../etc"));
    net_update();
    EXPECT_TRUE(printed("Can't find track '../../etc'"));
    EXPECT_EQ(net_client.state, NET_STATE_LEAVING);
    EXPECT_EQ(net_race_track(), nullptr);
}

TEST_F(NetConnection, ErrorTextAndFullServerArePrinted) {
    connect_and_accept();
    server.send(PacketWriter(NET_PACKET_SERVER_FULL).u32(1));
    server.send(PacketWriter(NET_PACKET_ERROR).text("Banned for roost abuse"));
    // One update handles both waiting datagrams, in whatever state the first leaves the client.
    net_update();
    EXPECT_TRUE(printed("Server is full"));
    EXPECT_TRUE(printed("Banned for roost abuse"));
    EXPECT_EQ(net_client.state, NET_STATE_LEAVING);
    // The client info sent on acceptance is still queued ahead of the disconnect, so the read has
    // to skip by type.
    EXPECT_EQ(server.receive_type(NET_PACKET_DISCONNECT).size(), 9u);
}

TEST_F(NetConnection, DatagramsFromAnotherSenderAreDropped) {
    net_connect_to(server.address().c_str());
    net_update();
    ASSERT_EQ(server.receive().size(), 21u);
    TestServer stranger;
    stranger.open();
    // The stranger has the same host address and differs only in its port, so the client must
    // compare both. The client's address is known only once the server has received the connect
    // packet.
    stranger.client = server.client;
    stranger.knows_client = true;
    stranger.send(PacketWriter(NET_PACKET_ACCEPTED).u32(1).u32(2).u32(6));
    stranger.send(PacketWriter(NET_PACKET_DISCONNECT));
    net_update();
    EXPECT_EQ(net_client.state, NET_STATE_CONTACTING);
    EXPECT_TRUE(net_is_online());
    // The same bytes as the stranger's acceptance now succeed, which shows that the sender alone
    // made the difference.
    server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(1).u32(2).u32(6));
    net_update();
    EXPECT_EQ(net_client.state, NET_STATE_ACCEPTED);
    stranger.close_socket();
}

TEST_F(NetConnection, RedirectMovesToAnotherServerOnlyWithTheNonce) {
    TestServer other;
    other.open();
    net_connect_to(server.address().c_str());
    net_update();
    Bytes connect = server.receive();
    uint32_t nonce = u32_at(connect, 13);
    server.send(PacketWriter(NET_PACKET_REDIRECT).u32(nonce + 1).text(other.address()));
    net_update();
    EXPECT_FALSE(other.pending());
    EXPECT_EQ(net_client.state, NET_STATE_CONTACTING);
    server.send(PacketWriter(NET_PACKET_REDIRECT).u32(nonce).text(other.address()));
    net_update();
    // The first update only takes over the new address: the client is offline but still
    // connecting. The contact to the other server goes out with the next update.
    EXPECT_FALSE(net_is_online());
    EXPECT_TRUE(net_is_connecting());
    net_update();
    Bytes moved = other.receive();
    ASSERT_EQ(moved.size(), 21u);
    EXPECT_EQ(moved[0], NET_PACKET_CONNECT);
    // Once accepted, a redirect is ignored.
    other.send(PacketWriter(NET_PACKET_ACCEPTED).u32(0).u32(1).u32(6));
    net_update();
    // The nonce is the right one here, so it is the accepted state that makes the client ignore
    // the redirect.
    other.send(PacketWriter(NET_PACKET_REDIRECT).u32(net_client.nonce).text(server.address()));
    net_update();
    EXPECT_TRUE(net_is_online());
    EXPECT_EQ(net_client.state, NET_STATE_ACCEPTED);
    other.close_socket();
}

TEST_F(NetConnection, RefusalsDropTheAddress) {
    shape_files_match = 0;
    net_connect_to(server.address().c_str());
    net_update();
    EXPECT_TRUE(printed("Fixed file mismatch"));
    EXPECT_FALSE(net_is_connecting());
    EXPECT_FALSE(net_is_online());
    shape_files_match = 1;
    // A port above 65535 cannot be resolved. The shape files must match again first, or the
    // earlier refusal would hide this one.
    net_connect_to("127.0.0.1:99999");
    net_update();
    EXPECT_TRUE(printed("Can't resolve address"));
    EXPECT_FALSE(net_is_connecting());
    EXPECT_FALSE(server.pending());
}

TEST_F(NetConnection, DisconnectSendsOnePacketAndForgets) {
    connect_and_accept(6, 99);
    // Removes the client info queued since the acceptance, so that the next datagram read is the
    // disconnect. That one is sent by the call itself, without an update and without waiting for
    // an answer.
    server.drain();
    net_disconnect();
    Bytes bye = server.receive();
    ASSERT_EQ(bye.size(), 9u);
    EXPECT_EQ(bye[0], NET_PACKET_DISCONNECT);
    EXPECT_EQ(u32_at(bye, 1), 6u);
    EXPECT_EQ(u32_at(bye, 5), 99u);
    EXPECT_TRUE(printed("Disconnecting"));
    EXPECT_FALSE(net_is_online());
    EXPECT_FALSE(net_is_connecting());
    net_disconnect(); // nothing open: nothing sent
    EXPECT_FALSE(server.pending());
}

TEST_F(NetConnection, LeavingWhileContactingDropsAtOnce) {
    net_connect_to(server.address().c_str());
    net_update();
    // Before acceptance there is no slot to give back, so the connection ends at once. After it,
    // the same call only enters the leaving state and stays online for the server's answer.
    net_leave_server();
    EXPECT_TRUE(printed("Disconnected"));
    EXPECT_FALSE(net_is_online());
    EXPECT_FALSE(net_is_connecting());
    // A contact left over from the first connection would otherwise be taken for the new one, and
    // the acceptance sent to the port it came from.
    server.drain();
    connect_and_accept();
    net_leave_server();
    EXPECT_TRUE(net_is_online());
    EXPECT_EQ(net_client.state, NET_STATE_LEAVING);
}

// Datagrams too short for their fields, or naming slots no table has, change nothing.
TEST_F(NetConnection, MalformedDatagramsChangeNothing) {
    connect_and_accept(3, 5);
    server.drain();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    uint8_t hash[20] = {};
    // Most cases stop short of their fixed fields: the race info has 1 + 16 + 19 = 36 bytes where
    // 37 are needed. The last case is complete, with 37 bytes and no name, and must stay last
    // because it makes the client leave.
    const Case cases[] = {
        {"empty", Bytes()},
        {"accepted short", PacketWriter(NET_PACKET_ACCEPTED).u32(1).u32(2).bytes},
        {"race info short",
         PacketWriter(NET_PACKET_RACE_INFO).u32(4).u32(0).u32(3).u32(0).zeros(19).bytes},
        {"description short", PacketWriter(NET_PACKET_RIDER_DESCRIPTION).u32(0).zeros(3).bytes},
        {"join short", PacketWriter(NET_PACKET_JOIN).u32(0).u16(0).bytes},
        {"time short", PacketWriter(NET_PACKET_TIME).u32(0).u32(5).bytes},
        {"states short", PacketWriter(NET_PACKET_STATE).u32(0).u32(5).u32(0).bytes},
        {"new race short", PacketWriter(NET_PACKET_NEW_RACE).u16(9).bytes},
        {"reliable short", PacketWriter(NET_PACKET_RELIABLE).u32(0).bytes},
        {"ack short", PacketWriter(NET_PACKET_ACK).u16(0).bytes},
        {"redirect short", PacketWriter(NET_PACKET_REDIRECT).u16(0).bytes},
        {"unknown type", PacketWriter(200).u32(1).u32(2).u32(3).bytes},
        {"client type", PacketWriter(NET_PACKET_CLIENT_INFO).u32(1).u32(2).u32(3).bytes},
        {"race info naming no track",
         PacketWriter(NET_PACKET_RACE_INFO).u32(4).u32(0).u32(3).u32(0).raw(hash, 20).bytes},
    };
    for (const Case& c : cases) {
        if (c.bytes.empty()) {
            // UDP delivers a datagram of no bytes too, so the client gets a length of zero and not
            // even a type to look at.
            sendto(server.fd, "", 0, 0, (sockaddr*)&server.client, sizeof server.client);
        } else {
            server.send(c.bytes);
        }
        net_update();
        EXPECT_TRUE(net_is_online()) << c.what;
        EXPECT_EQ(net_own_slot(), 3) << c.what;
        EXPECT_EQ(net_client.client_id, 5u) << c.what;
        if (std::string(c.what) != "race info naming no track") {
            EXPECT_EQ(net_client.state, NET_STATE_ACCEPTED) << c.what;
        }
        // A reliable message cut short must not advance the sequence, or the real message 0 would
        // later count as already seen.
        EXPECT_EQ(net_client.next_expected_sequence, 0u) << c.what;
    }
    // The nameless track is no listed track: the client leaves.
    EXPECT_EQ(net_client.state, NET_STATE_LEAVING);
}

TEST_F(NetConnection, AcceptedSlotOutsideTheTablesIsRefused) {
    net_connect_to(server.address().c_str());
    net_update();
    ASSERT_EQ(server.receive().size(), 21u);
    // The second slot has all bits set and reads as -1 when signed, so a check against the upper
    // end alone would let it through.
    server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(160).u32(2).u32(6));
    server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(0xffffffffu).u32(2).u32(6));
    net_update();
    EXPECT_EQ(net_client.state, NET_STATE_CONTACTING);
    EXPECT_EQ(net_own_slot(), NO_RIDER_SLOT);
}

TEST_F(NetConnection, FakeLagHoldsDatagramsBack) {
    command_line_options.fake_lag = 0.5;
    net_connect_to(server.address().c_str());
    net_update();
    ASSERT_EQ(server.receive().size(), 21u);
    server.send(PacketWriter(NET_PACKET_SERVER_FULL));
    server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(1).u32(2).u32(6));
    // Read at 100.0 with a lag of 0.5, both datagrams are due at 100.5: still held at 100.4,
    // handled at 100.6. Only receiving is delayed, as the connect packet arrived at once.
    net_update();
    game_clock_total += 0.4;
    net_update();
    EXPECT_FALSE(printed("Server is full"));
    EXPECT_EQ(net_client.state, NET_STATE_CONTACTING);
    game_clock_total += 0.2;
    net_update();
    EXPECT_TRUE(printed("Server is full"));
    EXPECT_EQ(net_client.state, NET_STATE_ACCEPTED);
}

TEST_F(NetConnection, FakeLossDropsNearlyEverything) {
    command_line_options.fake_loss = 100;
    // A fixed seed makes the losses the same on every run with the same C library.
    srand(1);
    net_connect_to(server.address().c_str());
    net_update();
    ASSERT_EQ(server.receive().size(), 21u);
    const int sent = 500;
    for (int k = 0; k < sent; k++) server.send(PacketWriter(NET_PACKET_SERVER_FULL));
    int32_t before = console_ring.next_line;
    net_update();
    game_clock_total += 0.01;
    net_update();
    // Adding the ring size keeps the difference from going negative after a wrap: from
    // CONSOLE_LINES - 2 to 3 gives 5 lines.
    int32_t lines = (console_ring.next_line - before + CONSOLE_LINES) % CONSOLE_LINES;
    EXPECT_LE(lines, 5);
}

} // namespace
