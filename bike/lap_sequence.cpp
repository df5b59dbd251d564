// The lap sequence's rules: from the gates a rider has passed to the sequence position and the
// gate he must pass next, and to the laps he has completed.
#include "bike/world.h"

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
