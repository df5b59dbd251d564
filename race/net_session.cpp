// The network session as the race and the renderer read it, and the two questions they ask of
// it: is a remote rider's state stale, and is this client only watching.
#include "race/race.h"

NetSession net_session = {
    .online = 0,
    .connecting = 0,
    .own_slot = NO_RIDER_SLOT,
    .local_rider_slot = NO_RIDER_SLOT,
    .server_tick = 0,
    .race_start_tick = 0,
    .race_track = NULL,
    .off_course_bias = 10.0f,
    .off_course_scale = 1.5f,
    .last_state_tick = {},
    .ping_ticks = {},
};

int rider_state_is_stale(int32_t slot) {
    int32_t last = (int32_t)net_session.last_state_tick[slot];
    return (double)(race_state.current_tick - last) * RACE_TICK_LENGTH >= 1.0;
}

int race_is_spectating(void) {
    return net_session.online && net_session.local_rider_slot == NO_RIDER_SLOT;
}
