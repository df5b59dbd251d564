// Skipping and rewinding a demo being played. Forward in a demo with block ticks the world is
// stepped up to the target, so timing, standings and everything else the step derives stay
// exact; backward (and forward in the older demos) the file is repositioned, the riders' gate
// timing rewound and the histories read again from there.
#include <math.h>

#include "race/race_internal.h"

namespace {

// Only a pure replay may jump: a demo plays, none is recorded, nobody rides here.
int only_recorded_riders(void) {
    if (!demo_playback.stream || demo_is_recording()) return 0;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++)
        if (slot_bike[slot] && slot_kind[slot] != SLOT_PLAYED_BACK) return 0;
    return 1;
}

// The target reached by simulation, without roost on the way.
void step_forward_to(int32_t target) {
    int32_t density = roost_density;
    roost_density = 0;
    while (race_state.current_tick < target) step_world();
    roost_density = density;
}

// Walks the block chain back to a block at least half a second before the target (the first
// block at the latest); each block's length word undoes one link of the chain.
void walk_back_blocks(int32_t target) {
    DemoPlayback* p = &demo_playback;
    int32_t enough = target - DEMO_READ_AHEAD_TICKS < 0 ? 0 : target - DEMO_READ_AHEAD_TICKS;
    while (p->next_block > p->first_block) {
        uint64_t back = (uint64_t)p->previous_length + DEMO_BLOCK_HEADER_BYTES;
        if (back > p->next_block - p->first_block) break;
        uint32_t start = p->next_block - (uint32_t)back;
        uint8_t header[8];
        if (!stream_seek(p->stream, start) ||
            stream_read(p->stream, header, sizeof header) != (int32_t)sizeof header)
            break;
        p->next_block = start;
        p->previous_length ^= demo_get_u32(header);
        int32_t tick = (int32_t)demo_get_u32(header + 4);
        if (tick <= enough) break;
    }
    stream_seek(p->stream, p->next_block);
}

// The older demos hold one record per rider and tick from the first block offset on.
int position_old_records(int32_t target) {
    DemoPlayback* p = &demo_playback;
    uint64_t at = (uint64_t)p->first_block + (uint64_t)target * (uint64_t)p->rider_count *
                                                 (uint64_t)packed_state_size(p->version);
    return at <= UINT32_MAX && stream_seek(p->stream, (uint32_t)at);
}

// Gates passed after the target are forgotten, so the standings are those of the new tick.
void rewind_gate_timing(int32_t target) {
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        Bike* bike = slot_bike[slot];
        if (!bike) continue;
        for (int32_t count = bike_get_gate_count(bike); count > 0; count--) {
            int32_t tick = bike_get_gate_tick(bike, count - 1);
            if (tick >= 0 && tick <= target) break;
            bike_set_gate_count(bike, count - 1);
            race_over = 0;
        }
    }
    update_standings();
}

} // namespace

void demo_seek(float seconds) {
    if (isnan(seconds) || !only_recorded_riders()) return;
    int32_t version = demo_playback.version;
    double now = race_state.current_tick;
    if (seconds > 0 && (version == 6 || shell_accurate_skip())) {
        double target = now + (double)seconds * 128.0;
        if (target > (double)INT32_MAX - 1) target = (double)INT32_MAX - 1;
        step_forward_to((int32_t)target);
        return;
    }
    double wanted = now + (double)seconds * 128.0 - 1.0;
    if (wanted > (double)INT32_MAX - 1) wanted = (double)INT32_MAX - 1;
    int32_t target = wanted < 0 ? 0 : (int32_t)wanted;
    if (version == 6) {
        walk_back_blocks(target);
        // A damaged block further on is met, and reported, again.
        demo_playback.damaged = 0;
    } else if (!position_old_records(target))
        return;
    demo_playback.read_ahead_tick = target;
    if (target < race_state.current_tick) rewind_gate_timing(target);
    race_state.current_tick = target;
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) clear_rider_history(slot);
    demo_read_blocks();
    step_world();
}
