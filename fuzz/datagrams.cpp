// Every datagram the client handles, through its receive path: the client connects to a race
// server of the target's own on 127.0.0.1, and the input is a sequence of datagrams sent to the
// client's socket, each from the server or from a stranger (whom the sender check must drop),
// with the client's network pump run after each.
//
// Input: records of one flags byte (bit 0: from the stranger; bit 1: a second of game time
// passes first), a 16-bit little-endian length and that many bytes (what is left, when fewer).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "net/net_internal.h"

namespace {

int server_socket = -1;
int stranger_socket = -1;
char server_address[64];

int open_loopback_socket(uint16_t* port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, (sockaddr*)&a, sizeof a) != 0) {
        fprintf(stderr, "datagrams: can't open a loopback socket\n");
        exit(1);
    }
    socklen_t n = sizeof a;
    getsockname(fd, (sockaddr*)&a, &n);
    if (port) *port = ntohs(a.sin_port);
    return fd;
}

// Reads everything the client sent; the address it came from, when anything came.
int drain_server(sockaddr_in* client) {
    int got_any = 0;
    uint8_t buffer[2048];
    for (;;) {
        pollfd p = {server_socket, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return got_any;
        socklen_t n = sizeof *client;
        if (recvfrom(server_socket, buffer, sizeof buffer, 0, (sockaddr*)client, &n) < 0)
            return got_any;
        got_any = 1;
    }
}

// Waits until the datagram just sent has reached the client's socket (loopback is immediate,
// but the kernel may still be queueing it).
void wait_for_client_socket(void) {
    if (net_client.socket < 0) return;
    pollfd p = {net_client.socket, POLLIN, 0};
    poll(&p, 1, 10);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    // A listed track for the race info to name, ready to be loaded when a race starts.
    fuzz_make_track();
    fuzz_list_track("fuzztrack", "Fuzz track");
    shape_files_match = 1;
    uint16_t port = 0;
    server_socket = open_loopback_socket(&port);
    stranger_socket = open_loopback_socket(NULL);
    snprintf(server_address, sizeof server_address, "127.0.0.1:%u", (unsigned)port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net_reset_client();
    net_stop_upload();
    net_client.upload_allowed = 0;
    game_clock_total = 100.0;
    net_connect_to(server_address);
    net_update();
    sockaddr_in client = {};
    if (!drain_server(&client)) {
        net_reset_client();
        return 0;
    }
    size_t at = 0;
    while (at < size && net_client.socket >= 0) {
        uint8_t flags = data[at++];
        size_t length = 0;
        if (at + 2 <= size) length = (size_t)data[at] | (size_t)data[at + 1] << 8;
        at += at + 2 <= size ? 2 : size - at;
        if (length > size - at) length = size - at;
        int from = flags & 1 ? stranger_socket : server_socket;
        sendto(from, data + at, length, 0, (sockaddr*)&client, sizeof client);
        at += length;
        if (flags & 2) game_clock_total += 1.0;
        wait_for_client_socket();
        net_update();
        drain_server(&client);
    }
    net_reset_client();
    net_stop_upload();
    drain_server(&client);
    return 0;
}
