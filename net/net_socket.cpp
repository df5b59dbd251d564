// The one non-blocking UDP socket of the client over BSD sockets: name resolution of "host" or
// "host:port", whole datagrams out and in, and the text of the last failure.
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/net_internal.h"

static const char* last_error_text;

const char* net_last_error(void) {
    return last_error_text;
}

void net_set_last_error(void) {
    int error = errno;
    int32_t code = net_winsock_code(error);
    if (code) {
        last_error_text = net_error_name(code);
        return;
    }
    // A failure without a Winsock counterpart is told by its own number.
    static char number[16];
    snprintf(number, sizeof number, "%d", error);
    last_error_text = number;
}

// The resolver's failures in the socket layer's own names.
static void set_resolver_error(int status) {
    int32_t code = 11001; // host not found
    if (status == EAI_AGAIN) code = 11002;
    if (status == EAI_FAIL) code = 11003;
    if (status == EAI_MEMORY) code = 8;
    if (status == EAI_SYSTEM) {
        net_set_last_error();
        return;
    }
    last_error_text = net_error_name(code);
}

// The port after the last colon when it reads as a number; the text before it is the host.
static int split_host_and_port(const char* text, char* host, size_t host_size, int32_t* port) {
    const char* colon = strrchr(text, ':');
    int number;
    size_t host_length = strlen(text);
    if (colon && sscanf(colon + 1, "%d", &number) == 1) {
        host_length = (size_t)(colon - text);
        *port = number;
    }
    if (host_length >= host_size) return 0;
    memcpy(host, text, host_length);
    host[host_length] = 0;
    return 1;
}

int net_resolve(NetAddress* address, const char* text, int32_t default_port) {
    last_error_text = NULL;
    memset(address, 0, sizeof *address);
    address->length = (int32_t)sizeof(sockaddr_in);
    char host[256];
    int32_t port = default_port;
    if (!text || !split_host_and_port(text, host, sizeof host, &port)) return 0;
    // A port the datagram header cannot carry names no server.
    if (port < 1 || port > 65535) return 0;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = NULL;
    int status = getaddrinfo(host, NULL, &hints, &found);
    if (status != 0 || !found) {
        set_resolver_error(status);
        return 0;
    }
    sockaddr_in in;
    memcpy(&in, found->ai_addr, sizeof in);
    freeaddrinfo(found);
    in.sin_family = AF_INET;
    in.sin_port = htons((uint16_t)port);
    address->address.in = in;
    return 1;
}

int net_open_udp(void) {
    last_error_text = NULL;
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        net_set_last_error();
        return -1;
    }
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        net_set_last_error();
        close(s);
        return -1;
    }
    return s;
}

int32_t net_send(int socket, const void* bytes, int32_t length, const NetAddress* to) {
    last_error_text = NULL;
    ssize_t sent = sendto(socket, bytes, (size_t)length, MSG_NOSIGNAL,
                          (const sockaddr*)&to->address.in, (socklen_t)to->length);
    if (sent < 0) {
        net_set_last_error();
        return -1;
    }
    return (int32_t)sent;
}

int32_t net_receive(int socket, void* buffer, int32_t size, NetAddress* from) {
    last_error_text = NULL;
    memset(from, 0, sizeof *from);
    socklen_t length = (socklen_t)sizeof(sockaddr_in);
    ssize_t got = recvfrom(socket, buffer, (size_t)size, 0, (sockaddr*)&from->address.in, &length);
    if (got < 0) {
        net_set_last_error();
        return -1;
    }
    from->length = (int32_t)length;
    return (int32_t)got;
}

void net_close(int socket) {
    if (socket >= 0) close(socket);
}

int net_same_address(const NetAddress* a, const NetAddress* b) {
    return a->address.in.sin_family == b->address.in.sin_family &&
           a->address.in.sin_port == b->address.in.sin_port &&
           a->address.in.sin_addr.s_addr == b->address.in.sin_addr.s_addr;
}
