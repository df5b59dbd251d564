// An online race from the announcement to the state stream, against a scripted server on
// loopback, on a small flat test track.
#include <string.h>

#include "net_test_support.h"
#include "race/race_test_support.h"

namespace {

// Three places on the starting gate and a lap of three gates.
const char timing_gates_file[] = "startinggate:\n"
                                 "[100 0 150] 0\n"
                                 "[104 0 150] 0\n"
                                 "[108 0 150] 0\n"
                                 "checkpoints:\n"
                                 "10 [104 1 100] [0 0 -1]\n"
                                 "10 [150 1 60] [1 0 0]\n"
                                 "10 [104 1 200] [0 0 1]\n"
                                 "firstlap: 0 1 2\n"
                                 "normallap: 0 1 2\n";

// The slot the server assigns, 3, differs on purpose from grid place 0 and remote slot 5, so a
// mix-up of the three shows in the checks.
const uint32_t race_id = 7;
const uint32_t own_slot = 3;
const uint32_t client_id = 0xc0ffee;

// Fixture with a loaded track, a track list of one entry and a loopback server that the tests
// script by hand. Nothing runs in the background: a packet sent with server.send is acted on in
// the next net_update. The usual order is join, then ride, then the case under test.
class NetRace : public LoadedTrackTest {
  protected:
    TestServer server;
    // Console line from which printed searches, so that older output cannot satisfy a check.
    int32_t mark = 0;
    TrackList saved_list = {};
    // track_list points into these two arrays, so it must be put back before the fixture is
    // destroyed.
    char* folders[1] = {(char*)"testtrack"};
    char* names[1] = {(char*)"Test Track"};

    // The gate file must be written before load reads the track, and track_list must be saved
    // before it is replaced. The console mark comes last, to leave out whatever the setup printed.
    void SetUp() override {
        LoadedTrackTest::SetUp();
        write_track_file("timing_gates", timing_gates_file);
        ASSERT_EQ(load(), 1);
        saved_list = track_list;
        track_list = TrackList{folders, names, 1};
        net_reset_client();
        NetClientTest::command_line_options_reset();
        shape_files_match = 1;
        game_clock_total = 200.0;
        server.open();
        mark = console_ring.next_line;
    }
    // The hook is cleared because one test installs its own, which would otherwise stay in force
    // for later tests.
    void TearDown() override {
        net_reset_client();
        net_reset_race_tables();
        net_menu_hooks.description_page_open = NULL;
        server.close_socket();
        track_list = saved_list;
        LoadedTrackTest::TearDown();
    }
    bool printed(const std::string& text) { return console_since(mark, text); }

    // After the race id and a zero come the lap count, 3, and the start tick, 2200, which the join
    // test finds again in "3 laps" and race_state.start_tick. A different hash or id makes an
    // announcement that does not match.
    PacketWriter race_info(const uint8_t* hash, uint32_t id = race_id) {
        PacketWriter w(NET_PACKET_RACE_INFO);
        w.u32(id).u32(0).u32(3).u32(2200).raw(hash, 20).text("testtrack");
        return w;
    }
    PacketWriter description(uint32_t slot, const std::string& text, uint32_t id = race_id) {
        PacketWriter w(NET_PACKET_RIDER_DESCRIPTION);
        w.u32(id).u32(slot).text(text);
        return w;
    }
    // tick is the server's clock. echo is a client tick handed back, from which the client takes
    // its ping: at tick 2010 an echo of 2004 gives 6.
    PacketWriter time_packet(uint32_t tick, uint32_t echo = 0) {
        PacketWriter w(NET_PACKET_TIME);
        w.u32(race_id).u32(tick).u32(echo);
        return w;
    }
    // Up to the race being ridden: accepted, the race announced, one remote rider in slot 5,
    // this client's rider at grid place local, the first clock.
    void join(uint32_t local = 0, const uint8_t* hash = track_hash) {
        net_connect_to(server.address().c_str());
        net_update();
        // A failed ASSERT in this helper returns from join only; the calling test carries on from
        // there.
        ASSERT_EQ(server.receive().size(), 21u);
        server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(own_slot).u32(client_id).u32(6));
        net_update();
        ASSERT_FALSE(server.receive_type(NET_PACKET_CLIENT_INFO).empty());
        server.send(race_info(hash));
        net_update();
        Bytes track_ack = server.receive_type(NET_PACKET_TRACK_ACK);
        ASSERT_EQ(track_ack.size(), 13u);
        // Client packets open with a type byte, the slot at offset 1 and the client id at 5, so
        // the race id is at 9 and the 13 bytes are used up. The bike acknowledgment adds the
        // described slot at 13, making 17.
        EXPECT_EQ(u32_at(track_ack, 9), race_id);
        server.send(description(5, "450uxf(2017)|||\n55\nRemote Rider"));
        net_update();
        Bytes bike_ack = server.receive_type(NET_PACKET_BIKE_ACK);
        ASSERT_EQ(bike_ack.size(), 17u);
        EXPECT_EQ(u32_at(bike_ack, 13), 5u);
        PacketWriter j(NET_PACKET_JOIN);
        j.u32(race_id).u32(local).text("450uxf(2017)\n12\nLocal Rider");
        server.send(j);
        net_update();
    }
    // Must follow join, whose last pump produces the JOINED answer checked here. The first clock
    // after it starts the race and sets the race clock to server_tick.
    void ride(uint32_t server_tick = 2000) {
        ASSERT_EQ(server.receive_type(NET_PACKET_JOINED).size(), 13u);
        server.send(time_packet(server_tick));
        net_update();
    }
    // Pump calls on the ticks from..to, as the main loop makes them.
    void run_ticks(int32_t from, int32_t to) {
        for (int32_t t = from; t <= to; t++) {
            race_state.current_tick = t;
            net_update();
        }
    }
    // Drains all the server has received and keeps the states only, so other packets waiting there
    // are lost to later checks.
    std::vector<Bytes> states_sent() {
        std::vector<Bytes> out;
        for (Bytes& b : server.drain())
            if (!b.empty() && b[0] == NET_PACKET_STATE) out.push_back(b);
        return out;
    }
    // count is written as given and not taken from the records added, which lets a test announce
    // more than it sends.
    static PacketWriter states(uint32_t server_tick, uint32_t echo, uint32_t count) {
        PacketWriter w(NET_PACKET_STATE);
        w.u32(race_id).u32(server_tick).u32(echo).u32(count);
        return w;
    }
    // The state bytes are only a filler, the low byte of the tick: 2016 gives 0xe0 throughout.
    static void add_record(PacketWriter& w, uint32_t slot, uint32_t ping, uint32_t tick) {
        PackedRiderState s;
        memset(s.bytes, (int)(tick & 0xff), sizeof s.bytes);
        w.u16(slot).u16(ping).u32(tick).raw(s.bytes, PACKED_STATE_BYTES);
    }
};

TEST_F(NetRace, JoinRestartsTheRaceWithTheServersRiders) {
    join();
    EXPECT_TRUE(printed("Sending track acknowledgment"));
    EXPECT_TRUE(printed("Sending bike acknowledgment 5"));
    EXPECT_EQ(net_client.state, NET_STATE_JOINED);
    EXPECT_STREQ(net_race_track(), "testtrack");
    // This is the grid place from the join packet, while the bike itself stands in slot 3.
    EXPECT_EQ(net_local_rider_slot(), 0);
    EXPECT_EQ(race_state.start_tick, 2200);
    ASSERT_NE(slot_bike[own_slot], nullptr);
    EXPECT_EQ(slot_kind[own_slot], SLOT_PLAYER);
    EXPECT_STREQ(bike_get_rider_number(slot_bike[own_slot]), "12");
    ASSERT_NE(slot_bike[5], nullptr);
    EXPECT_EQ(slot_kind[5], SLOT_PLAYED_BACK);
    EXPECT_STREQ(bike_get_rider_number(slot_bike[5]), "55");
    EXPECT_STREQ(slot_rider_name[5], "Remote Rider");
    EXPECT_EQ(net_lineup()[5], LINEUP_REMOTE);
    EXPECT_EQ(net_lineup()[own_slot], LINEUP_PLAYER);
    ride(2000);
    EXPECT_EQ(net_client.state, NET_STATE_RACING);
    EXPECT_TRUE(printed("3 laps"));
    EXPECT_EQ(race_state.current_tick, 2000);
    EXPECT_EQ(net_server_tick(), 2000);
    // Later clocks never move the race clock, but raise the estimate when the server went on.
    race_state.current_tick = 2010;
    server.send(time_packet(2100, 2004));
    net_update();
    EXPECT_EQ(race_state.current_tick, 2010);
    EXPECT_EQ(net_server_tick(), 2100);
    EXPECT_EQ(net_slot_ping_ticks(own_slot), 6);
    server.send(time_packet(1500));
    net_update();
    // The older tick 1500 does not pull the estimate back; it goes on from 2100 to 2101 with this
    // pump.
    EXPECT_EQ(net_server_tick(), 2101);
}

// Slot 5 is taken first; after that a lower slot, the same slot again, another race's id and a
// slot outside the tables are each dropped, so last_described stays 5.
TEST_F(NetRace, LaterDescriptionsOnlyForHigherSlots) {
    net_connect_to(server.address().c_str());
    net_update();
    server.receive();
    server.send(PacketWriter(NET_PACKET_ACCEPTED).u32(own_slot).u32(client_id).u32(6));
    net_update();
    server.send(race_info(track_hash));
    net_update();
    server.send(description(5, "m5\n5\nFive"));
    server.send(description(2, "m2\n2\nTwo"));
    server.send(description(5, "m5b\n5\nFive again"));
    server.send(description(9, "m9\n9\nNine", race_id + 1));
    server.send(description(400, "far\n1\nFar"));
    net_update();
    RiderDescription d;
    EXPECT_FALSE(net_slot_description(2, &d));
    EXPECT_FALSE(net_slot_description(9, &d));
    ASSERT_TRUE(net_slot_description(5, &d));
    EXPECT_STREQ(d.model_name, "m5");
    EXPECT_EQ(net_client.last_described, 5);
    // The same race announced again starts the descriptions over.
    net_client.state = NET_STATE_ACCEPTED;
    server.send(race_info(track_hash));
    server.send(description(0, "m0\n1\nZero"));
    net_update();
    EXPECT_TRUE(net_slot_description(0, &d));
    EXPECT_FALSE(net_slot_description(5, &d));
}

TEST_F(NetRace, StatesStreamBothWays) {
    join();
    ride(2000);
    // Removes what joining left behind, so that only the states of the coming ticks are counted.
    server.drain();
    run_ticks(2001, 2012);
    std::vector<Bytes> sent = states_sent();
    ASSERT_EQ(sent.size(), 3u); // ticks 2004, 2008, 2012
    // A type byte and five 32-bit fields make 21 bytes; the packed state fills the other 39.
    EXPECT_EQ(sent[0].size(), 60u);
    EXPECT_EQ(u32_at(sent[0], 1), own_slot);
    EXPECT_EQ(u32_at(sent[0], 5), client_id);
    EXPECT_EQ(u32_at(sent[0], 9), race_id);
    // The server tick heard from the first clock, sent back beside the client's own tick in the
    // next field.
    EXPECT_EQ(u32_at(sent[0], 13), 2000u);
    EXPECT_EQ(u32_at(sent[0], 17), 2004u);
    EXPECT_EQ(u32_at(sent[2], 17), 2012u);
    PackedRiderState own;
    bike_pack_state(slot_bike[own_slot], &own);
    // run_ticks moves only the clock, not the bike, so packing it now must give the bytes sent at
    // tick 2012.
    EXPECT_EQ(memcmp(sent[2].data() + 21, own.bytes, PACKED_STATE_BYTES), 0);

    PacketWriter w = states(2020, 2008, 5);
    add_record(w, 5, 12, 2016);       // used
    add_record(w, own_slot, 1, 2016); // the player's own rider: not used
    add_record(w, 5, 99, 2016);       // no newer than the last: not used
    add_record(w, 0xffff, 1, 2016);   // no such slot
    add_record(w, 7, 1, 2016);        // an empty slot
    server.send(w);
    net_update();
    EXPECT_EQ(net_last_state_tick(5), 2016);
    EXPECT_EQ(net_slot_ping_ticks(5), 12);
    EXPECT_EQ(rider_history_newest_tick(5), 2016);
    EXPECT_EQ(net_last_state_tick(own_slot), 0);
    // The player's ping comes from the echo in the header, 4 ticks, and not from the 1 in his own
    // record.
    EXPECT_EQ(net_slot_ping_ticks(own_slot), 2012 - 2008);
    EXPECT_EQ(net_server_tick(), 2020);
}

TEST_F(NetRace, AShortStatesPacketKeepsItsWholeRecordsOnly) {
    join();
    ride(2000);
    // Late enough that the echo 2040 would be believable and give a ping of 60 if the header were
    // used.
    race_state.current_tick = 2100;
    int32_t ping = net_slot_ping_ticks(own_slot);
    // Three records announced, two added. Both count, but the header's clock and echo are dropped.
    PacketWriter w = states(2400, 2040, 3);
    add_record(w, 5, 3, 2010);
    add_record(w, 5, 3, 2014);
    server.send(w);
    net_update();
    EXPECT_TRUE(printed("State packet too small"));
    EXPECT_EQ(net_last_state_tick(5), 2014);
    EXPECT_LT(net_server_tick(), 2400);
    EXPECT_EQ(net_client.highest_server_tick, 2000u);
    EXPECT_EQ(net_slot_ping_ticks(own_slot), ping); // nor its echo
}

// A server tick the race clock cannot hold moves neither the clock nor the estimate.
TEST_F(NetRace, AServerTickBeyondTheClockIsIgnored) {
    join();
    // Checked here instead of through ride, because no clock may have arrived yet.
    ASSERT_EQ(server.receive_type(NET_PACKET_JOINED).size(), 13u);
    // An arbitrary value that shows whether a refused clock touched the race clock.
    race_state.current_tick = 77;
    server.send(time_packet(0x80000000u));
    server.send(states(0xfffffff0u, 0, 0));
    net_update();
    EXPECT_EQ(race_state.current_tick, 77);
    EXPECT_EQ(net_client.highest_server_tick, 0u);
    // The refused ticks did not use up the first clock: this one still sets the race clock.
    server.send(time_packet(2000));
    net_update();
    EXPECT_EQ(race_state.current_tick, 2000);
    EXPECT_EQ(net_server_tick(), 2000);
    server.send(time_packet((uint32_t)INT32_MAX + 1));
    net_update();
    EXPECT_EQ(net_client.highest_server_tick, 2000u);
    EXPECT_LT(net_server_tick(), 2100);
}

// Only an echo of a tick the client could have sent measures its ping.
TEST_F(NetRace, AnEchoTheClientCannotHaveSentLeavesThePing) {
    join();
    ride(2000);
    race_state.current_tick = 2010;
    server.send(time_packet(2100, 2004));
    net_update();
    ASSERT_EQ(net_slot_ping_ticks(own_slot), 6);
    // 2011 is one tick ahead of the client. The last two are negative as signed numbers, so
    // subtracting them from 2010 would give a huge or overflowing ping.
    for (uint32_t echo : {2011u, (uint32_t)INT32_MAX, (uint32_t)INT32_MAX + 1, 0xa6000004u}) {
        server.send(time_packet(2101, echo));
        // Both packet kinds carry an echo, so each value is tried in both.
        server.send(states(2102, echo, 0));
        net_update();
        EXPECT_EQ(net_slot_ping_ticks(own_slot), 6) << echo;
    }
}

TEST_F(NetRace, AWatcherSendsNoStates) {
    // A watcher goes through the same join and JOINED answer, but without a grid place. The ticks
    // below would bring three states from a rider.
    join(NO_RIDER_SLOT);
    ride(2000);
    EXPECT_EQ(net_local_rider_slot(), NO_RIDER_SLOT);
    server.drain();
    run_ticks(2001, 2012);
    EXPECT_TRUE(states_sent().empty());
}

TEST_F(NetRace, GatesAreReportedAndOthersGateTimesTaken) {
    join();
    ride(2000);
    server.drain();
    bike_set_gate_tick(slot_bike[own_slot], 0, 2345);
    bike_set_gate_count(slot_bike[own_slot], 1);
    race_state.current_tick = 2346;
    net_update(); // queued
    net_update(); // sent
    Bytes report = server.receive_type(NET_PACKET_RELIABLE);
    // The reliable header takes 13 bytes, with the message kind at 13. Race id, gate index and
    // tick follow from 14, ending at 26.
    ASSERT_EQ(report.size(), 26u);
    EXPECT_EQ(report[13], NET_MESSAGE_GATE_TIMES);
    EXPECT_EQ(u32_at(report, 14), race_id);
    EXPECT_EQ(u32_at(report, 18), 0u);
    EXPECT_EQ(u32_at(report, 22), 2345u);

    PacketWriter times(NET_PACKET_RELIABLE);
    // Sequence number, kind, race id and entry count, then slot, gate index and tick for each
    // entry. Server messages carry no slot or client id in front.
    times.u32(0).u8(NET_MESSAGE_GATE_TIMES).u32(race_id).u32(4);
    times.u32(5).u32(2).u32(3000);        // the remote rider's third gate
    times.u32(own_slot).u32(9).u32(3001); // this client's own: ignored
    times.u32(70).u32(1).u32(3002);       // no bike there
    times.u32(5).u32(1u << 30).u32(3003); // a gate no lap sequence reaches
    server.send(times);
    // Zeroed so that a positive count afterwards proves the standings were worked out again.
    standings_count = 0;
    net_update();
    // The count becomes the gate index plus one, 2 + 1, though gates 0 and 1 were never reported.
    EXPECT_EQ(bike_get_gate_count(slot_bike[5]), 3);
    EXPECT_EQ(bike_get_gate_tick(slot_bike[5], 2), 3000);
    EXPECT_EQ(bike_get_gate_count(slot_bike[own_slot]), 1);
    EXPECT_GT(standings_count, 0);

    // A tick before the clock began is no passing.
    PacketWriter early(NET_PACKET_RELIABLE);
    // Delivery is in order, so the sequence numbers here must run 0, 1, 2 without a gap; a skipped
    // one would hold the message back untested. The tick is -16 as a signed number, and gate 3
    // would have raised the count to 4.
    early.u32(1).u8(NET_MESSAGE_GATE_TIMES).u32(race_id).u32(1).u32(5).u32(3).u32(0xfffffff0u);
    server.send(early);
    net_update();
    EXPECT_EQ(bike_get_gate_count(slot_bike[5]), 3);
    EXPECT_EQ(bike_get_gate_tick(slot_bike[5], 3), -1);

    // Gate times of another race are ignored whole.
    PacketWriter other(NET_PACKET_RELIABLE);
    other.u32(2).u8(NET_MESSAGE_GATE_TIMES).u32(race_id + 1).u32(1).u32(5).u32(5).u32(4000);
    server.send(other);
    net_update();
    EXPECT_EQ(bike_get_gate_count(slot_bike[5]), 3);
}

TEST_F(NetRace, AChangedDescriptionIsSentAgainOffTheSetupPages) {
    join();
    ride(2000);
    server.drain();
    net_mark_description_changed();
    // Not while the menus say the player is still choosing his description.
    net_menu_hooks.description_page_open = [] { return 1; };
    // Two pumps, since a message is queued in one and sent in the next; a single one would prove
    // nothing.
    net_update();
    net_update();
    for (const Bytes& b : server.drain()) EXPECT_NE(b[0], NET_PACKET_RELIABLE);
    net_menu_hooks.description_page_open = [] { return 0; };
    net_update();
    net_update();
    Bytes again = server.receive_type(NET_PACKET_RELIABLE);
    ASSERT_GT(again.size(), 14u);
    EXPECT_EQ(again[13], NET_MESSAGE_DESCRIPTION);
    char text[NET_DESCRIPTION_ROOM + 1];
    net_build_rider_description(text, sizeof text);
    // The text fills the rest of the packet from offset 14, with no closing zero.
    EXPECT_EQ(std::string(again.begin() + 14, again.end()), text);
    EXPECT_EQ(net_client.resend_description, 0);
}

TEST_F(NetRace, AModifiedTrackLeavesTheServer) {
    uint8_t other[20];
    memcpy(other, track_hash, 20);
    other[0] ^= 0xff;
    // One changed hash byte is enough. The checks inside join still expect the track and bike
    // acknowledgments, so the mismatch does not hold those back.
    join(0, other);
    EXPECT_TRUE(printed("Client track modified - does not match server's track (testtrack)"));
    EXPECT_EQ(net_client.state, NET_STATE_LEAVING);
    net_update();
    EXPECT_EQ(server.receive_type(NET_PACKET_DISCONNECT).size(), 9u);
}

TEST_F(NetRace, ANewRaceIsAcknowledgedAndAnnouncedAgain) {
    join();
    ride(2000);
    server.send(PacketWriter(NET_PACKET_NEW_RACE).u32(race_id)); // not newer: ignored
    net_update();
    EXPECT_EQ(net_client.state, NET_STATE_RACING);
    server.send(PacketWriter(NET_PACKET_NEW_RACE).u32(race_id + 1));
    net_update();
    // The client waits in this state until the new race is announced, and acknowledges with the
    // new id, 8.
    EXPECT_EQ(net_client.state, NET_STATE_RESTART_ANNOUNCED);
    game_clock_total += 1.0;
    net_update();
    Bytes ack = server.receive_type(NET_PACKET_RESTART_ACK);
    ASSERT_EQ(ack.size(), 13u);
    EXPECT_EQ(u32_at(ack, 9), race_id + 1);
    EXPECT_TRUE(printed("Sending restart"));
    // The old race's announcement no longer counts; the new one does.
    server.send(race_info(track_hash, race_id));
    net_update();
    EXPECT_EQ(net_client.state, NET_STATE_RESTART_ANNOUNCED);
    server.send(race_info(track_hash, race_id + 1));
    net_update();
    EXPECT_EQ(net_client.state, NET_STATE_TRACK_KNOWN);
    // The new announcement also drops what belonged to the old race: the clock estimate and the
    // grid place.
    EXPECT_EQ(net_server_tick(), 0);
    EXPECT_EQ(net_local_rider_slot(), NO_RIDER_SLOT);
}

TEST_F(NetRace, RestartRequestOnlyWhileRacing) {
    // Neither before connecting nor when merely joined does a request have an effect; the console
    // check after the second call covers both.
    net_request_restart();
    join();
    net_request_restart();
    EXPECT_FALSE(printed("Requesting restart"));
    ride(2000);
    server.drain();
    net_request_restart();
    // No net_update comes between: the request goes out from the call itself. The drain above
    // makes it the first packet received.
    Bytes request = server.receive();
    ASSERT_EQ(request.size(), 13u);
    EXPECT_EQ(request[0], NET_PACKET_RESTART_REQUEST);
    EXPECT_EQ(u32_at(request, 1), own_slot);
    EXPECT_EQ(u32_at(request, 5), client_id);
    EXPECT_EQ(u32_at(request, 9), 1u);
    EXPECT_TRUE(printed("Requesting restart"));
}

} // namespace
