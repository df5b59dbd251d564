// What the console sends to the race server: chat lines, held to one every two seconds, and the
// sendfile command's request to upload a file from the outgoing folder.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "net/net.h"
#include "ui/ui_internal.h"

ConsoleNetOps console_net = {net_is_online, net_queue_reliable};
double last_chat_time;

int send_chat_line(const char* line) {
    if (game_clock_total - last_chat_time <= 2.0) {
        console_print("No one likes a spammer");
        return 0;
    }
    last_chat_time = game_clock_total;
    if (!console_net.is_online()) {
        console_print("Not connected to server");
        return 1;
    }
    size_t length = strlen(line);
    if (length > RELIABLE_PAYLOAD_MAX) length = RELIABLE_PAYLOAD_MAX;
    console_net.queue_reliable(CHAT_SUBTYPE, line, (int32_t)length);
    return 1;
}

static const char outgoing_folder[] = "@outgoing/";
static const char final_word[] = "namefile ";

// The name after the command word of a sendfile line.
static const char* upload_name(const char* line) {
    const char* text = skip_console_space(line);
    if (*text == '/' || *text == '\\') text++;
    text = skip_console_space(text);
    while (*text && !isspace((unsigned char)*text)) text++;
    return skip_console_space(text);
}

// Letters, digits, "_" and "." only: the name can reach no folder but the outgoing one.
static int plain_upload_name(const char* name) {
    for (const char* c = name; *c; c++)
        if (!isalnum((unsigned char)*c) && *c != '_' && *c != '.') return 0;
    return 1;
}

void start_file_upload(const char* line) {
    const char* name = upload_name(line);
    if (!plain_upload_name(name)) {
        console_print("Filename may only contain alphanumeric characters, '_' or '.'");
        return;
    }
    size_t prefix = sizeof outgoing_folder > sizeof final_word ? sizeof outgoing_folder - 1
                                                               : sizeof final_word - 1;
    if (prefix + strlen(name) + 1 > 1024) {
        console_print("Filename too long");
        return;
    }
    if (net_upload_open()) {
        net_upload_close();
        console_print("Stopping previous transfer");
    }
    char path[1024], final_text[1024];
    snprintf(path, sizeof path, "%s%s", outgoing_folder, name);
    FileStream* file = stream_open(path, "rb");
    if (!file) {
        console_print("Can't open file");
        return;
    }
    snprintf(final_text, sizeof final_text, "%s%s", final_word, name);
    net_upload_begin(file, final_text);
    if (!console_net.is_online()) {
        console_print("Not connected to server");
        return;
    }
    console_net.queue_reliable(UPLOAD_SUBTYPE, "sendfile", 8);
    console_print("Sending file");
}
