// The track's timing gates, starting spots and lap sequence, and the rule that maps a rider's
// gate count to the gate he must pass next and to the laps he has completed.
#include "race/race_internal.h"

TimingGate* timing_gates;
int32_t timing_gate_count;
StartingSpot starting_spots[MAX_STARTING_SPOTS];
int32_t starting_spot_count;
int32_t* gate_sequence;
int32_t first_lap_entry_count;
int32_t normal_lap_entry_count;
int32_t first_lap_timing_gates;
int32_t normal_lap_timing_gates;

int32_t lap_sequence_position(int32_t gate_count) {
    if (!gate_sequence || normal_lap_entry_count <= 0) return -1;
    if (gate_count < 0) gate_count = 0;
    if (gate_count < first_lap_entry_count) return gate_count;
    return first_lap_entry_count + (gate_count - first_lap_entry_count) % normal_lap_entry_count;
}

int32_t gate_for_gate_count(int32_t gate_count) {
    int32_t position = lap_sequence_position(gate_count);
    if (position < 0) return -1;
    return gate_sequence[position] % PASS_THROUGH_ENTRY;
}

int32_t laps_for_gate_count(int32_t gate_count) {
    if (!gate_sequence || normal_lap_entry_count <= 0 || gate_count < first_lap_entry_count)
        return 0;
    return (gate_count - first_lap_entry_count) / normal_lap_entry_count + 1;
}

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
