// The multiplayer client's own records: the socket layer, the packet layouts, the connection
// record and the reliable-message lists. Only net/ and its tests include this.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include "bike/bike.h"
#include "core/core.h"
#include "net/net.h"
#include "race/race.h"

// ---- Socket layer ------------------------------------------------------------------------------
// A resolved IPv4 address: its length (16) and the socket address.
struct NetAddress {
    int32_t length;
    union {
        sockaddr_in in;
        uint8_t area[32];
    } address;
};

// 1 when text (a host, optionally ":port") resolves; the record is zeroed first.
int net_resolve(NetAddress* address, const char* text, int32_t default_port);
// A non-blocking IPv4 datagram socket, or -1 (last error set).
int net_open_udp(void);
// Bytes sent, or -1 with the last error set.
int32_t net_send(int socket, const void* bytes, int32_t length, const NetAddress* to);
// The datagram's length with its sender, or -1: nothing waiting (no error text) or a failure.
int32_t net_receive(int socket, void* buffer, int32_t size, NetAddress* from);
void net_close(int socket);
// Names the pending socket error (errno) in its Winsock spelling; NULL for "nothing waiting".
void net_set_last_error(void);
// The text of the last socket error, NULL when none.
const char* net_last_error(void);
// The Winsock name of an error code; NULL for the two codes that are no error; else "%d".
const char* net_error_name(int32_t code);
// The Winsock code a POSIX errno stands for; 0 when none does.
int32_t net_winsock_code(int error);
// 1 when both name the same IPv4 address and port.
int net_same_address(const NetAddress* a, const NetAddress* b);

// ---- Packets -----------------------------------------------------------------------------------
enum {
    NET_DEFAULT_PORT = 19800,
    NET_PROTOCOL_VERSION = 6,
    NET_CLIENT_BUILD = 25,
    NET_MAX_DATAGRAM = 1023, // bytes of a datagram the client reads
    NET_RELIABLE_HEADER = 14,
    NET_RELIABLE_MAX_PAYLOAD = 466,
    NET_RELIABLE_PACKET_BYTES = 484,
    NET_DESCRIPTION_ROOM = 465, // of a description sent as a reliable message
    NET_STATE_RECORD_BYTES = 47,
    NET_STATE_PACKET_BYTES = 60,
    NET_REDIRECT_CHARS = 127,
    NET_UPLOAD_CHUNK = 256,
    NET_UPLOAD_TEXT_BYTES = 1024,
    // Early reliable messages kept beyond the expected one; later ones wait for a resend.
    NET_EARLY_MESSAGES_MAX = 256,
};

// Byte 0 of every datagram. Some numbers mean one thing from the client and another from the
// server (11 state/states, 13 restart request/value, 14 restart acknowledgment/new race, 15
// disconnect/disconnected).
enum NetPacketType {
    NET_PACKET_CONNECT = 0,
    NET_PACKET_SERVER_FULL = 1,
    NET_PACKET_ACCEPTED = 2,
    NET_PACKET_CLIENT_INFO = 3,
    NET_PACKET_RACE_INFO = 4,
    NET_PACKET_TRACK_ACK = 5,
    NET_PACKET_RIDER_DESCRIPTION = 6,
    NET_PACKET_BIKE_ACK = 7,
    NET_PACKET_JOIN = 8,
    NET_PACKET_JOINED = 9,
    NET_PACKET_TIME = 10,
    NET_PACKET_STATE = 11,
    NET_PACKET_VALUE = 13,
    NET_PACKET_RESTART_REQUEST = 13,
    NET_PACKET_RESTART_ACK = 14,
    NET_PACKET_NEW_RACE = 14,
    NET_PACKET_DISCONNECT = 15,
    NET_PACKET_ERROR = 16,
    NET_PACKET_RELIABLE = 17,
    NET_PACKET_ACK = 18,
    NET_PACKET_REDIRECT = 25,
};

static inline void net_put_u32(uint8_t* at, uint32_t value) {
    for (int k = 0; k < 4; k++) at[k] = (uint8_t)(value >> (8 * k));
}
static inline uint32_t net_get_u32(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}
static inline uint32_t net_get_u16(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8;
}

// The client's datagrams, written into out (room for the largest: 1023 bytes); each returns
// its length.
int32_t net_encode_connect(uint8_t* out, int has_password, uint32_t nonce);
int32_t net_encode_client_info(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t proof,
                               uint32_t nonce, const char* description);
// Track acknowledgment (5), joined (9), restart acknowledgment (14): slot, client id, race id.
int32_t net_encode_race_reply(uint8_t* out, uint8_t type, uint32_t slot, uint32_t client_id,
                              uint32_t race_id);
int32_t net_encode_bike_ack(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t race_id,
                            uint32_t last_described);
int32_t net_encode_state(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t race_id,
                         uint32_t server_tick, uint32_t client_tick, const PackedRiderState* state);
int32_t net_encode_restart_request(uint8_t* out, uint32_t slot, uint32_t client_id);
int32_t net_encode_disconnect(uint8_t* out, uint32_t slot, uint32_t client_id);
int32_t net_encode_ack(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t sequence);
// A reliable message; the payload is cut to 466 bytes.
int32_t net_encode_reliable(uint8_t* out, uint32_t slot, uint32_t client_id, uint32_t sequence,
                            uint8_t subtype, const void* payload, int32_t length);
// The 32-bit proof of the password for a client id: the first four digest bytes, big-endian.
uint32_t net_password_proof(const char* password, uint32_t client_id);
// One step of the nonce generator from the clock's microseconds.
uint32_t net_make_nonce(double game_clock);

// The race info (4) of the server; 0 when the datagram is too short for its fixed part.
struct NetRaceInfo {
    uint32_t race_id;
    int32_t race_ticks;
    int32_t laps;
    int32_t start_tick;
    uint8_t track_hash[20];
    const char* track_name; // into the datagram, terminated at its end
};
int net_decode_race_info(const uint8_t* data, int32_t length, NetRaceInfo* out);
// One record of a states packet.
struct NetStateRecord {
    uint32_t slot;
    uint32_t ping;
    uint32_t tick;
    PackedRiderState state;
};
void net_decode_state_record(const uint8_t* at, NetStateRecord* out);

// ---- Connection record -------------------------------------------------------------------------
enum NetClientState {
    NET_STATE_CONTACTING = 0,
    NET_STATE_ACCEPTED = 3,
    NET_STATE_TRACK_KNOWN = 5,
    NET_STATE_RIDERS_ARRIVING = 7,
    NET_STATE_JOINED = 9,
    NET_STATE_RACING = 11,
    NET_STATE_RESTART_ANNOUNCED = 14,
    NET_STATE_LEAVING = 15,
};

// One reliable message, outgoing or an early incoming one.
struct ReliableMessage {
    double next_send_time; // game clock; 0 for a new message
    ReliableMessage* next;
    uint32_t sequence;
    int32_t length;
    uint8_t packet[NET_RELIABLE_PACKET_BYTES];
};

// A slot's rider as the server described him.
struct NetSlotTables {
    const char* model[RIDER_SLOTS];
    const char* rider_texture[RIDER_SLOTS];
    const char* bike_texture[RIDER_SLOTS];
    const char* wheel_texture[RIDER_SLOTS];
    const char* helmet_texture[RIDER_SLOTS];
    char number[RIDER_SLOTS][4];
    const char* name[RIDER_SLOTS];
    LineupEntry lineup[RIDER_SLOTS];
};

struct NetClient {
    // Both written only through net_set_socket and net_set_server_text, which keep the
    // session's online and connecting flags with them.
    int socket = -1;           // -1 when not connected
    const char* server_text;   // the address to connect to; NULL when not connecting
    char redirect_buffer[128]; // the last redirect's address
    char connect_buffer[128];  // the address the menus or the command line asked for
    NetAddress server;         // the resolved server
    int32_t state;             // NetClientState
    uint32_t client_id;
    uint32_t race_id;
    int32_t race_ticks, laps;
    uint8_t server_track_hash[20];
    uint32_t nonce;
    int32_t last_described = NO_RIDER_SLOT;
    uint32_t highest_server_tick;
    double last_send_time;
    int32_t unanswered_contacts; // connect packets sent without a reply yet
    int32_t last_gate_count;
    int32_t resend_description;
    NetSlotTables slots;
    // Reliable messages.
    ReliableMessage* outgoing;
    ReliableMessage* incoming;
    uint32_t next_outgoing_sequence;
    uint32_t next_expected_sequence;
    // File upload.
    FileStream* upload_file;
    int32_t upload_allowed;
    double next_chunk_time;
    char upload_final_text[NET_UPLOAD_TEXT_BYTES];
};
// What the race and the renderer read of the connection (the own and local slot, the server's
// tick, the race's start and track, the ghost rules, each slot's last state and ping) is kept
// in the race's net_session, which the client writes directly.
extern NetClient net_client;

// Set the socket and the address to connect to, with the session's online and connecting.
void net_set_socket(int socket);
void net_set_server_text(const char* text);

// Forgets the connection and what its server set (the redirect, the nonce and an open upload
// file stay; the upload waits for a new "sendready").
void net_reset_client(void);
// Every per-slot table emptied, for a new race.
void net_clear_slot_tables(void);
// Sends a datagram to the server; a failure prints "sendto error (...)". 1 when sent.
int net_send_to_server(const void* bytes, int32_t length);
void net_send_connect(void);
// Reads and handles every waiting datagram.
void net_receive_packets(void);
// One datagram from the server (already checked for its sender).
void net_handle_packet(const uint8_t* data, int32_t length);
// The held-back datagrams of the fake lag, dropped.
void net_clear_lag_queue(void);

// ---- Rider descriptions and server commands ----------------------------------------------------
// The local rider's description, terminated, into buffer (size bytes of room).
void net_build_rider_description(char* buffer, int32_t size);
// Fills a slot's description tables from a terminated text.
void net_parse_rider_description(int32_t slot, const char* text);
// One server reliable message, in sequence order: chat, gate times or a command text.
void net_handle_reliable_message(const uint8_t* data, int32_t length);

// ---- Reliable messages and the upload ----------------------------------------------------------
void net_resend_step(void);
void net_upload_step(void);
void net_handle_ack(const uint8_t* data, int32_t length);
void net_handle_incoming_reliable(const uint8_t* data, int32_t length);
// Both lists freed, both sequence counters back to 0.
void net_free_reliable_lists(void);
// The open upload file closed and the final text emptied.
void net_stop_upload(void);

// ---- What the client reads of the shell and the menus ------------------------------------------
// The address of --connect, taken once by the first pump; NULL when none.
const char* net_shell_command_line_address(void);
// --password, NULL when none.
const char* net_shell_password(void);
// --fake-lag (seconds) and --fake-loss (percent).
double net_shell_fake_lag(void);
int32_t net_shell_fake_loss(void);
// The player's arcade setting.
int net_shell_arcade_on(void);
// The "record" setting: online races are recorded as demos.
int32_t net_shell_record_demos(void);
// Where the shape-file flag is kept and the accepted shape digests.
extern int32_t shape_files_match;
enum { SHAPE_DIGESTS = 3 };
extern const char* const accepted_shape_digests[SHAPE_DIGESTS];
// The digest (40 hex digits and a terminator) of the seven shape files as they are now.
void digest_shape_files(char hex[41]);
