// The connection record, its reset, and what the rest of the game reads of it.
#include <stdio.h>
#include <string.h>

#include "net/net_internal.h"

NetClient net_client;

void net_clear_slot_tables(void) {
    memset(&net_client.slots, 0, sizeof net_client.slots);
    memset(net_session.last_state_tick, 0, sizeof net_session.last_state_tick);
    memset(net_session.ping_ticks, 0, sizeof net_session.ping_ticks);
}

void net_set_socket(int socket) {
    net_client.socket = socket;
    net_session.online = socket >= 0;
}

void net_set_server_text(const char* text) {
    net_client.server_text = text;
    net_session.connecting = text != NULL;
}

void net_reset_client(void) {
    NetClient& c = net_client;
    if (c.socket >= 0) net_close(c.socket);
    net_set_socket(-1);
    net_set_server_text(NULL);
    net_session.own_slot = NO_RIDER_SLOT;
    net_session.local_rider_slot = NO_RIDER_SLOT;
    c.state = NET_STATE_CONTACTING;
    c.unanswered_contacts = 0;
    c.client_id = 0;
    c.race_id = 0;
    c.race_ticks = c.laps = 0;
    net_session.race_start_tick = 0;
    net_session.server_tick = 0;
    c.highest_server_tick = 0;
    c.last_gate_count = 0;
    c.last_send_time = 0.0;
    c.resend_description = 0;
    no_arcade_flag = 0;
    // The server's knockout delays are its race's rule: offline a crash holds no one down.
    memset(crash_delay_table, 0, sizeof crash_delay_table);
    c.upload_allowed = 0;
    net_session.off_course_bias = 10.0f;
    net_session.off_course_scale = 1.5f;
    net_free_reliable_lists();
    net_clear_lag_queue();
}

int net_send_to_server(const void* bytes, int32_t length) {
    if (net_client.socket < 0) return 0;
    if (net_send(net_client.socket, bytes, length, &net_client.server) >= 0) return 1;
    if (net_last_error()) console_printf("sendto error (%.100s)", net_last_error());
    return 0;
}

void net_connect_to(const char* address) {
    if (!address) {
        net_set_server_text(NULL);
        return;
    }
    if (address != net_client.connect_buffer)
        snprintf(net_client.connect_buffer, sizeof net_client.connect_buffer, "%s", address);
    net_set_server_text(net_client.connect_buffer);
}

void net_disconnect(void) {
    if (net_client.socket >= 0) {
        uint8_t packet[9];
        int32_t n =
            net_encode_disconnect(packet, (uint32_t)net_session.own_slot, net_client.client_id);
        if (net_send_to_server(packet, n)) console_print("Disconnecting\n");
    }
    net_reset_client();
}

void net_leave_server(void) {
    if (net_client.socket < 0) return;
    if (net_client.state == NET_STATE_CONTACTING) {
        console_print("Disconnected\n");
        net_reset_client();
        return;
    }
    net_client.state = NET_STATE_LEAVING;
}

void net_request_restart(void) {
    if (net_client.socket < 0 || net_client.state != NET_STATE_RACING) return;
    uint8_t packet[13];
    int32_t n =
        net_encode_restart_request(packet, (uint32_t)net_session.own_slot, net_client.client_id);
    if (net_send_to_server(packet, n)) console_print("Requesting restart\n");
}

void net_cleanup(void) {
    net_reset_client();
    net_stop_upload();
}

void net_mark_description_changed(void) {
    net_client.resend_description = 1;
}

int net_is_online(void) {
    return net_session.online;
}
int net_is_racing(void) {
    return net_client.socket >= 0 && net_client.state == NET_STATE_RACING;
}
int32_t net_server_tick(void) {
    return net_session.server_tick;
}
int32_t net_local_rider_slot(void) {
    return net_session.local_rider_slot;
}
int32_t net_own_slot(void) {
    return net_session.own_slot;
}
int32_t net_last_state_tick(int32_t slot) {
    if (slot < 0 || slot >= RIDER_SLOTS) return 0;
    return (int32_t)net_session.last_state_tick[slot];
}
int32_t net_slot_ping_ticks(int32_t slot) {
    if (slot < 0 || slot >= RIDER_SLOTS) return 0;
    return net_session.ping_ticks[slot];
}
float net_off_course_bias(void) {
    return net_session.off_course_bias;
}
float net_off_course_scale(void) {
    return net_session.off_course_scale;
}
const LineupEntry* net_lineup(void) {
    return net_client.slots.lineup;
}
int32_t net_race_start_tick(void) {
    return net_session.race_start_tick;
}
const char* net_race_track(void) {
    return net_session.race_track;
}

int net_slot_description(int32_t slot, RiderDescription* out) {
    if (slot < 0 || slot >= RIDER_SLOTS) return 0;
    const NetSlotTables& t = net_client.slots;
    if (!t.model[slot]) return 0;
    out->model_name = t.model[slot];
    out->number = t.number[slot];
    out->rider_texture = t.rider_texture[slot];
    out->helmet_texture = t.helmet_texture[slot];
    out->bike_texture = t.bike_texture[slot];
    out->wheel_texture = t.wheel_texture[slot];
    out->name = t.name[slot];
    return 1;
}

void net_reset_race_tables(void) {
    net_clear_slot_tables();
    net_session.local_rider_slot = NO_RIDER_SLOT;
    net_session.server_tick = 0;
    net_client.highest_server_tick = 0;
}
