// Drains the socket each pump call and hands every datagram from the server to its handler;
// datagrams from any other sender are dropped. The test aids --fake-lag and --fake-loss hold
// received datagrams back in a queue, or drop some, before they are handled.
#include <stdlib.h>
#include <string.h>

#include "net/net_internal.h"

namespace {

enum { LAG_QUEUE_ENTRIES = 1024 };

struct LaggedDatagram {
    double arrival;
    uint8_t bytes[NET_MAX_DATAGRAM + 1];
    int32_t length;
    NetAddress from;
};

struct LagQueue {
    LaggedDatagram entries[LAG_QUEUE_ENTRIES];
    int32_t first;
    int32_t count;
};

LagQueue lag_queue;

void print_receive_error(void) {
    if (net_last_error()) console_print(net_last_error());
}

// Fills the queue from the socket while it has room; some datagrams are lost on the way.
void fill_lag_queue(int32_t loss_percent) {
    while (lag_queue.count < LAG_QUEUE_ENTRIES) {
        LaggedDatagram& e =
            lag_queue.entries[(lag_queue.first + lag_queue.count) % LAG_QUEUE_ENTRIES];
        e.length = net_receive(net_client.socket, e.bytes, NET_MAX_DATAGRAM, &e.from);
        if (e.length < 0) {
            print_receive_error();
            return;
        }
        // A draw of 0..32767, whatever the C library's own range.
        if ((rand() & 0x7fff) < loss_percent * 327) continue;
        e.arrival = game_clock_total;
        lag_queue.count++;
    }
}

// The next datagram due, into buffer; its length, or -1 when none is due.
int32_t next_lagged(uint8_t* buffer, NetAddress* from, double lag, int32_t loss_percent) {
    fill_lag_queue(loss_percent);
    if (lag_queue.count == 0) return -1;
    LaggedDatagram& e = lag_queue.entries[lag_queue.first];
    if (!(e.arrival + lag < game_clock_total)) return -1;
    memcpy(buffer, e.bytes, (size_t)e.length);
    *from = e.from;
    lag_queue.first = (lag_queue.first + 1) % LAG_QUEUE_ENTRIES;
    lag_queue.count--;
    return e.length;
}

} // namespace

void net_clear_lag_queue(void) {
    lag_queue.first = 0;
    lag_queue.count = 0;
}

void net_receive_packets(void) {
    static uint8_t buffer[NET_MAX_DATAGRAM + 1];
    while (net_client.socket >= 0) {
        double lag = net_shell_fake_lag();
        int32_t loss = net_shell_fake_loss();
        NetAddress from;
        int32_t n;
        if (lag > 0.0 || loss > 0) {
            n = next_lagged(buffer, &from, lag, loss);
            if (n < 0) return;
        } else {
            n = net_receive(net_client.socket, buffer, NET_MAX_DATAGRAM, &from);
            if (n < 0) {
                print_receive_error();
                return;
            }
        }
        buffer[n] = 0;
        if (n < 1 || !net_same_address(&from, &net_client.server)) continue;
        net_handle_packet(buffer, n);
    }
}
