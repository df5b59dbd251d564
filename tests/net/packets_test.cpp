// The client's datagrams byte by byte, and the server's fixed parts read back.
#include <string.h>

#include "net_test_support.h"

namespace {

// Fills buffers with the client's encoders and reads them back at fixed offsets, then goes the
// other way and decodes server data built with PacketWriter. Integers are little-endian in both
// directions. No socket, clock or client state is involved, so the tests are independent of each
// other, and a failure here means that the wire format itself has changed.
TEST(ProtocolPackets, ClientDatagramsHaveTheirLengthsAndFields) {
    uint8_t out[NET_MAX_DATAGRAM];
    PackedRiderState state;
    // Every byte differs from its neighbours, so a copy shifted by one place fails the comparison.
    for (int k = 0; k < PACKED_STATE_BYTES; k++) state.bytes[k] = (uint8_t)(100 + k);

    ASSERT_EQ(net_encode_connect(out, 0, 0xa1b2c3d4), 21);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(net_get_u32(out + 9), 25u);
    EXPECT_EQ(net_get_u32(out + 13), 0xa1b2c3d4u);
    EXPECT_EQ(net_get_u32(out + 17), 0u);
    net_encode_connect(out, 1, 0);
    EXPECT_EQ(out[1], 1);

    // Five 32-bit fields after the type byte put the packed state at 21, and its 39 bytes bring
    // the length to 60. Each field has its own value, so swapped arguments show up.
    ASSERT_EQ(net_encode_state(out, 7, 0x11223344, 9, 5000, 4321, &state), 60);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(net_get_u32(out + 1), 7u);
    EXPECT_EQ(net_get_u32(out + 5), 0x11223344u);
    EXPECT_EQ(net_get_u32(out + 9), 9u);
    EXPECT_EQ(net_get_u32(out + 13), 5000u);
    EXPECT_EQ(net_get_u32(out + 17), 4321u);
    EXPECT_EQ(memcmp(out + 21, state.bytes, PACKED_STATE_BYTES), 0);

    ASSERT_EQ(net_encode_ack(out, 7, 8, 42), 13);
    EXPECT_EQ(out[0], 18);
    EXPECT_EQ(net_get_u32(out + 9), 42u);
    // Type, slot and client id make 1 + 4 + 4 = 9 bytes, the head these in-session packets share.
    // A disconnect has nothing more; the others add their fields from offset 9.
    ASSERT_EQ(net_encode_disconnect(out, 7, 8), 9);
    EXPECT_EQ(out[0], 15);
    ASSERT_EQ(net_encode_restart_request(out, 7, 8), 13);
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(net_get_u32(out + 9), 1u);
    ASSERT_EQ(net_encode_bike_ack(out, 7, 8, 3, 160), 17);
    EXPECT_EQ(net_get_u32(out + 13), 160u);
    ASSERT_EQ(net_encode_race_reply(out, NET_PACKET_TRACK_ACK, 7, 8, 3), 13);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(net_get_u32(out + 9), 3u);
}

TEST(ProtocolPackets, ClientInfoCarriesTheDescriptionUnterminated) {
    uint8_t out[NET_MAX_DATAGRAM + 1];
    // The filler tells an untouched byte from a written zero: the description ends at 41 + 30 =
    // 71, and a terminator would have overwritten the byte there.
    memset(out, 0xee, sizeof out);
    std::string description(30, 'd');
    ASSERT_EQ(net_encode_client_info(out, 2, 77, 0, 0x55, description.c_str()), 71);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(net_get_u32(out + 1), 2u);
    EXPECT_EQ(net_get_u32(out + 5), 77u);
    EXPECT_EQ(net_get_u32(out + 9), 0u); // no password, no proof
    EXPECT_EQ(net_get_u32(out + 17), 0x55u);
    for (int k = 21; k < 41; k++) EXPECT_EQ(out[k], 0) << k;
    EXPECT_EQ(std::string((char*)out + 41, 30), description);
    EXPECT_EQ(out[71], 0xee);
    // A description longer than a datagram holds is cut at its end.
    std::string long_one(2000, 'x');
    EXPECT_EQ(net_encode_client_info(out, 2, 77, 0, 0, long_one.c_str()), NET_MAX_DATAGRAM);
}

TEST(ProtocolPackets, ReliableMessagesCarryAtMost466Bytes) {
    uint8_t out[NET_RELIABLE_PACKET_BYTES];
    std::string payload(600, 'p');
    struct Case {
        int32_t length;
        int32_t packet;
    };
    // The head takes 14 bytes: type, slot, id, sequence and subtype. 466 bytes of payload fill the
    // packet to 480, and 600 give the same 480, so a longer payload is cut without an error and
    // callers must split it themselves.
    const Case cases[] = {{0, 14}, {8, 22}, {466, 480}, {600, 480}};
    for (const Case& c : cases) {
        ASSERT_EQ(net_encode_reliable(out, 4, 5, 6, 19, payload.data(), c.length), c.packet)
            << c.length;
        EXPECT_EQ(out[0], 17);
        EXPECT_EQ(net_get_u32(out + 9), 6u);
        EXPECT_EQ(out[13], 19);
    }
}

TEST(ProtocolPackets, PasswordProofIsTheDigestHeadBigEndian) {
    Ripemd160Context context;
    ripemd160_init(&context);
    ripemd160_update(&context, "secret", 6);
    // The id is hashed as its four little-endian bytes, right after the password's six characters
    // without their terminator.
    uint8_t id[4] = {0x78, 0x56, 0x34, 0x12};
    ripemd160_update(&context, id, 4);
    ripemd160_final(&context);
    uint32_t proof = net_password_proof("secret", 0x12345678);
    uint8_t written[4];
    // The proof holds digest byte 0 in its highest bits, so writing it little-endian puts the four
    // bytes on the wire in reverse.
    net_put_u32(written, proof);
    // Bytes 9-12 of the client info: digest bytes 3, 2, 1, 0.
    EXPECT_EQ(written[0], context.digest[3]);
    EXPECT_EQ(written[1], context.digest[2]);
    EXPECT_EQ(written[2], context.digest[1]);
    EXPECT_EQ(written[3], context.digest[0]);
    EXPECT_NE(net_password_proof("secret", 0x12345679), proof);
}

TEST(ProtocolPackets, NonceComesFromTheClockMicroseconds) {
    // Whole seconds drop out: 12.25 and 99.25 both leave 250000 microseconds, while 12.5 leaves
    // 500000. These fractions are exact in binary, so rounding cannot blur the comparison.
    EXPECT_EQ(net_make_nonce(12.25), net_make_nonce(99.25));
    EXPECT_NE(net_make_nonce(12.25), net_make_nonce(12.5));
}

TEST(ProtocolPackets, RaceInfoRoundTrip) {
    uint8_t hash[20];
    for (int k = 0; k < 20; k++) hash[k] = (uint8_t)(k * 7);
    PacketWriter w(NET_PACKET_RACE_INFO);
    w.u32(12).u32(7680).u32(3).u32(1920).raw(hash, 20).text("rabbithill");
    Bytes b = w.bytes;
    b.push_back(0); // the receiver terminates at the datagram's end
    NetRaceInfo info;
    // The length passed leaves out the added terminator, as it is no part of the datagram.
    ASSERT_TRUE(net_decode_race_info(b.data(), (int32_t)b.size() - 1, &info));
    EXPECT_EQ(info.race_id, 12u);
    EXPECT_EQ(info.race_ticks, 7680);
    EXPECT_EQ(info.laps, 3);
    EXPECT_EQ(info.start_tick, 1920);
    EXPECT_EQ(memcmp(info.track_hash, hash, 20), 0);
    EXPECT_STREQ(info.track_name, "rabbithill");
    // The fixed part is 1 + 4 * 4 + 20 = 37 bytes, so 36 cuts off the last byte of the hash.
    EXPECT_FALSE(net_decode_race_info(b.data(), 36, &info));
}

TEST(ProtocolPackets, StateRecordRoundTrip) {
    PackedRiderState state;
    for (int k = 0; k < PACKED_STATE_BYTES; k++) state.bytes[k] = (uint8_t)(3 * k);
    // The writer always starts with a type byte, which a record does not have; decoding therefore
    // begins one byte in.
    PacketWriter w(0);
    // A tick of 70000 does not fit in 16 bits, so it shows that the field is read at its full
    // width.
    w.u16(159).u16(40).u32(70000).raw(state.bytes, PACKED_STATE_BYTES);
    ASSERT_EQ(w.bytes.size(), 1u + NET_STATE_RECORD_BYTES);
    NetStateRecord r;
    net_decode_state_record(w.bytes.data() + 1, &r);
    EXPECT_EQ(r.slot, 159u);
    EXPECT_EQ(r.ping, 40u);
    EXPECT_EQ(r.tick, 70000u);
    EXPECT_EQ(memcmp(r.state.bytes, state.bytes, PACKED_STATE_BYTES), 0);
}

} // namespace
