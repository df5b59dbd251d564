// What each server datagram does to the connection, in the state it is accepted in. Every
// datagram is outside input: one too short for its fixed fields is ignored, and slot numbers
// are checked before they index a table.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "net/net_internal.h"

namespace {

NetClient& c = net_client;

int in_state(int32_t a, int32_t b) {
    return c.state == a || c.state == b;
}

// Only marks the state. The pump sends the disconnect packet, and the zeroed time spares it the
// wait of up to a second.
void leave(void) {
    c.state = NET_STATE_LEAVING;
    c.last_send_time = 0.0;
}

void take_accepted(const uint8_t* data, int32_t length) {
    // Type byte, slot, client id and version make 13 bytes. The state check drops a repeated
    // acceptance, which would otherwise restart the handshake.
    if (c.state != NET_STATE_CONTACTING || length < 13) return;
    uint32_t slot = net_get_u32(data + 1);
    if (slot >= RIDER_SLOTS) return;
    // Slot and client id are stored before the version is compared, because the disconnect packet
    // that follows a mismatch carries both.
    net_session.own_slot = (int32_t)slot;
    c.client_id = net_get_u32(data + 5);
    if (net_get_u32(data + 9) == NET_PROTOCOL_VERSION) {
        c.state = NET_STATE_ACCEPTED;
        c.last_send_time = 0.0;
    } else {
        console_print("Server version does not match client version\n");
        leave();
    }
}

void take_race_info(const uint8_t* data, int32_t length) {
    NetRaceInfo info;
    if (!in_state(NET_STATE_ACCEPTED, NET_STATE_RESTART_ANNOUNCED)) return;
    if (!net_decode_race_info(data, length, &info)) return;
    // A race_id of 0 means no race is known and any is accepted. After take_new_race it holds the
    // announced race, so late information about the previous one is dropped.
    if (c.race_id != 0 && info.race_id != c.race_id) return;
    c.race_id = info.race_id;
    c.race_ticks = info.race_ticks;
    c.laps = info.laps;
    net_session.race_start_tick = info.start_tick;
    memcpy(c.server_track_hash, info.track_hash, sizeof c.server_track_hash);
    // Only a listed track can become the folder a race loads.
    if (!find_listed_track(info.track_name)) {
        console_printf("Can't find track '%.150s'\n", info.track_name);
        leave();
        return;
    }
    net_session.race_track = intern_string(info.track_name);
    c.state = NET_STATE_TRACK_KNOWN;
    c.last_send_time = 0.0;
    // Nothing of the previous race may survive. A zero highest_server_tick makes time_step set the
    // race clock from the next server tick, and an unset last_described lets descriptions begin
    // again at slot 0.
    net_clear_slot_tables();
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
    net_session.server_tick = 0;
    c.highest_server_tick = 0;
    c.last_gate_count = 0;
    net_session.local_rider_slot = NO_RIDER_SLOT;
    c.last_described = NO_RIDER_SLOT;
}

void take_rider_description(const uint8_t* data, int32_t length) {
    if (!in_state(NET_STATE_TRACK_KNOWN, NET_STATE_RIDERS_ARRIVING) || length < 9) return;
    if (net_get_u32(data + 1) != c.race_id) return;
    uint32_t slot = net_get_u32(data + 5);
    if (slot >= RIDER_SLOTS) return;
    // Slots are taken in rising order only: after slot 3, a repeated 3 or a late 2 is ignored,
    // while 5 is accepted.
    if (c.last_described != NO_RIDER_SLOT && (int32_t)slot <= c.last_described) return;
    // The text has no length field. It ends at the zero net_receive_packets writes behind the
    // datagram, so a packet of exactly 9 bytes gives an empty text.
    net_parse_rider_description((int32_t)slot, (const char*)data + 9);
    c.last_described = (int32_t)slot;
    c.slots.lineup[slot] = LINEUP_REMOTE;
    c.state = NET_STATE_RIDERS_ARRIVING;
    c.last_send_time = 0.0;
}

void take_join(const uint8_t* data, int32_t length) {
    if (!in_state(NET_STATE_TRACK_KNOWN, NET_STATE_RIDERS_ARRIVING) || length < 9) return;
    if (net_get_u32(data + 1) != c.race_id) return;
    uint32_t local = net_get_u32(data + 5);
    // NO_RIDER_SLOT itself is allowed. The client then joins without a local rider, and
    // racing_step sends neither gates nor states.
    if (local > NO_RIDER_SLOT) return;
    // The lineup and the own description must be in place before restart_race, which is handed the
    // lineup.
    c.slots.lineup[net_session.own_slot] = LINEUP_PLAYER;
    net_parse_rider_description(net_session.own_slot, (const char*)data + 9);
    net_session.local_rider_slot = (int32_t)local;
    restart_race(c.slots.lineup, 0, net_shell_record_demos(), c.race_ticks, c.laps, 0);
    c.state = NET_STATE_JOINED;
    c.last_send_time = 0.0;
    // Compared only after restart_race, so the race is already set up when a mismatch turns the
    // joined state into leaving.
    if (memcmp(track_hash, c.server_track_hash, sizeof track_hash) != 0) {
        console_printf("Client track modified - does not match server's track (%.100s)\n",
                       net_session.race_track);
        leave();
    }
}

// The echo is a tick this client sent; one still to come or beyond the clock's range is no
// measurement of the way there and back.
void set_own_ping(uint32_t echo) {
    if (echo == 0 || echo > (uint32_t)INT32_MAX || (int32_t)echo > race_state.current_tick) return;
    // The difference is the whole round trip in ticks: an echo of 1480 at tick 1500 gives 20.
    net_session.ping_ticks[net_session.own_slot] = race_state.current_tick - (int32_t)echo;
}

void print_race_length(void) {
    // Rounds to the nearest minute: 90 seconds give 2, 89 give 1.
    int32_t minutes = (int32_t)trunc(c.race_ticks * RACE_TICK_LENGTH / 60.0 + 0.5);
    if (c.race_ticks > 0 && c.laps > 0)
        console_printf("%d minutes + %d laps", (int)minutes, (int)c.laps);
    else if (c.race_ticks > 0)
        console_printf("%d minutes", (int)minutes);
    else
        console_printf("%d laps", (int)c.laps);
}

void time_step(uint32_t server_tick) {
    // A tick the race clock cannot hold is no time of this race.
    if (server_tick > (uint32_t)INT32_MAX) return;
    // Tested before highest_server_tick is raised, so only the race's first tick sets the local
    // clock. Later ticks update just the server's side, and a datagram overtaken on the way cannot
    // turn that back.
    if (c.highest_server_tick == 0) race_state.current_tick = (int32_t)server_tick;
    if (server_tick > c.highest_server_tick) {
        c.highest_server_tick = server_tick;
        net_session.server_tick = (int32_t)server_tick;
    }
    // The first clock packet after joining starts the racing state, so the race length is printed
    // once per race.
    if (c.state == NET_STATE_JOINED) {
        print_race_length();
        c.state = NET_STATE_RACING;
    }
}

// The clock packets are taken only for the race being ridden.
int racing_packet(const uint8_t* data, int32_t length, int32_t fixed) {
    // The length is tested before the race id is read, so a short datagram is never read past its
    // end.
    return in_state(NET_STATE_JOINED, NET_STATE_RACING) && length >= fixed &&
           net_get_u32(data + 1) == c.race_id;
}

void take_time(const uint8_t* data, int32_t length) {
    if (!racing_packet(data, length, 13)) return;
    // The echo is measured before time_step, which may move current_tick to the server's time.
    set_own_ping(net_get_u32(data + 9));
    time_step(net_get_u32(data + 5));
}

void take_state_record(const NetStateRecord& r) {
    // The bound comes first because the other two tests index by the slot. Records for slots that
    // are not played back are skipped.
    if (r.slot >= RIDER_SLOTS || slot_kind[r.slot] != SLOT_PLAYED_BACK || !slot_bike[r.slot])
        return;
    // A tick the race clock cannot hold is no state of this race.
    if (r.tick > (uint32_t)INT32_MAX || r.tick <= net_session.last_state_tick[r.slot]) return;
    // Only newer ticks get here: after 400, a late 396 or a second 400 has been dropped, so each
    // rider's history grows in tick order.
    net_session.last_state_tick[r.slot] = r.tick;
    net_session.ping_ticks[r.slot] = (int32_t)r.ping;
    add_state_to_history((int32_t)r.slot, &r.state, (int32_t)r.tick);
}

void take_states(const uint8_t* data, int32_t length) {
    if (!racing_packet(data, length, 17)) return;
    uint32_t echo = net_get_u32(data + 9);
    uint32_t count = net_get_u32(data + 13);
    int32_t at = 17;
    // The count comes from the packet, so the length check inside bounds the loop. With a count of
    // 3 and room for two records, both are applied and the third ends the call before echo and
    // tick are used.
    for (uint32_t k = 0; k < count; k++, at += NET_STATE_RECORD_BYTES) {
        if (at + NET_STATE_RECORD_BYTES > length) {
            console_print("State packet too small");
            return;
        }
        NetStateRecord record;
        net_decode_state_record(data + at, &record);
        take_state_record(record);
    }
    // Only a whole packet's echo and tick are taken: a cut one may carry neither intact.
    if (count > 0) set_own_ping(echo);
    time_step(net_get_u32(data + 5));
}

void take_new_race(const uint8_t* data, int32_t length) {
    if (!in_state(NET_STATE_JOINED, NET_STATE_RACING) || length < 5) return;
    uint32_t race = net_get_u32(data + 1);
    // Race ids must rise, so a repeated announcement changes nothing.
    if (race <= c.race_id) return;
    c.race_id = race;
    // The racing state never updates last_send_time, so after a second of racing the restart
    // acknowledgment is already due.
    c.state = NET_STATE_RESTART_ANNOUNCED;
}

// The nonce ties the redirect to this client's own connect packet. The address is cut to 127
// characters and set after the reset, so that it is the one left standing.
void take_redirect(const uint8_t* data, int32_t length) {
    if (c.state != NET_STATE_CONTACTING || length < 5 || net_get_u32(data + 1) != c.nonce) return;
    snprintf(c.redirect_buffer, sizeof c.redirect_buffer, "%.127s", (const char*)data + 5);
    net_reset_client();
    net_set_server_text(c.redirect_buffer);
}

} // namespace

void net_handle_packet(const uint8_t* data, int32_t length) {
    if (length < 1) return;
    // Until take_accepted has stored a slot, race packets are dropped here. take_join and
    // set_own_ping index tables with own_slot and do not check it themselves.
    int has_slot = net_session.own_slot != NO_RIDER_SLOT;
    switch (data[0]) {
    case NET_PACKET_SERVER_FULL:
        // The state stays as it is, so a client still contacting keeps asking every second and
        // gets in when a place is free.
        console_print("Server is full\n");
        break;
    case NET_PACKET_ACCEPTED:
        take_accepted(data, length);
        break;
    case NET_PACKET_RACE_INFO:
        if (has_slot) take_race_info(data, length);
        break;
    case NET_PACKET_RIDER_DESCRIPTION:
        if (has_slot) take_rider_description(data, length);
        break;
    case NET_PACKET_JOIN:
        if (has_slot) take_join(data, length);
        break;
    case NET_PACKET_TIME:
        if (has_slot) take_time(data, length);
        break;
    case NET_PACKET_STATE:
        if (has_slot) take_states(data, length);
        break;
    case NET_PACKET_NEW_RACE:
        if (has_slot) take_new_race(data, length);
        break;
    case NET_PACKET_DISCONNECT:
        console_print("Disconnected\n");
        // The server has already ended the connection, so the client resets at once. After an
        // error packet it leaves through the disconnect packet instead.
        net_reset_client();
        break;
    case NET_PACKET_ERROR:
        console_print((const char*)data + 1);
        leave();
        break;
    case NET_PACKET_RELIABLE:
        net_handle_incoming_reliable(data, length);
        break;
    case NET_PACKET_ACK:
        net_handle_ack(data, length);
        break;
    case NET_PACKET_REDIRECT:
        take_redirect(data, length);
        break;
    default:
        break;
    }
}
