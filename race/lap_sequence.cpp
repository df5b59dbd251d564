// The track's starting spots, and the publishing and freeing of its timing gates and lap
// sequence (the gates, the sequence and its rules live with the bike's world, bike/world.h).
#include "race/race_internal.h"

StartingSpot starting_spots[MAX_STARTING_SPOTS];
int32_t starting_spot_count;

void free_timing_gates(void) {
    mem_free(timing_gates);
    mem_free(gate_sequence);
    timing_gates = NULL;
    gate_sequence = NULL;
    // The counts go with the arrays: a failed load must leave nothing that points past them.
    timing_gate_count = 0;
    first_lap_entry_count = 0;
    normal_lap_entry_count = 0;
    first_lap_timing_gates = 0;
    normal_lap_timing_gates = 0;
    if (race_ai_hooks.free_tables) race_ai_hooks.free_tables();
}

void set_timing_gates(TimingGate* gates, int32_t gate_count, int32_t* sequence, int32_t first,
                      int32_t normal, int32_t first_timing, int32_t normal_timing) {
    timing_gates = gates;
    timing_gate_count = gate_count;
    gate_sequence = sequence;
    first_lap_entry_count = first;
    normal_lap_entry_count = normal;
    first_lap_timing_gates = first_timing;
    normal_lap_timing_gates = normal_timing;
}
