// The demo recorder: the kept older recordings rotated at every start, the text header naming the
// track and every recorded rider, and every 16 ticks a block of the riders' new states taken
// from their histories. The file is written under a temporary name and takes its own name when
// the recording stops, so a crash never leaves a half-written file where a demo was.
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"

namespace {

struct DemoRecording {
    FileStream* stream;
    uint32_t previous_length;
    char target[1024];    // the name the recording takes when it stops
    char temporary[1040]; // where it is written meanwhile
    char save_name[1024]; // the console's name under "demos/", "" for none
};
DemoRecording recording;

const char default_demo[] = "@demos/default.vtdemo";

// A kept recording's name, 00 the newest.
void backup_name(char* out, size_t size, int32_t n) {
    snprintf(out, size, "@demos/default%02d.vtdemo", n);
}

void rotate_backups(void) {
    int32_t kept = shell_demo_backups();
    kept = kept < 0 ? 0 : (kept > 100 ? 100 : kept);
    char from[64], to[64];
    for (int32_t n = kept - 2; n >= 0; n--) {
        backup_name(from, sizeof from, n);
        backup_name(to, sizeof to, n + 1);
        replace_file(from, to);
    }
    if (kept > 0) {
        backup_name(to, sizeof to, 0);
        replace_file(default_demo, to);
    }
}

// Whether a slot's rider goes into the recording: offline the riders simulated here, online also
// the remote riders, and the local player only while he rides.
int slot_is_recorded(int32_t slot) {
    if (!slot_bike[slot]) return 0;
    int32_t kind = slot_kind[slot];
    if (!net_session.online) return kind == SLOT_PLAYER || kind == SLOT_ROBOT;
    if (net_session.local_rider_slot < NO_RIDER_SLOT) return 1;
    return kind == SLOT_PLAYED_BACK || kind == SLOT_ROBOT;
}

// A header text: absent is empty, and a line end inside would end the field early.
void put_header_text(FileStream* stream, const char* text, const char* after) {
    const char* t = text ? text : "";
    stream_printf(stream, "%.*s%s", (int)strcspn(t, "\r\n"), t, after);
}

void write_header(FileStream* stream) {
    int32_t riders = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) riders += slot_is_recorded(slot);
    stream_printf(stream, "VT06 %d %d %d %d\n", riders, race_state.race_ticks, race_state.laps,
                  race_state.start_tick);
    put_header_text(stream, track_folder, "\n");
    int online = net_session.online;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        if (!slot_is_recorded(slot)) continue;
        const Bike* bike = slot_bike[slot];
        RiderDescription looks = {};
        looks.rider_texture = bike_get_rider_texture_name(bike);
        looks.bike_texture = bike_get_bike_texture_name(bike);
        looks.wheel_texture = bike_get_wheel_texture_name(bike);
        looks.helmet_texture = bike_get_head_texture_name(bike);
        if (online) race_slot_description(slot, &looks);
        put_header_text(stream, bike_get_model_name(bike), "|");
        put_header_text(stream, looks.rider_texture, "|");
        put_header_text(stream, looks.bike_texture, "|");
        put_header_text(stream, looks.wheel_texture, "|");
        put_header_text(stream, looks.helmet_texture, "\n");
        put_header_text(stream, bike_get_rider_number(bike), "\n");
        put_header_text(stream, slot_rider_name[slot], "\n\n");
    }
}

void choose_target(void) {
    if (time_trial_mode) {
        char* path = track_file_path("lastlap.vtdemo");
        snprintf(recording.target, sizeof recording.target, "%s", path);
        mem_free(path);
    } else {
        snprintf(recording.target, sizeof recording.target, "%s", default_demo);
    }
    snprintf(recording.temporary, sizeof recording.temporary, "%s.new", recording.target);
}

// One slot's unsaved entries, oldest first, as state entries of the block.
void write_unsaved_entries(FileStream* stream, int32_t slot, int32_t ordinal) {
    int32_t count = rider_history.unsaved[slot];
    int32_t at = rider_history.head[slot] - (count - 1);
    if (at < 0) at += HISTORY_LENGTH;
    for (int32_t k = 0; k < count; k++) {
        uint8_t entry[DEMO_STATE_ENTRY_BYTES];
        entry[0] = (uint8_t)ordinal;
        demo_put_u32(entry + 1, (uint32_t)rider_history.ticks[slot][at]);
        memcpy(entry + 5, rider_history.states[slot][at].bytes, PACKED_STATE_BYTES);
        stream_write(stream, entry, sizeof entry);
        at = at == HISTORY_LENGTH - 1 ? 0 : at + 1;
    }
    rider_history.unsaved[slot] = 0;
}

void write_state_block(void) {
    uint32_t entries = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++)
        if (slot_is_recorded(slot)) entries += (uint32_t)rider_history.unsaved[slot];
    if (entries == 0) return;
    uint32_t length = entries * DEMO_STATE_ENTRY_BYTES;
    uint8_t header[DEMO_BLOCK_HEADER_BYTES];
    demo_put_u32(header, length ^ recording.previous_length);
    demo_put_u32(header + 4, (uint32_t)race_state.current_tick);
    header[8] = DEMO_BLOCK_STATES;
    stream_write(recording.stream, header, sizeof header);
    recording.previous_length = length;
    int32_t ordinal = 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        if (!slot_is_recorded(slot)) continue;
        write_unsaved_entries(recording.stream, slot, ordinal);
        ordinal++;
    }
    stream_flush(recording.stream);
}

} // namespace

int demo_is_recording(void) {
    return recording.stream != NULL;
}

int demo_set_save_name(const char* name) {
    if (name && name[0] == '/') return 0;
    if (!name || !name[0]) {
        recording.save_name[0] = 0;
        return 1;
    }
    char joined[1040];
    int length = snprintf(joined, sizeof joined, "@demos/%s", name);
    if (length < 0 || (size_t)length >= sizeof recording.save_name || !is_safe_data_name(joined))
        return 0;
    snprintf(recording.save_name, sizeof recording.save_name, "%s", name);
    return 1;
}

void demo_start_recording(void) {
    if (recording.stream) demo_stop_recording();
    if (!time_trial_mode) rotate_backups();
    choose_target();
    // A file that cannot be opened leaves the race unrecorded, as a player without a disk
    // to spare would want.
    recording.stream = stream_open(recording.temporary, "wb");
    if (!recording.stream) return;
    write_header(recording.stream);
    stream_flush(recording.stream);
    recording.previous_length = 0;
}

void demo_stop_recording(void) {
    if (!recording.stream) return;
    int written = stream_flush(recording.stream) == 0;
    if (!stream_close(recording.stream)) written = 0;
    recording.stream = NULL;
    char saved[1040];
    const char* target = recording.target;
    if (recording.save_name[0] && !time_trial_mode) {
        snprintf(saved, sizeof saved, "@demos/%s", recording.save_name);
        target = saved;
    }
    recording.save_name[0] = 0;
    if (!written || !replace_file(recording.temporary, target))
        race_printf("Can't write demo '%.900s'\n", target + (target[0] == '@'));
}

void demo_record_text(const char* text) {
    if (!recording.stream) return;
    uint32_t length = (uint32_t)strlen(text);
    uint8_t header[DEMO_BLOCK_HEADER_BYTES];
    demo_put_u32(header, length ^ recording.previous_length);
    demo_put_u32(header + 4, (uint32_t)race_state.current_tick);
    header[8] = DEMO_BLOCK_TEXT;
    stream_write(recording.stream, header, sizeof header);
    stream_write(recording.stream, text, (int32_t)length);
    recording.previous_length = length;
    stream_flush(recording.stream);
}

void demo_record_tick(int32_t forced) {
    if (!recording.stream) return;
    add_simulated_riders_to_history(forced);
    if (!forced && race_state.current_tick % 16 != 0) return;
    write_state_block();
}
