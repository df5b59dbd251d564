// The race protocol's datagrams, byte by byte: the client's own, written field by field in
// little-endian order, and the fixed parts of the server's that need more than a word or two.
#include <math.h>
#include <string.h>

#include "net/net_internal.h"

// Type, own slot and client id: the head of nearly every client datagram.
static void put_head(uint8_t* out, uint8_t type, uint32_t slot, uint32_t client_id) {
    out[0] = type;
    net_put_u32(out + 1, slot);
    net_put_u32(out + 5, client_id);
}

int32_t net_encode_connect(uint8_t* out, int has_password, uint32_t nonce) {
    memset(out, 0, 21);
    out[0] = NET_PACKET_CONNECT;
    out[1] = has_password ? 1 : 0;
    net_put_u32(out + 9, NET_CLIENT_BUILD);
    net_put_u32(out + 13, nonce);
    return 21;
}

int32_t net_encode_client_info(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t proof,
                               uint32_t nonce, const char* description) {
    memset(out, 0, 41);
    put_head(out, NET_PACKET_CLIENT_INFO, slot, client_id);
    net_put_u32(out + 9, proof);
    net_put_u32(out + 17, nonce);
    size_t n = strlen(description);
    if (n > (size_t)(NET_MAX_DATAGRAM - 41)) n = (size_t)(NET_MAX_DATAGRAM - 41);
    memcpy(out + 41, description, n);
    return 41 + (int32_t)n;
}

int32_t net_encode_race_reply(uint8_t* out, uint8_t type, uint32_t slot, uint32_t client_id,
                              uint32_t race_id) {
    put_head(out, type, slot, client_id);
    net_put_u32(out + 9, race_id);
    return 13;
}

int32_t net_encode_bike_ack(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t race_id,
                            uint32_t last_described) {
    put_head(out, NET_PACKET_BIKE_ACK, slot, client_id);
    net_put_u32(out + 9, race_id);
    net_put_u32(out + 13, last_described);
    return 17;
}

int32_t net_encode_state(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t race_id,
                         uint32_t server_tick, uint32_t client_tick,
                         const PackedRiderState* state) {
    put_head(out, NET_PACKET_STATE, slot, client_id);
    net_put_u32(out + 9, race_id);
    net_put_u32(out + 13, server_tick);
    net_put_u32(out + 17, client_tick);
    memcpy(out + 21, state->bytes, PACKED_STATE_BYTES);
    return NET_STATE_PACKET_BYTES;
}

int32_t net_encode_restart_request(uint8_t* out, uint32_t slot, uint32_t client_id) {
    put_head(out, NET_PACKET_RESTART_REQUEST, slot, client_id);
    net_put_u32(out + 9, 1);
    return 13;
}

int32_t net_encode_disconnect(uint8_t* out, uint32_t slot, uint32_t client_id) {
    put_head(out, NET_PACKET_DISCONNECT, slot, client_id);
    return 9;
}

int32_t net_encode_ack(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t sequence) {
    put_head(out, NET_PACKET_ACK, slot, client_id);
    net_put_u32(out + 9, sequence);
    return 13;
}

int32_t net_encode_reliable(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t sequence,
                            uint8_t subtype, const void* payload, int32_t length) {
    if (length < 0) length = 0;
    if (length > NET_RELIABLE_MAX_PAYLOAD) length = NET_RELIABLE_MAX_PAYLOAD;
    put_head(out, NET_PACKET_RELIABLE, slot, client_id);
    net_put_u32(out + 9, sequence);
    out[13] = subtype;
    if (length) memcpy(out + NET_RELIABLE_HEADER, payload, (size_t)length);
    return NET_RELIABLE_HEADER + length;
}

uint32_t net_password_proof(const char* password, uint32_t client_id) {
    Ripemd160Context context;
    ripemd160_init(&context);
    ripemd160_update(&context, password, (uint32_t)strlen(password));
    uint8_t id[4];
    net_put_u32(id, client_id);
    ripemd160_update(&context, id, 4);
    ripemd160_final(&context);
    const uint8_t* d = context.digest;
    uint32_t proof = (uint32_t)d[0] << 24 | (uint32_t)d[1] << 16 | (uint32_t)d[2] << 8 | d[3];
    memset(&context, 0, sizeof context);
    return proof;
}

uint32_t net_make_nonce(double game_clock) {
    uint32_t micros = (uint32_t)((game_clock - floor(game_clock)) * 1000000.0);
    return micros * 1664525u + 1013904223u;
}

int net_decode_race_info(const uint8_t* data, int32_t length, NetRaceInfo* out) {
    if (length < 37) return 0;
    out->race_id = net_get_u32(data + 1);
    out->race_ticks = (int32_t)net_get_u32(data + 5);
    out->laps = (int32_t)net_get_u32(data + 9);
    out->start_tick = (int32_t)net_get_u32(data + 13);
    memcpy(out->track_hash, data + 17, 20);
    out->track_name = (const char*)data + 37;
    return 1;
}

void net_decode_state_record(const uint8_t* at, NetStateRecord* out) {
    out->slot = net_get_u16(at);
    out->ping = net_get_u16(at + 2);
    out->tick = net_get_u32(at + 4);
    memcpy(out->state.bytes, at + 8, PACKED_STATE_BYTES);
}
