// The pump, once a physics tick: opens the connection when an address is set, drains the
// socket, runs the upload and the reliable resend, and sends what the connection state calls
// for (once a second; the racing state streams the own rider every fourth tick).
#include <stdio.h>
#include <string.h>

#include "net/net_internal.h"

// The command line's address counts as set from the start of the run.
static void adopt_command_line_address(void) {
    // The latch is set by whichever of net_update and net_is_connecting runs first, so an address
    // dropped after a failed connection is not taken up again from the command line.
    static int taken;
    if (taken) return;
    taken = 1;
    const char* address = net_shell_command_line_address();
    if (address && !net_client.server_text) net_connect_to(address);
}

static const char* password(void) {
    // An empty password counts as none, so the flag in the connect packet and the proof in the
    // client info agree.
    const char* p = net_shell_password();
    return p && p[0] ? p : NULL;
}

// Repeats reuse the nonce that open_connection made, because take_redirect accepts only a redirect
// carrying that same number.
void net_send_connect(void) {
    uint8_t packet[21];
    int32_t n = net_encode_connect(packet, password() != NULL, net_client.nonce);
    if (net_send_to_server(packet, n)) console_print("Contacting server\n");
}

// 1 with the socket open and the connect packet sent; else the address is dropped.
static int open_connection(void) {
    NetClient& c = net_client;
    const char* refusal = NULL;
    if (!shape_files_match) {
        refusal = "Fixed file mismatch\n";
    } else if (!net_resolve(&c.server, c.server_text, NET_DEFAULT_PORT)) {
        refusal = "Can't resolve address\n";
    } else {
        net_set_socket(net_open_udp());
        if (c.socket < 0) refusal = "Can't create socket\n";
    }
    // Each failure ends here with the address dropped, so net_update does not try again and print
    // the same refusal every tick.
    if (refusal) {
        console_print(refusal);
        net_set_server_text(NULL);
        return 0;
    }
    c.state = NET_STATE_CONTACTING;
    // The nonce must be set before net_send_connect, which puts it in the packet. Stamping
    // last_send_time as well leaves a full second before the first repeat.
    c.nonce = net_make_nonce(game_clock_total);
    c.last_send_time = game_clock_total;
    net_send_connect();
    return 1;
}

static void send_client_info(void) {
    NetClient& c = net_client;
    char description[NET_MAX_DATAGRAM - 41];
    net_build_rider_description(description, (int32_t)sizeof description);
    const char* p = password();
    // The proof depends on client_id, so it can be made only after take_accepted has stored one.
    // Without a password it is 0.
    uint32_t proof = p ? net_password_proof(p, c.client_id) : 0;
    uint8_t packet[NET_MAX_DATAGRAM];
    int32_t n = net_encode_client_info(packet, (uint32_t)net_session.own_slot, c.client_id, proof,
                                       c.nonce, description);
    // The description travels in this packet, so a pending change needs no separate message once
    // racing starts.
    c.resend_description = 0;
    if (net_send_to_server(packet, n)) console_print("Sending client info\n");
}

// Sends the packet that fits the current state but never advances the state. The packet handlers
// do that when the server answers, so a lost packet is simply repeated a second later.
static void run_state_action(void) {
    NetClient& c = net_client;
    uint8_t packet[32];
    uint32_t slot = (uint32_t)net_session.own_slot;
    switch (c.state) {
    case NET_STATE_CONTACTING:
        // A server that never answers is said to now and then: the player can give up
        // (Disconnect) instead of waiting behind "Contacting server" for good.
        if (++c.unanswered_contacts % 5 == 0) console_printf("No answer from %s\n", c.server_text);
        net_send_connect();
        break;
    case NET_STATE_ACCEPTED:
        send_client_info();
        break;
    case NET_STATE_TRACK_KNOWN:
        if (net_send_to_server(packet, net_encode_race_reply(packet, NET_PACKET_TRACK_ACK, slot,
                                                             c.client_id, c.race_id)))
            console_print("Sending track acknowledgment\n");
        break;
    case NET_STATE_RIDERS_ARRIVING:
        // The acknowledgment names the highest slot described so far, the same mark
        // take_rider_description uses to drop repeats.
        if (net_send_to_server(packet, net_encode_bike_ack(packet, slot, c.client_id, c.race_id,
                                                           (uint32_t)c.last_described)))
            console_printf("Sending bike acknowledgment %d\n", (int)c.last_described);
        break;
    case NET_STATE_JOINED:
        net_send_to_server(
            packet, net_encode_race_reply(packet, NET_PACKET_JOINED, slot, c.client_id, c.race_id));
        break;
    case NET_STATE_RESTART_ANNOUNCED:
        if (net_send_to_server(packet, net_encode_race_reply(packet, NET_PACKET_RESTART_ACK, slot,
                                                             c.client_id, c.race_id)))
            console_print("Sending restart\n");
        break;
    case NET_STATE_LEAVING:
        if (net_send_to_server(packet, net_encode_disconnect(packet, slot, c.client_id)))
            console_print("Disconnecting\n");
        break;
    default:
        break;
    }
}

// Racing: the own rider's gate reports and state stream, and a changed description.
static void racing_step(void) {
    NetClient& c = net_client;
    // An own_slot at or past RIDER_SLOTS gives no bike instead of reading beyond the table.
    Bike* own = net_session.own_slot < RIDER_SLOTS ? slot_bike[net_session.own_slot] : NULL;
    if (own && net_session.local_rider_slot != NO_RIDER_SLOT) {
        int32_t gates = bike_get_gate_count(own);
        // take_race_info zeroes last_gate_count, so the first passing (count 1) reports gate index
        // 0 and its tick. A report is queued once per change, hence the reliable queue.
        if (gates != c.last_gate_count) {
            c.last_gate_count = gates;
            uint8_t report[12];
            net_put_u32(report, c.race_id);
            net_put_u32(report + 4, (uint32_t)(gates - 1));
            net_put_u32(report + 8, (uint32_t)bike_get_gate_tick(own, gates - 1));
            net_queue_reliable(NET_MESSAGE_GATE_TIMES, report, 12);
        }
        // States bypass the reliable queue: a lost one is replaced four ticks later, while a
        // queued one would hold up the messages behind it.
        if (race_state.current_tick % 4 == 0) {
            PackedRiderState state;
            bike_pack_state(own, &state);
            uint8_t packet[NET_STATE_PACKET_BYTES];
            int32_t n =
                net_encode_state(packet, (uint32_t)net_session.own_slot, c.client_id, c.race_id,
                                 c.highest_server_tick, (uint32_t)race_state.current_tick, &state);
            net_send_to_server(packet, n);
        }
    }
    int page_open = net_menu_hooks.description_page_open && net_menu_hooks.description_page_open();
    // While the description page is open the flag stays set, so several edits go out as one
    // message after it closes. Without a hook the page counts as closed.
    if (c.resend_description && !page_open) {
        char description[NET_DESCRIPTION_ROOM + 1];
        net_build_rider_description(description, (int32_t)sizeof description);
        net_queue_reliable(NET_MESSAGE_DESCRIPTION, description, (int32_t)strlen(description));
        c.resend_description = 0;
    }
}

void net_update(void) {
    NetClient& c = net_client;
    adopt_command_line_address();
    if (!c.server_text) return;
    if (c.socket < 0 && !open_connection()) return;
    // Between server packets the estimate advances by one per tick. Zero means no server time is
    // known yet, so it stays zero. This precedes the receive step so that a fresh server tick is
    // not advanced again.
    if (net_session.server_tick > 0) net_session.server_tick++;
    net_receive_packets();
    // A handler may have reset the client during the drain, leaving no socket for the steps below.
    if (c.socket < 0) return;
    // The upload runs before the resend, so a chunk queued on an empty queue can leave in the same
    // tick.
    net_upload_step();
    net_resend_step();
    // Handlers set last_send_time to 0.0 to have the new state's packet sent in this same call.
    // Otherwise a packet sent at 12.0 is followed by the next at 13.0.
    if (c.state == NET_STATE_RACING) {
        racing_step();
    } else if (c.last_send_time + 1.0 <= game_clock_total) {
        c.last_send_time = game_clock_total;
        run_state_action();
    }
}

// Stays true after the connection is made, for as long as an address is set. Adopting the address
// here gives the right answer even before the first net_update.
int net_is_connecting(void) {
    adopt_command_line_address();
    return net_client.server_text != NULL;
}
