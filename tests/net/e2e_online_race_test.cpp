// The whole game online: started with --connect against a scripted race server on loopback, it
// joins the announced race on the default track, streams its rider and leaves when the server
// lets it go.
#include <signal.h>

#include <map>

#include "e2e_support.h"
#include "net_test_support.h"
#include "race/race_test_support.h"

namespace {

class E2eOnlineRace : public ::testing::Test, public GeneratedTrackTest {
  protected:
    OwnXServer x;
    TemporaryHome home;
    GameProcess game;
    TestServer server;
    uint8_t hash[20] = {};

    void SetUp() override {
        ASSERT_FALSE(game_dir().empty());
        ASSERT_TRUE(std::filesystem::exists(game_dir() + "/vantrel"));
        // The server's track is the game's own default track: its hash is taken here the same
        // way the game takes it.
        load_generated("rabbithill");
        memcpy(hash, track_hash, sizeof hash);
        unload_generated();
        server.open();
        ASSERT_TRUE(x.start("640x480x24"));
    }
    void TearDown() override { server.close_socket(); }
};

TEST_F(E2eOnlineRace, JoinsStreamsAndLeaves) {
    const uint32_t race = 1, slot = 0, id = 0x5151;
    ASSERT_TRUE(game.start(game_dir() + "/vantrel", {"--connect", server.address()},
                           home.environment(game_dir(), x.display)));
    std::map<int, int> seen;
    std::vector<Bytes> states;
    bool released = false;
    auto answer = [&](const Bytes& b) {
        if (b.empty()) return;
        seen[b[0]]++;
        switch (b[0]) {
        case NET_PACKET_CONNECT:
            server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(slot).u32(id).u32(6));
            break;
        case NET_PACKET_CLIENT_INFO:
            server.send(PacketWriter(NET_PACKET_RACE_INFO)
                            .u32(race)
                            .u32(0)
                            .u32(2)
                            .u32(1000)
                            .raw(hash, 20)
                            .text("rabbithill"));
            break;
        case NET_PACKET_TRACK_ACK:
        case NET_PACKET_BIKE_ACK:
            server.send(PacketWriter(NET_PACKET_JOIN)
                            .u32(race)
                            .u32(0)
                            .text("450uxf(2017)\n7\nOnline Rider"));
            break;
        case NET_PACKET_JOINED:
            server.send(PacketWriter(NET_PACKET_TIME).u32(race).u32(500).u32(0));
            break;
        case NET_PACKET_STATE:
            states.push_back(b);
            server.send(PacketWriter(NET_PACKET_TIME)
                            .u32(race)
                            .u32(500 + 4 * (uint32_t)states.size())
                            .u32(u32_at(b, 17)));
            break;
        case NET_PACKET_DISCONNECT:
            released = true;
            server.send(PacketWriter(NET_PACKET_DISCONNECT));
            break;
        default:
            break;
        }
    };
    // Serves until enough states came, then lets the client go.
    bool streamed = game.pump(120, [&] {
        while (server.pending()) answer(server.receive());
        return states.size() >= 40;
    });
    ASSERT_TRUE(streamed) << home.log();
    server.send(PacketWriter(NET_PACKET_DISCONNECT));
    ASSERT_TRUE(game.pump(30, [&] {
        while (server.pending()) answer(server.receive());
        return home.log().find("Disconnected") != std::string::npos;
    })) << home.log();
    kill(game.pid, SIGTERM);
    GameResult r = game.finish(60);
    EXPECT_EQ(r.exit_code, 0) << r.err;

    std::string log = home.log();
    EXPECT_NE(log.find("Contacting server"), std::string::npos);
    EXPECT_NE(log.find("Sending client info"), std::string::npos);
    EXPECT_NE(log.find("2 laps"), std::string::npos);
    EXPECT_EQ(log.find("Client track modified"), std::string::npos);
    EXPECT_EQ(seen[NET_PACKET_JOINED] > 0, true);
    // Every fourth tick, in order, from the rider the server placed.
    uint32_t previous = 0;
    for (const Bytes& s : states) {
        ASSERT_EQ(s.size(), 60u);
        EXPECT_EQ(u32_at(s, 1), slot);
        EXPECT_EQ(u32_at(s, 5), id);
        EXPECT_EQ(u32_at(s, 9), race);
        uint32_t tick = u32_at(s, 17);
        EXPECT_EQ(tick % 4, 0u);
        EXPECT_GT(tick, previous);
        previous = tick;
    }
    EXPECT_GE(u32_at(states.front(), 17), 500u);
    EXPECT_FALSE(released); // the client never had to leave on its own
}

// The rider the settings file chose is the one the server hears of: the client info carries the
// description text, "model|gear|graphics|wheels|helmet", the number and the name.
TEST_F(E2eOnlineRace, ClientInfoDescribesTheChosenRider) {
    write_whole_file(home.user_folder() + "config",
                     "bike=250uxf(2017)\nname=Ann Tester\nnumber=42\n");
    ASSERT_TRUE(game.start(game_dir() + "/vantrel", {"--connect", server.address()},
                           home.environment(game_dir(), x.display)));
    Bytes info;
    bool told = game.pump(120, [&] {
        while (server.pending()) {
            Bytes b = server.receive();
            if (b.empty()) continue;
            if (b[0] == NET_PACKET_CONNECT)
                server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(2).u32(0x5151).u32(6));
            if (b[0] == NET_PACKET_CLIENT_INFO) info = b;
        }
        return !info.empty();
    });
    ASSERT_TRUE(told) << home.log();
    server.send(PacketWriter(NET_PACKET_DISCONNECT));
    kill(game.pid, SIGTERM);
    GameResult r = game.finish(60);
    EXPECT_EQ(r.exit_code, 0) << r.err;

    ASSERT_GT(info.size(), 41u);
    EXPECT_EQ(u32_at(info, 1), 2u);
    EXPECT_EQ(u32_at(info, 5), 0x5151u);
    std::string text(info.begin() + 41, info.end());
    EXPECT_EQ(text.substr(0, text.find('|')), "250uxf(2017)") << text;
    EXPECT_EQ(text.substr(text.find('\n')), "\n42\nAnn Tester") << text;
}

} // namespace
