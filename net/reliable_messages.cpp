// Messages that must arrive once and in order over UDP: the outgoing queue with only its first
// message on the wire until acknowledged, and in-order delivery of the server's messages with
// early ones held back.
#include <stdio.h>
#include <string.h>

#include "net/net_internal.h"

static ReliableMessage* new_message(void) {
    ReliableMessage* m = (ReliableMessage*)xmalloc(sizeof(ReliableMessage));
    memset(m, 0, sizeof *m);
    return m;
}

static void free_list(ReliableMessage** head) {
    while (*head) {
        ReliableMessage* next = (*head)->next;
        mem_free(*head);
        *head = next;
    }
}

void net_free_reliable_lists(void) {
    free_list(&net_client.outgoing);
    free_list(&net_client.incoming);
    net_client.next_outgoing_sequence = 0;
    net_client.next_expected_sequence = 0;
}

void net_queue_reliable(uint8_t subtype, const void* payload, int32_t length) {
    ReliableMessage* m = new_message();
    m->sequence = net_client.next_outgoing_sequence++;
    m->length = net_encode_reliable(m->packet, (uint32_t)net_session.own_slot, net_client.client_id,
                                    m->sequence, subtype, payload, length);
    ReliableMessage** tail = &net_client.outgoing;
    while (*tail) tail = &(*tail)->next;
    *tail = m;
}

void net_resend_step(void) {
    ReliableMessage* first = net_client.outgoing;
    if (!first || !(first->next_send_time < game_clock_total)) return;
    first->next_send_time = game_clock_total + 0.5;
    net_send_to_server(first->packet, first->length);
}

void net_handle_ack(const uint8_t* data, int32_t length) {
    if (length < 5) return;
    ReliableMessage* first = net_client.outgoing;
    if (!first || first->sequence != net_get_u32(data + 1)) return;
    net_client.outgoing = first->next;
    mem_free(first);
}

static void send_ack(uint32_t sequence) {
    uint8_t ack[13];
    net_send_to_server(
        ack, net_encode_ack(ack, (uint32_t)net_session.own_slot, net_client.client_id, sequence));
}

void net_handle_incoming_reliable(const uint8_t* data, int32_t length) {
    if (length < 6) return;
    uint32_t s = net_get_u32(data + 1);
    // An early message that cannot be kept (longer than a node holds, or too far ahead of the
    // expected one) is not acknowledged, so the server sends it again once its turn has come:
    // an acknowledged but dropped message would hold every later one back for good.
    uint32_t ahead = s - net_client.next_expected_sequence;
    if (s > net_client.next_expected_sequence &&
        (length > NET_RELIABLE_PACKET_BYTES || ahead > NET_EARLY_MESSAGES_MAX))
        return;
    send_ack(s);
    if (s < net_client.next_expected_sequence) return;
    if (s == net_client.next_expected_sequence) {
        net_client.next_expected_sequence++;
        net_handle_reliable_message(data, length);
        while (net_client.incoming &&
               net_client.incoming->sequence <= net_client.next_expected_sequence) {
            ReliableMessage* m = net_client.incoming;
            net_client.incoming = m->next;
            net_client.next_expected_sequence++;
            net_handle_reliable_message(m->packet, m->length);
            mem_free(m);
        }
        return;
    }
    ReliableMessage** at = &net_client.incoming;
    while (*at && (*at)->sequence < s) at = &(*at)->next;
    if (*at && (*at)->sequence == s) return;
    ReliableMessage* m = new_message();
    m->sequence = s;
    m->length = length;
    memcpy(m->packet, data, (size_t)length);
    m->next = *at;
    *at = m;
}

void net_stop_upload(void) {
    if (net_client.upload_file) stream_close(net_client.upload_file);
    net_client.upload_file = NULL;
    net_client.upload_final_text[0] = 0;
}

void net_upload_step(void) {
    NetClient& c = net_client;
    if (!c.upload_allowed || game_clock_total < c.next_chunk_time || !c.upload_file) return;
    c.next_chunk_time = game_clock_total + 0.25;
    static const char part[] = "sendpart -";
    uint8_t payload[sizeof part - 1 + NET_UPLOAD_CHUNK];
    memcpy(payload, part, sizeof part - 1);
    int32_t n = stream_read(c.upload_file, payload + sizeof part - 1, NET_UPLOAD_CHUNK);
    if (n > 0) {
        net_queue_reliable(NET_MESSAGE_COMMAND, payload, (int32_t)(sizeof part - 1) + n);
        return;
    }
    stream_close(c.upload_file);
    c.upload_file = NULL;
    // The server's "sendready" was for this file only.
    c.upload_allowed = 0;
    net_queue_reliable(NET_MESSAGE_COMMAND, c.upload_final_text,
                       (int32_t)strlen(c.upload_final_text));
}

int net_upload_open(void) {
    return net_client.upload_file != NULL;
}

void net_upload_close(void) {
    if (net_client.upload_file) stream_close(net_client.upload_file);
    net_client.upload_file = NULL;
}

void net_upload_begin(FileStream* file, const char* final_text) {
    net_upload_close();
    // A new file waits for its own "sendready".
    net_client.upload_allowed = 0;
    net_client.upload_file = file;
    snprintf(net_client.upload_final_text, sizeof net_client.upload_final_text, "%s", final_text);
}
