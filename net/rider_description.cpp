// A rider told to the others in one short text: "model|gear|graphics|wheels|helmet", the number
// and the name on the next two lines. Built for the local rider, parsed into the slot tables.
#include <stdio.h>
#include <string.h>

#include "net/net_internal.h"

static const char* text_or_empty(const char* text) {
    return text ? text : "";
}

void net_build_rider_description(char* buffer, int32_t size) {
    if (size <= 0) return;
    RiderDescription d;
    memset(&d, 0, sizeof d);
    shell_player_description(&d);
    const char* model = text_or_empty(d.model_name);
    const char* gear = text_or_empty(d.rider_texture);
    const char* graphics = text_or_empty(d.bike_texture);
    const char* wheels = text_or_empty(d.wheel_texture);
    const char* helmet = text_or_empty(d.helmet_texture);
    const char* number = text_or_empty(d.number);
    const char* name = text_or_empty(d.name);
    size_t full = strlen(model) + strlen(gear) + strlen(graphics) + strlen(wheels) +
                  strlen(helmet) + strlen(number) + strlen(name) + 6;
    if (full < (size_t)size)
        snprintf(buffer, (size_t)size, "%s|%s|%s|%s|%s\n%s\n%s", model, gear, graphics, wheels,
                 helmet, number, name);
    else
        snprintf(buffer, (size_t)size, "%s\n%s\n%s", model, number, name);
}

// The interned text of [start, end), cut to 1023 characters.
static const char* intern_span(const char* start, const char* end) {
    char piece[1024];
    size_t n = (size_t)(end - start);
    if (n >= sizeof piece) n = sizeof piece - 1;
    memcpy(piece, start, n);
    piece[n] = 0;
    return intern_string(piece);
}

// A picture the server names is loaded from the data tree only: a name that is not a plain
// "@" data name (a path of the machine, "..") stands for the default picture, as an empty one.
static const char* picture_name(const char* start, const char* end) {
    if (end == start) return NULL;
    const char* name = intern_span(start, end);
    return is_safe_data_name(name) ? name : NULL;
}

void net_parse_rider_description(int32_t slot, const char* text) {
    if (slot < 0 || slot >= RIDER_SLOTS || !text) return;
    NetSlotTables& t = net_client.slots;
    const char* first_end = strchr(text, '\n');
    if (!first_end) first_end = text + strlen(text);
    if (*first_end == '\n') {
        const char* number = first_end + 1;
        const char* number_end = strchr(number, '\n');
        if (!number_end) number_end = number + strlen(number);
        size_t n = (size_t)(number_end - number);
        memset(t.number[slot], 0, sizeof t.number[slot]);
        memcpy(t.number[slot], number, n < 3 ? n : 3);
        if (*number_end == '\n') {
            const char* name = number_end + 1;
            const char* name_end = strchr(name, '\n');
            if (!name_end) name_end = name + strlen(name);
            t.name[slot] = intern_span(name, name_end);
        }
    }
    const char** fields[5] = {&t.model[slot], &t.rider_texture[slot], &t.bike_texture[slot],
                              &t.wheel_texture[slot], &t.helmet_texture[slot]};
    const char* at = text;
    for (int k = 0; k < 5; k++) {
        const char* bar = (const char*)memchr(at, '|', (size_t)(first_end - at));
        const char* end = bar ? bar : first_end;
        *fields[k] = k == 0 ? intern_span(at, end) : picture_name(at, end);
        if (!bar) break;
        at = bar + 1;
    }
}
