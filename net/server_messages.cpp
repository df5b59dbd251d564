// What the server says through reliable messages, taken in sequence order: chat lines, the
// other riders' gate times, and command texts that set race rules or answer an upload.
#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "net/net_internal.h"

enum { KNOCKOUT_MAX_TICKS = 460800 }; // one hour

// The payload as a terminated text, cut to what a reliable message can carry.
static void payload_text(const uint8_t* data, int32_t length, char* text, size_t size) {
    size_t n = length > 6 ? (size_t)(length - 6) : 0;
    if (n >= size) n = size - 1;
    memcpy(text, data + 6, n);
    text[n] = 0;
}

// 1 when text, after white space, is word followed by white space or its end.
static int starts_with_word(const char* text, const char* word) {
    while (isspace((unsigned char)*text)) text++;
    size_t n = strlen(word);
    return strncmp(text, word, n) == 0 && (text[n] == 0 || isspace((unsigned char)text[n]));
}

static void forbid_arcade(void) {
    no_arcade_flag = 1;
    if (net_shell_arcade_on()) console_print("Arcade physics disabled");
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++)
        if (slot_kind[slot] == SLOT_PLAYER && slot_bike[slot]) bike_set_arcade(slot_bike[slot], 0);
}

static void read_knockout_table(const char* text) {
    const char* at = strstr(text, "knockout") + 8;
    int32_t previous = 0;
    for (int k = 0; k < 16; k++) {
        char* end;
        long value = strtol(at, &end, 10);
        if (end == at) {
            value = previous;
        } else {
            at = end;
            value = value < 0                          ? 0
                    : value > (long)KNOCKOUT_MAX_TICKS ? (long)KNOCKOUT_MAX_TICKS
                                                       : value;
        }
        crash_delay_table[k] = (int32_t)value;
        previous = (int32_t)value;
    }
}

// A rule value that is a real number of 0 or more (a time and a factor); anything else leaves
// the rule as it was.
static void take_rule_value(const char* text, const char* format, float* rule) {
    float value;
    if (sscanf(text, format, &value) != 1 || !isfinite(value)) return;
    if (value < 0) {
        console_printf("Server rule '%.100s' ignored: below 0", text);
        return;
    }
    *rule = value;
}

static void run_command(const char* text) {
    if (strcmp(text, "no_arcade") == 0) {
        forbid_arcade();
    } else if (strncmp(text, "off_course_bias", 15) == 0) {
        take_rule_value(text, "off_course_bias %f", &net_session.off_course_bias);
    } else if (strncmp(text, "off_course_scale", 16) == 0) {
        take_rule_value(text, "off_course_scale %f", &net_session.off_course_scale);
    } else if (starts_with_word(text, "knockout")) {
        read_knockout_table(text);
    } else if (strcmp(text, "sendready") == 0) {
        net_client.upload_allowed = 1;
    } else if (starts_with_word(text, "senddenied")) {
        console_print("Send file denied");
        net_client.upload_allowed = 0;
        net_stop_upload();
    }
}

static void take_gate_times(const uint8_t* data, int32_t length) {
    if (length < 14 || net_get_u32(data + 6) != net_client.race_id) return;
    uint32_t count = net_get_u32(data + 10);
    const uint8_t* record = data + 14;
    for (uint32_t k = 0; k < count && record + 12 <= data + length; k++, record += 12) {
        uint32_t slot = net_get_u32(record);
        uint32_t gate = net_get_u32(record + 4);
        int32_t tick = (int32_t)net_get_u32(record + 8);
        if (slot >= RIDER_SLOTS || (int32_t)slot == net_session.own_slot || !slot_bike[slot])
            continue;
        // A gate this race cannot reach is not taken: the count would put the rider ahead of
        // everyone.
        if (gate >= (uint32_t)INT32_MAX) continue;
        // Ticks count from 0; a passing before the clock began is no passing.
        if (tick < 0) continue;
        bike_set_gate_tick(slot_bike[slot], (int32_t)gate, tick);
        if (bike_get_gate_tick(slot_bike[slot], (int32_t)gate) != tick) continue;
        bike_set_gate_count(slot_bike[slot], (int32_t)gate + 1);
    }
    update_standings();
}

void net_handle_reliable_message(const uint8_t* data, int32_t length) {
    if (length < 6) return;
    char text[NET_RELIABLE_PACKET_BYTES + 1];
    switch (data[5]) {
    case NET_MESSAGE_CHAT:
        payload_text(data, length, text, sizeof text);
        console_print(text);
        demo_record_text(text);
        break;
    case NET_MESSAGE_GATE_TIMES:
        take_gate_times(data, length);
        break;
    case NET_MESSAGE_COMMAND:
        payload_text(data, length, text, sizeof text);
        run_command(text);
        break;
    default:
        break;
    }
}
