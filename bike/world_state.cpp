// The bike's world: the state the race fills and the bike reads (declared in bike/world.h),
// the server's rules the client writes, the AI's hook, and the billboard append that the race's
// track objects and the roost particles share.
#include "bike/world.h"

RaceState race_state = {0, 640, 0, 0, 0, 0, 0};
Bike* slot_bike[RIDER_SLOTS];

TimingGate* timing_gates;
int32_t timing_gate_count;
int32_t* gate_sequence;
int32_t first_lap_entry_count;
int32_t normal_lap_entry_count;
int32_t first_lap_timing_gates;
int32_t normal_lap_timing_gates;

StandingsEntry standings[RIDER_SLOTS];
int32_t standings_count;

GrowableArray statue_list;
GrowableArray billboard_list;
GrowableArray billboard_sort_words;

int32_t crash_delay_table[16];
int32_t no_arcade_flag;

BikeAiHooks bike_ai_hooks;

int32_t append_billboard(const Billboard* billboard) {
    static const uint32_t zero_words[2] = {0, 0};
    if (array_append(&billboard_sort_words, &zero_words[0]) &&
        array_append(&billboard_sort_words, &zero_words[1]))
        array_append(&billboard_list, billboard);
    return billboard_list.count - 1;
}
