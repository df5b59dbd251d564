// The demo reader: the text header that names the track and the recorded riders, and the blocks
// of rider states read into the histories ahead of the current tick. Everything in a demo file
// comes from outside: counts are bounded, names confined, and a damaged file stops the reading
// with a message rather than a wrong pose.
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"

RiderDescription demo_riders[RIDER_SLOTS];
int32_t demo_rider_slot[RIDER_SLOTS];
int32_t playback_rider_count;
const char* demo_track_name;
const char* demo_explicit_path;
DemoPlayback demo_playback;

namespace {

enum { HEADER_LINE = 1024 };
// Block ticks beyond this (97 days of racing) are taken for a damaged file: the clock would
// run out of range.
const int64_t LAST_PLAUSIBLE_TICK = (int64_t)1 << 30;

// A header line into line; 0 when none is left or it is not ended by a line feed.
int read_header_line(FileStream* stream, char* line, uint32_t* consumed) {
    if (!stream_gets(stream, line, HEADER_LINE)) return 0;
    size_t length = strlen(line);
    *consumed += (uint32_t)length;
    return length > 0 && line[length - 1] == '\n';
}

void strip_line_end(char* line) {
    line[strcspn(line, "\n")] = 0;
}

// An interned header text; an empty text is none.
const char* header_text(const char* text) {
    return text[0] ? intern_string(text) : NULL;
}

// A picture name of the header: only a plain data name may reach the file layer.
const char* header_picture(const char* text) {
    const char* name = header_text(text);
    return name && is_safe_data_name(name) ? name : NULL;
}

// "model|rider|bike|wheel|helmet": up to five pieces, the last ending at a further "|".
void split_description(char* line, RiderDescription* rider) {
    strip_line_end(line);
    char* pieces[5] = {line, NULL, NULL, NULL, NULL};
    for (int k = 1; k < 5 && pieces[k - 1]; k++) {
        char* bar = strchr(pieces[k - 1], '|');
        if (!bar) break;
        *bar = 0;
        pieces[k] = bar + 1;
    }
    if (pieces[4]) pieces[4][strcspn(pieces[4], "|")] = 0;
    rider->model_name = header_text(pieces[0]);
    rider->rider_texture = pieces[1] ? header_picture(pieces[1]) : NULL;
    rider->bike_texture = pieces[2] ? header_picture(pieces[2]) : NULL;
    rider->wheel_texture = pieces[3] ? header_picture(pieces[3]) : NULL;
    rider->helmet_texture = pieces[4] ? header_picture(pieces[4]) : NULL;
}

// The number line's first three characters.
const char* header_number(const char* line) {
    char number[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3 && line[k] && line[k] != '\n'; k++) number[k] = line[k];
    return intern_string(number);
}

void empty_rider_tables(void) {
    memset(demo_riders, 0, sizeof demo_riders);
    for (int32_t i = 0; i < RIDER_SLOTS; i++) demo_rider_slot[i] = -1;
    demo_track_name = NULL;
    playback_rider_count = 0;
}

// The magic line "VT%d %d %d %d %d": version, riders, race ticks, laps, start tick.
int read_magic_line(const char* line, int32_t* numbers) {
    int got = sscanf(line, "VT%d %d %d %d %d", &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                     &numbers[4]);
    if (got < 3 || numbers[0] < 4 || numbers[0] > 6) return 0;
    if (numbers[1] < 0 || numbers[1] > RIDER_SLOTS) return 0;
    if (got < 4) numbers[3] = race_state.laps;
    if (got < 5) numbers[4] = DEMO_DEFAULT_START_TICK;
    // A race of negative length or a start before the clock begins has no meaning here.
    for (int k = 2; k < 5; k++)
        if (numbers[k] < 0) numbers[k] = 0;
    return 1;
}

int read_header(FileStream* stream, uint32_t* consumed) {
    char line[HEADER_LINE];
    int32_t numbers[5];
    if (!read_header_line(stream, line, consumed) || !read_magic_line(line, numbers)) return 0;
    if (!read_header_line(stream, line, consumed)) return 0;
    strip_line_end(line);
    demo_track_name = header_text(line);
    int32_t version = numbers[0];
    for (int32_t i = 0; i < numbers[1]; i++) {
        if (!read_header_line(stream, line, consumed)) return 0;
        split_description(line, &demo_riders[i]);
        if (!read_header_line(stream, line, consumed)) return 0;
        demo_riders[i].number = header_number(line);
        if (version < 6) continue;
        if (!read_header_line(stream, line, consumed)) return 0;
        strip_line_end(line);
        demo_riders[i].name = header_text(line);
        do {
            if (!read_header_line(stream, line, consumed)) return 0;
        } while (strcmp(line, "\n") != 0);
    }
    demo_playback.version = version;
    demo_playback.rider_count = numbers[1];
    race_state.race_ticks = numbers[2];
    race_state.laps = numbers[3];
    race_state.start_tick = numbers[4];
    return 1;
}

const char* playback_file_name(char** owned) {
    *owned = NULL;
    if (demo_explicit_path) return demo_explicit_path;
    if (time_trial_mode) return *owned = track_file_path("fastlap.vtdemo");
    return "@demos/default.vtdemo";
}

// A block that cannot be read right stops the reading for the rest of the playback.
void stop_on_damage(const char* what, int64_t tick) {
    if (demo_playback.damaged) return;
    demo_playback.damaged = 1;
    race_printf("Demo file is damaged (%s near tick %lld): playback stops there\n", what,
                (long long)tick);
}

// Back to the start of the block being read: a block cut short is read again whole by a later
// call (a file still being written has grown by then); states already taken are kept once.
void retry_block_later(void) {
    stream_seek(demo_playback.stream, demo_playback.next_block);
}

// 1 when the file holds the block's last byte (a seek alone passes the end of the data).
int block_is_whole(uint64_t end) {
    if (end <= (uint64_t)demo_playback.next_block + DEMO_BLOCK_HEADER_BYTES) return 1;
    uint8_t last;
    return stream_seek(demo_playback.stream, (uint32_t)(end - 1)) &&
           stream_read(demo_playback.stream, &last, 1) == 1;
}

// The states of a type-1 block; 0 when it was cut short.
int read_state_entries(uint32_t length, int32_t offset) {
    for (uint32_t k = 0; k < length / DEMO_STATE_ENTRY_BYTES; k++) {
        uint8_t entry[DEMO_STATE_ENTRY_BYTES];
        if (stream_read(demo_playback.stream, entry, sizeof entry) != (int32_t)sizeof entry)
            return 0;
        int32_t ordinal = entry[0];
        int32_t slot = ordinal < RIDER_SLOTS ? demo_rider_slot[ordinal] : -1;
        int64_t tick = (int64_t)(int32_t)demo_get_u32(entry + 1) + offset;
        if (tick < 0 || tick > LAST_PLAUSIBLE_TICK) continue;
        PackedRiderState state;
        memcpy(state.bytes, entry + 5, PACKED_STATE_BYTES);
        add_state_to_history(slot, &state, (int32_t)tick);
    }
    return 1;
}

// A chat message recorded with the race: its first 1023 bytes on the console.
int read_text_block(uint32_t length) {
    char text[1024];
    int32_t want = length < sizeof text - 1 ? (int32_t)length : (int32_t)sizeof text - 1;
    if (stream_read(demo_playback.stream, text, want) != want) return 0;
    text[want] = 0;
    console_print(text);
    return 1;
}

// One block of a version-6 demo; 0 ends the call.
int read_one_block(void) {
    DemoPlayback* p = &demo_playback;
    uint8_t header[DEMO_BLOCK_HEADER_BYTES];
    int32_t got = stream_read(p->stream, header, sizeof header);
    if (got != (int32_t)sizeof header) {
        retry_block_later();
        return 0;
    }
    uint32_t length = demo_get_u32(header) ^ p->previous_length;
    int64_t tick = (int32_t)demo_get_u32(header + 4);
    uint64_t end = (uint64_t)p->next_block + DEMO_BLOCK_HEADER_BYTES + length;
    if (end > UINT32_MAX) {
        stop_on_damage("a block longer than the file can be", tick);
        return 0;
    }
    int states = header[8] == DEMO_BLOCK_STATES && length % DEMO_STATE_ENTRY_BYTES == 0;
    if (states && (tick < 0 || tick > LAST_PLAUSIBLE_TICK)) {
        stop_on_damage("a block tick out of range", tick);
        return 0;
    }
    // The recorder never holds more than a full history of every slot for one block: a longer
    // state block is a damaged length word, not a block still being written.
    if (states && length > (uint32_t)RIDER_SLOTS * HISTORY_LENGTH * DEMO_STATE_ENTRY_BYTES) {
        stop_on_damage("a state block longer than any recorded", tick);
        return 0;
    }
    // Nothing is taken from a block before its last byte is there: a block cut short is tried
    // again later with one byte's probe, not by reading the rest of the file as states.
    uint32_t payload = p->next_block + (uint32_t)DEMO_BLOCK_HEADER_BYTES;
    if (!block_is_whole(end) || (end > payload && !stream_seek(p->stream, payload))) {
        retry_block_later();
        return 0;
    }
    if (states && p->first_state_tick == -1) {
        p->first_state_tick = (int32_t)tick;
        if (time_trial_mode)
            p->tick_offset = race_state.current_tick - (int32_t)tick;
        else
            race_state.current_tick = (int32_t)tick;
    }
    int whole = 1;
    if (states) whole = read_state_entries(length, p->tick_offset);
    if (header[8] == DEMO_BLOCK_TEXT) whole = read_text_block(length);
    // The rest of the block is passed over.
    if (!whole || !stream_seek(p->stream, (uint32_t)end)) {
        retry_block_later();
        return 0;
    }
    p->previous_length = length;
    p->next_block = (uint32_t)end;
    if (p->first_state_tick != -1) {
        int64_t ahead = tick + p->tick_offset;
        p->read_ahead_tick = ahead > LAST_PLAUSIBLE_TICK ? (int32_t)LAST_PLAUSIBLE_TICK
                                                         : (ahead < 0 ? 0 : (int32_t)ahead);
    }
    return 1;
}

void read_blocks_v6(void) {
    for (int32_t n = 0; n < DEMO_BLOCKS_PER_CALL && !demo_playback.damaged; n++) {
        if (demo_playback.read_ahead_tick - DEMO_READ_AHEAD_TICKS > race_state.current_tick) return;
        if (!read_one_block()) return;
    }
}

// Versions 4 and 5: one fixed-size record per rider and tick, dealt to the played-back slots in
// slot order.
void read_records_old(void) {
    DemoPlayback* p = &demo_playback;
    int32_t size = packed_state_size(p->version);
    if (size <= 0 || size > PACKED_STATE_BYTES) return;
    if (p->first_state_tick == -1) {
        p->first_state_tick = race_state.current_tick;
        p->read_ahead_tick = race_state.current_tick;
    }
    while (p->read_ahead_tick - 8 <= race_state.current_tick) {
        int32_t slot = 0;
        for (int32_t i = 0; i < p->rider_count; i++) {
            while (slot < RIDER_SLOTS && (!slot_bike[slot] || slot_kind[slot] != SLOT_PLAYED_BACK))
                slot++;
            PackedRiderState state;
            memset(&state, 0, sizeof state);
            int whole = stream_read(p->stream, state.bytes, size) == size;
            if (slot >= RIDER_SLOTS) continue;
            if (whole) add_state_to_history(slot, &state, p->read_ahead_tick);
            if (race_sound_hooks.set_level) race_sound_hooks.set_level(slot, whole ? 1.0f : 0.0f);
            slot++;
        }
        p->read_ahead_tick++;
    }
}

} // namespace

int32_t demo_playback_version(void) {
    return demo_playback.stream ? demo_playback.version : 0;
}

int demo_open_playback(void) {
    demo_close_playback();
    empty_rider_tables();
    char* owned;
    const char* name = playback_file_name(&owned);
    FileStream* stream = stream_open(name, "rb");
    if (!stream) {
        mem_free(owned);
        return 0;
    }
    uint32_t consumed = 0;
    DemoPlayback* p = &demo_playback;
    *p = DemoPlayback{};
    if (!read_header(stream, &consumed)) {
        race_printf("Demo '%.900s' has no readable header\n", name + (name[0] == '@'));
        mem_free(owned);
        stream_close(stream);
        empty_rider_tables();
        return 0;
    }
    mem_free(owned);
    p->stream = stream;
    p->first_block = consumed;
    p->next_block = consumed;
    p->previous_length = 0;
    p->first_state_tick = -1;
    p->tick_offset = 0;
    p->read_ahead_tick = 1;
    playback_rider_count = p->rider_count;
    return 1;
}

void demo_close_playback(void) {
    if (demo_playback.stream) stream_close(demo_playback.stream);
    demo_playback.stream = NULL;
}

void demo_read_blocks(void) {
    if (!demo_playback.stream) return;
    if (demo_playback.version == 6)
        read_blocks_v6();
    else
        read_records_old();
}
